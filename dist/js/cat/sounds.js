// The cat's sounds, one object so that every caller plays through the same set. The sound set
// comes later; until then every sound is silent, so callers can already wake the output and play
// at the right moments.

export const sounds = {
    audio() { return null;},
    chime() {},
    meow(short) {},
    purrStart() {},
    purrStop() {},
    hiss() {},
    tick() {},
    noNo() {},
};
