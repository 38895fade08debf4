// The hidden settings form: the setting fields, the coat buttons and the accessory lists follow
// the settings and change them through the ways to change them that the page gives at start.

import {sounds} from '../cat/sounds.js';
import {setAttr} from '../cat/svg.js';

import {cat} from './cat.js';
import {settings} from './store.js';

const FORM_FIELDS = {
    setFocus: 'focus',
    setShort: 'short',
    setLong: 'long',
    setEvery: 'every',
    setTakeover: 'takeover',
    setSound: 'sound',
    setAuto: 'auto',
    setKeyPop: 'keypop',
};

export function fillSettingsForm() {
    for (const [id, key] of Object.entries(FORM_FIELDS)) {
        const field = document.getElementById(id);
        if (!field) continue;
        if (field.type === 'checkbox')
            field.checked = !!settings[key];
        else if (field.value !== String(settings[key]))
            field.value = String(settings[key]);
    }
}

function setupSettingsForm(applySetting) {
    for (const [id, key] of Object.entries(FORM_FIELDS)) {
        const field = document.getElementById(id);
        if (!field) continue;
        field.addEventListener(
            'change',
            () => applySetting(key, field.type === 'checkbox' ? field.checked : field.value),
        );
    }
    fillSettingsForm();
}

function buildCoatButtons(wearCoat) {
    const holder = document.getElementById('coatButtons');
    if (!holder || holder.childElementCount) return;
    for (const [id, coat] of Object.entries(cat.COATS)) {
        const button = document.createElement('button');
        button.type = 'button';
        button.id = 'coat-' + id;
        button.className = 'coat';
        button.setAttribute('data-coat', id);
        button.setAttribute('aria-pressed', 'false');
        const swatch = document.createElement('span');
        swatch.className = 'swatch';
        swatch.style.background =
            `linear-gradient(135deg, ${coat.coat} 0 55%, ${cat.swatchSecond(coat)} 55% 100%)`;
        button.append(swatch, coat.name);
        button.addEventListener('click', () => {
            wearCoat(id);
            sounds.meow(true);
        });
        holder.appendChild(button);
    }
}

function buildWardrobe(accessory) {
    const holder = document.getElementById('wardrobe');
    if (!holder || holder.childElementCount) return;
    const titles = {headwear: 'Headwear', eyewear: 'Eyewear', neckwear: 'Neckwear'};
    for (const slot of cat.ACCESSORY_SLOTS) {
        const label = document.createElement('label');
        const list = document.createElement('select');
        list.id = slot;
        for (const [id, name] of cat.ACCESSORIES[slot])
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

// The pressed coat button and the accessory lists show what the cat wears.
export function markLook() {
    for (const button of document.querySelectorAll('button.coat[data-coat]'))
        setAttr(button, 'aria-pressed', String(button.getAttribute('data-coat') === settings.coat));
    for (const slot of cat.ACCESSORY_SLOTS) {
        const list = document.getElementById(slot);
        if (list) list.value = settings[slot];
    }
}

// The fields, buttons and lists change the settings, the coat and the accessories through the
// page's own ways to change them, given here.
export function setupForm({applySetting, wearCoat, accessory}) {
    buildCoatButtons(wearCoat);
    buildWardrobe(accessory);
    setupSettingsForm(applySetting);
}
