// What the page holding the cat hands it once at start: the cat reads the timer, the settings
// and the host only through these.

const STAND_IN = {
    desktop: false,        // in the host's cat window: the cat can be lifted, input comes from WT
    post() {},             // a message for the host
    soundOn: () => false,  // the sound switch
    keyClicks: () => true, // whether a key's click sound can play, so asking the host is worth it
    keypop: () => true,    // whether the key caption shows
    breakRunning: () => false,
    // the clock the page's timer naps the cat by
    now: () => Date.now(),
    winding: () => false, // the desk clock is being wound, which keeps the frames coming
    softwarePaint: true,  // painted in software, the cat moves at its cheaper cadence (frames.js)
};

let handed = STAND_IN;

export function handNeeds(given) { handed = Object.freeze({...STAND_IN, ...given}); }

export function needs() { return handed; }
