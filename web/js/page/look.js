// What the cat wears, kept in the settings: its coat and its three accessory slots.

import {cat} from './cat.js';
import {render} from './clock.js';
import {markLook} from './form.js';
import {save, settings} from './store.js';

function putOnCoat(k) {
    settings.coat = cat.coat(k);
    markLook();
}

export function wearCoat(k) {
    putOnCoat(k);
    save();
    render();
}

export function accessory(slot, value) {
    if (slot === 'clear') {
        for (const s of cat.ACCESSORY_SLOTS)
            settings[s] = cat.wear(s, '');
    } else if (cat.ACCESSORY_SLOTS.includes(slot)) {
        settings[slot] = cat.wear(slot, value ?? '');
    } else {
        return;
    }
    markLook();
    save();
    render();
}

// At start, stored ids of former accessories become current ones; nothing is saved.
export function wearStoredAccessories() {
    for (const slot of cat.ACCESSORY_SLOTS)
        settings[slot] = cat.wear(slot, cat.currentAccessory(slot, settings[slot]));
}

// Last in the start: the stored coat, which is not saved either.
export function wearStoredCoat() { putOnCoat(settings.coat); }
