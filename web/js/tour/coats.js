// The coats the tour offers, with their pictures, names and lines, in the order its grid shows
// them (not the cat's own order of coats, which the panel follows).

import {COATS as COLOURS, swatchSecond} from '../cat/coats.js';

export const COATS = [
    {id: 'black', pic: 'cat', name: 'Black', line: 'Sleek, mysterious, and great at night shifts.'},
    {
        id: 'ginger',
        pic: 'ginger',
        name: 'Ginger',
        line: 'Warm, loud, and always first to the keyboard.'
    },
    {id: 'tabby', pic: 'tabby', name: 'Grey tabby', line: 'Calm stripes for calm deep work.'},
    {id: 'tuxedo', pic: 'tuxedo', name: 'Tuxedo', line: 'Dressed for the meeting you skipped.'},
    {id: 'white', pic: 'white', name: 'White', line: 'Soft as a fresh page.'},
    {
        id: 'siamese',
        pic: 'siamese',
        name: 'Siamese',
        line: 'Chatty, curious, very opinionated about tabs.'
    },
    {
        id: 'blue',
        pic: 'blue',
        name: 'Russian Blue',
        line: 'Quiet, velvety, and serious about deep work.'
    },
    {id: 'calico', pic: 'calico', name: 'Calico', line: 'Three colors, zero distractions.'},
    {
        id: 'tortoiseshell',
        pic: 'tortoiseshell',
        name: 'Tortoiseshell',
        line: 'A little chaotic, totally devoted.'
    },
    {
        id: 'longhair',
        pic: 'longhair',
        name: 'Fluffy longhair',
        line: 'Extra fluff for extra focus.'
    },
];

// An id that is not a coat counts as black.
export function coatOf(id) { return COATS.find((c) => c.id === id) ?? COATS[0]; }

export function picture(coat) { return `coats/${coat.pic}.webp`; }

// The cat's own swatch of the coat, under its picture (and in its place while it is missing).
export function swatch(coat) {
    const colours = COLOURS[coat.id];
    return `linear-gradient(135deg, ${colours.coat} 0 55%, ${swatchSecond(colours)} 55%)`;
}

// What the last step calls the cat.
export function catName(coat) { return coat.id === 'black' ? 'Midnight' : coat.name; }
