// Which keys press the break overlay's end button. A break may come while the user types in
// another window: the overlay takes the keyboard with the button focused, so the typing would press
// it once and end the break with the next press. A key presses it only when pressed anew after a
// quiet spell: no key (typed on the page or relayed by the host from other windows), no opening of
// the overlay and no arrival of the keyboard at the window within `QUIET_MS` before it. A held
// key's repeats never press it, nor does the release of a key pressed before, or pressed before the
// window last lost the keyboard.

// Typing at five keys a second leaves 200 ms between keys, and a typist's pauses between words stay
// well under a second; noticing the overlay, or reading the button's new words before the second
// press, takes a user longer than that.
const QUIET_MS = 1000;
// How late the page may handle a key and still take the key's own stamp for when it was pressed.
const LATE_MS = 5000;
const END_KEYS = [' ', 'Enter'];

// When the keyboard was last busy, on the page's clock.
let busyAt = -Infinity;
// A Space pressed anew on the button: its release presses the button.
let spaceDown = false;

function busy(at) { busyAt = Math.max(busyAt, at); }

// A key the host relayed from another window.
export function keyRelayed() { busy(performance.now()); }

// The overlay opens: its button waits for a key pressed anew.
export function endKeysOpened() {
    spaceDown = false;
    busy(performance.now());
}

// When a key was pressed, on the page's clock: its stamp says so also when a busy page handles it
// late. The engine maps the display server's time onto the page's clock, which holds where both
// keep the same steady time, so the stamp is taken only within the last `LATE_MS`, never later
// than now.
function pressedAt(e) {
    const now = performance.now();
    return Math.min(now, Math.max(e.timeStamp, now - LATE_MS));
}

// The end button's keys press it here alone, whatever the engine would do with them; `press` is
// called for each press the rule lets through.
export function watchEndKeys(button, press) {
    addEventListener('keydown', (e) => {
        const at = pressedAt(e);
        const quiet = at - busyAt >= QUIET_MS;
        busy(at);
        const own = e.target === button && END_KEYS.includes(e.key);
        if (!(own && e.repeat && e.key === ' ')) spaceDown = false;
        if (!own) return;
        e.preventDefault();
        if (!quiet || e.repeat) return;
        if (e.key === 'Enter')
            press();
        else
            spaceDown = true;
    }, true);
    addEventListener('keyup', (e) => {
        if (e.target !== button || e.key !== ' ') return;
        e.preventDefault();
        if (!spaceDown) return;
        spaceDown = false;
        press();
    }, true);
    // The window's own focus: the keyboard has just come to it, in the middle of whatever typing.
    addEventListener('focus', () => busy(performance.now()));
    addEventListener('blur', () => { spaceDown = false; });
}
