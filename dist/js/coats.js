// Coats and accessories: the coat colours written as style properties, the three accessory
// slots, and the hidden form's coat buttons and choice lists that hold the valid ids.

const COAT_KEYS = [
    'coat',
    'belly',
    'mask',
    'paw',
    'earout',
    'tail',
    'leg',
    'earin',
    'iris',
    'pupil',
    'nose',
    'line',
    'sheen',
    'stripe',
    'stripeO',
];

// One row per coat, values in COAT_KEYS order.
const BASE_COATS = {
    black: [
        'Black', '#141318', '#141318', '#141318', '#141318', '#141318', '#141318', '#141318',
        '#3A2A30', '#C6EE3A', '#0B0A0D', '#2A2830', '#F2EFE9', 'rgba(255, 255, 255, .14)',
        '#141318', 0
    ],
    tuxedo: [
        'Tuxedo', '#141318', '#F7F5F0', '#F7F5F0', '#F7F5F0', '#141318', '#141318', '#141318',
        '#E9A8B2', '#C6EE3A', '#0B0A0D', '#F29BA9', '#F2EFE9', 'rgba(255, 255, 255, .14)',
        '#141318', 0
    ],
    ginger: [
        'Ginger', '#E58A3A', '#FFF1E0', '#FFF1E0', '#E58A3A', '#E58A3A', '#E58A3A', '#E58A3A',
        '#F5A9A0', '#A6D84A', '#2A1A0E', '#F08C98', '#FFF6EA', 'rgba(255, 236, 210, .5)', '#C26A22',
        0.85
    ],
    tabby: [
        'Grey tabby', '#8C939E', '#E9ECF0', '#E9ECF0', '#8C939E', '#8C939E', '#8C939E', '#8C939E',
        '#F0B2BC', '#E8D64A', '#1E1F22', '#E88E9C', '#FFFFFF', 'rgba(255, 255, 255, .4)', '#5C626C',
        0.8
    ],
    white: [
        'White', '#F6F3EE', '#F6F3EE', '#F6F3EE', '#F6F3EE', '#F6F3EE', '#F6F3EE', '#F6F3EE',
        '#F7B3C0', '#7CC3F2', '#1C2B3A', '#F4A0AE', '#A69C92', 'rgba(140, 125, 110, .3)', '#F6F3EE',
        0
    ],
    siamese: [
        'Siamese', '#EFE3D2', '#F8F1E6', '#4E3A2F', '#4E3A2F', '#4E3A2F', '#4E3A2F', '#4E3A2F',
        '#7A5A4A', '#79C1F5', '#14202C', '#2E2019', '#8A7362', 'rgba(255, 255, 255, .35)',
        '#EFE3D2', 0
    ],
    blue: [
        'Russian Blue', '#7D8B9E', '#7D8B9E', '#7D8B9E', '#7D8B9E', '#7D8B9E', '#7D8B9E', '#7D8B9E',
        '#C7A2AD', '#5FD38C', '#131920', '#56606F', '#E9EEF3', 'rgba(255, 255, 255, .32)',
        '#7D8B9E', 0
    ],
};

function coatFrom(row) {
    const coat = {name: row[0]};
    COAT_KEYS.forEach((key, i) => (coat[key] = row[i + 1]));
    return coat;
}

const COATS = {};
for (const [id, row] of Object.entries(BASE_COATS))
    COATS[id] = coatFrom(row);
COATS.calico = {
    ...COATS.white,
    name: 'Calico',
    iris: '#BACE72'
};
COATS.tortoiseshell = {
    ...COATS.black,
    name: 'Tortoiseshell',
    iris: '#D5AF55'
};
COATS.longhair = {
    ...COATS.tabby,
    name: 'Fluffy longhair'
};

// Each slot's choices in menu order, "None" first.
const ACCESSORIES = {
    headwear: [
        ['', 'None'], ['beret', 'Berry beret'], ['flower', 'Daisy clip'], ['crown', 'Honey crown'],
        ['tophat', 'Tiny top hat'], ['beanie', 'Cable-knit beanie'], ['bucket', 'Bucket hat'],
        ['chef', 'Chef hat'], ['sunhat', 'Straw sunhat']
    ],
    eyewear: [
        ['', 'None'], ['glasses', 'Round glasses'], ['square', 'Tortoiseshell frames'],
        ['shades', 'Ink sunglasses'], ['catseye', 'Cherry cat-eyes'],
        ['hexframes', 'Lilac hex frames'], ['monocle', 'Brass monocle'],
        ['goggles', 'Aviator goggles'], ['eyepatch', 'Pirate eyepatch']
    ],
    neckwear: [
        ['', 'None'], ['bow', 'Rose bow'], ['bandana', 'Denim bandana'], ['scarf', 'Striped scarf'],
        ['bell', 'Bell collar'], ['tie', 'Pinstripe tie'], ['pearls', 'Pearl necklace'],
        ['moon', 'Crescent pendant'], ['sailor', 'Sailor collar']
    ],
};
const FITTED_HATS = ['beanie', 'bucket', 'chef', 'sunhat'];
const FORMER_ACCESSORIES = {
    headwear: {
        sprout: 'tophat',
        ballcap: 'tophat',
        wizard: 'bucket',
        strawberry: 'bucket',
        partyhat: 'bucket'
    },
    eyewear: {hearts: 'hexframes'},
    neckwear: {},
};

