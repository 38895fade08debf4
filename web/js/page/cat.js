// The page's one cat, made at start and driven by the timer, the clock and the overlay.

export let cat = null;

export function keepCat(made) { cat = made; }
