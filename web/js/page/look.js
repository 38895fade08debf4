// What the cat wears, kept in the settings: its coat and its three accessory slots. Saving and
// showing the change is left to the caller.

import {cat} from './cat.js';
import {keepLook, settings} from './store.js';

export function putOnCoat(k) { keepLook('coat', cat.coat(k)); }

// False for a slot the cat does not have, which changes nothing.
export function putOnAccessory(slot, value) {
    if (slot === 'clear') {
        for (const s of cat.ACCESSORY_SLOTS)
            keepLook(s, cat.wear(s, ''));
    } else if (cat.ACCESSORY_SLOTS.includes(slot)) {
        keepLook(slot, cat.wear(slot, value ?? ''));
    } else {
        return false;
    }
    return true;
}

// At start, stored ids of former accessories become current ones; nothing is saved.
export function wearStoredAccessories() {
    for (const slot of cat.ACCESSORY_SLOTS)
        keepLook(slot, cat.wear(slot, cat.currentAccessory(slot, settings[slot])));
}