const coatProperty = (key) => '--c-' + key.replace(/[A-Z]/g, (c) => '-' + c.toLowerCase());

function isCoat(key) { return typeof key === 'string' && Object.hasOwn(COATS, key); }

function applyCoat(key) {
    const id = isCoat(key) ? key : 'black';
    const coat = COATS[id];
    settings.coat = id;
    const root = document.documentElement;
    root.setAttribute('data-coat', id);
    for (const k of COAT_KEYS)
        root.style.setProperty(coatProperty(k), String(coat[k]));
    for (const button of document.querySelectorAll('button.coat[data-coat]'))
        button.setAttribute('aria-pressed', String(button.getAttribute('data-coat') === id));
}

function applyAccessory(slot, value) {
    const list = document.getElementById(slot);
    const wanted = typeof value === 'string' ? value : '';
    let chosen = '';
    if (list) {
        list.value = wanted;
        chosen = list.value === wanted ? wanted : '';
        list.value = chosen;
    } else if (ACCESSORIES[slot].some(([id]) => id === wanted)) {
        chosen = wanted;
    }
    settings[slot] = chosen;
    const root = document.documentElement;
    if (slot === 'headwear') root.classList.toggle('fitted-hat', FITTED_HATS.includes(chosen));
    if (slot === 'eyewear') root.classList.toggle('wear-shades', chosen === 'shades');
    for (const use of document.querySelectorAll(`use[data-wear="${slot}"]`)) {
        if (chosen)
            use.setAttribute('href', '#' + chosen);
        else
            use.removeAttribute('href');
    }
}

function accessory(slot, value) {
    if (slot === 'clear') {
        for (const s of ACCESSORY_SLOTS)
            applyAccessory(s, '');
    } else if (ACCESSORY_SLOTS.includes(slot)) {
        applyAccessory(slot, value ?? '');
    } else {
        return;
    }
    save();
    render();
}

// Stored ids of former accessories become current ones at start only.
function startAccessories() {
    for (const slot of ACCESSORY_SLOTS) {
        const value = settings[slot];
        const mapped = Object.hasOwn(FORMER_ACCESSORIES[slot], value)
                           ? FORMER_ACCESSORIES[slot][value]
                           : value;
        applyAccessory(slot, mapped);
    }
}

function coatList() { return Object.entries(COATS).map(([id, coat]) => ({id, name: coat.name})); }

function swatchSecond(coat) {
    if (coat.mask !== coat.coat) return coat.mask;
    if (coat.stripeO > 0) return coat.stripe;
    return coat.iris;
}

function buildCoatButtons() {
    const holder = document.getElementById('coatButtons');
    if (!holder || holder.childElementCount) return;
    for (const [id, coat] of Object.entries(COATS)) {
        const button = document.createElement('button');
        button.type = 'button';
        button.id = 'coat-' + id;
        button.className = 'coat';
        button.setAttribute('data-coat', id);
        button.setAttribute('aria-pressed', 'false');
        const swatch = document.createElement('span');
        swatch.className = 'swatch';
        swatch.style.background =
            `linear-gradient(135deg, ${coat.coat} 0 55%, ${swatchSecond(coat)} 55% 100%)`;
        button.append(swatch, coat.name);
        button.addEventListener('click', () => {
            applyCoat(id);
            save();
            render();
            meow(true);
        });
        holder.appendChild(button);
    }
}

function buildWardrobe() {
    const holder = document.getElementById('wardrobe');
    if (!holder || holder.childElementCount) return;
    const titles = {headwear: 'Headwear', eyewear: 'Eyewear', neckwear: 'Neckwear'};
    for (const slot of ACCESSORY_SLOTS) {
        const label = document.createElement('label');
        const list = document.createElement('select');
        list.id = slot;
        for (const [id, name] of ACCESSORIES[slot])
            list.add(new Option(name, id));
        list.addEventListener('change', () => accessory(slot, list.value));
        label.append(titles[slot] + ' ', list);
        holder.appendChild(label);
    }
    const clear = document.createElement('button');
    clear.type = 'button';
    clear.id = 'clearWardrobe';
    clear.textContent = 'Remove all';
    clear.addEventListener('click', () => accessory('clear'));
    holder.appendChild(clear);
}

function setupCoats() {
    if (DESKTOP) native({type: 'coats', items: coatList()});
    buildCoatButtons();
    buildWardrobe();
}
