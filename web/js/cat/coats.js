// Coats and accessories: the coat colours written as style properties and the three accessory
// slots with their valid ids.

import {needs} from './needs.js';
import {setAttr} from './svg.js';

export const ACCESSORY_SLOTS = ['headwear', 'eyewear', 'neckwear'];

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

export const COATS = {};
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
export const ACCESSORIES = {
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

// Returns the coat applied: an id that is not a coat gives "black".
export function applyCoat(key) {
    const id = isCoat(key) ? key : 'black';
    const coat = COATS[id];
    const root = document.documentElement;
    setAttr(root, 'data-coat', id);
    for (const k of COAT_KEYS)
        root.style.setProperty(coatProperty(k), String(coat[k]));
    return id;
}

// Returns what the slot now holds: an id the slot does not offer empties it.
export function wear(slot, value) {
    const wanted = typeof value === 'string' ? value : '';
    const chosen = ACCESSORIES[slot].some(([id]) => id === wanted) ? wanted : '';
    const root = document.documentElement;
    if (slot === 'headwear') root.classList.toggle('fitted-hat', FITTED_HATS.includes(chosen));
    if (slot === 'eyewear') root.classList.toggle('wear-shades', chosen === 'shades');
    for (const use of document.querySelectorAll(`use[data-wear="${slot}"]`)) {
        if (chosen)
            setAttr(use, 'href', '#' + chosen);
        else
            use.removeAttribute('href');
    }
    return chosen;
}

// A stored id of a former accessory names its current one.
export function currentAccessory(slot, value) {
    return Object.hasOwn(FORMER_ACCESSORIES[slot], value) ? FORMER_ACCESSORIES[slot][value] : value;
}

export function coatList() {
    return Object.entries(COATS).map(([id, coat]) => ({id, name: coat.name}));
}

// The second colour of a coat's swatch.
export function swatchSecond(coat) {
    if (coat.mask !== coat.coat) return coat.mask;
    if (coat.stripeO > 0) return coat.stripe;
    return coat.iris;
}

export function setupCoats() {
    if (needs().desktop) needs().post({type: 'coats', items: coatList()});
}
