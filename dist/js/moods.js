// The cat's moods: classes on the cat container that the timer, the clock and the host's
// calls switch. The frame loop and the full behaviour come later; these keep the classes right.

const MOOD_TIMERS = {};
let busyUntil = 0;

function catWrapEl() { return document.getElementById('catWrap'); }

function catIs(cls) {
    const wrap = catWrapEl();
    return !!wrap && wrap.classList.contains(cls);
}

function setCat(cls, on) {
    const wrap = catWrapEl();
    if (wrap) wrap.classList.toggle(cls, !!on);
    if (cls !== 'blink' && cls !== 'still')
        busyUntil = Math.max(busyUntil, performance.now() + 1500);
}

// A second one-shot of the same class is cut short by the first one's timer, as the cat's
// animation expects.
function oneShot(cls, ms) {
    setCat(cls, true);
    MOOD_TIMERS[cls] = setTimeout(() => setCat(cls, false), ms);
}

function napping() { return S.mode !== 'focus' && S.running && catIs('sleep'); }

function poke() { busyUntil = performance.now() + 2500; }

function wake(mouseOnly) {
    if (!mouseOnly) poke();
    lastActivity = Date.now();
    if (catIs('sleep') && !(S.mode !== 'focus' && S.running)) setCat('sleep', false);
}

// The host's input calls, reduced to what the timer and the host rely on.
function catKey(code) {
    if (napping()) {
        if (!catIs('twitch')) oneShot('twitch', 300);
        return;
    }
    if (DESKTOP && settings.sound) native({type : 'keyboardSound'});
    if (catIs('sleep'))
        wake();
    else
        lastActivity = Date.now();
}

function catClick() {
    if (!napping()) wake();
}

function catSwat(stage) {
    wake();
    if (stage === 'warn')
        setCat('angry', true);
    else if (stage === 'leave')
        setCat('reach', true);
    else if (stage === 'nono' || stage === 'back') {
        if (stage === 'back') setCat('reach', false);
        oneShot('nono', 950);
        setTimeout(() => setCat('angry', false), 1000);
    } else {
        for (const cls of ['angry', 'reach', 'reachL'])
            setCat(cls, false);
    }
}
