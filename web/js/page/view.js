// What follows a change, said once: a setting is kept, then the timer takes its length, then the
// form shows it, then it is saved, then `render` redraws the clock and the break overlay and tells
// the host the new `state`. The timer calls `render` after each of its own changes.

import {sounds} from '../cat/sounds.js';

import {showTime} from './clock.js';
import {fmt} from './countdown.js';
import {fillSettingsForm, markLook} from './form.js';
import {DESKTOP, native} from './host.js';
import {putOnAccessory, putOnCoat} from './look.js';
import {closeOverlay, openOverlay, overlayShowing, overlayTick, setOverlayTime} from './overlay.js';
import {keepSetting, save, settings} from './store.js';
import {dur, left, S, settingChanged} from './timer.js';

let lastState = '';

// What assistive technology reads as the page's name. The cat window keeps the name the host gave
// it; the title is written only when its text changes.
function showTitle(time, ms, full) {
    const shown = S.running || ms !== full;
    const title =
        shown ? `${time} ${S.mode === 'focus' ? 'Focus' : 'Break'} · Quillory` : 'Quillory';
    if (document.title !== title) document.title = title;
}

// A running break takes the screen over while the setting asks for it.
function showBreak(wanted) {
    if (wanted && !overlayShowing()) {
        native({type: 'expand'});
        document.documentElement.classList.add('expanded');
        openOverlay();
    } else if (!wanted && overlayShowing()) {
        closeOverlay();
        document.documentElement.classList.remove('expanded');
        native({type: 'compact'});
    }
}

// The host hears the state only when it differs from the last one it heard.
function postState(time, ms, full) {
    const fresh = !S.running && ms === full;
    const msg = {type: 'state', time, mode: S.mode, running: S.running, fresh, settings};
    const text = JSON.stringify(msg);
    if (text !== lastState) {
        lastState = text;
        native(msg);
    }
}

export function render() {
    const ms = left();
    const full = dur(S.mode);
    const frac = Math.min(1, Math.max(0, ms / full));
    const time = fmt(ms);
    showTime(time, frac);
    const wantOverlay = S.mode !== 'focus' && S.running && settings.takeover;
    // The hidden overlay's time is filled in when it opens, not at every tick.
    if (wantOverlay || overlayShowing()) setOverlayTime(time);
    if (overlayShowing()) overlayTick(frac, time);
    showTitle(time, ms, full);
    showBreak(wantOverlay);
    if (DESKTOP) postState(time, ms, full);
}

// The one way a setting changes.
export function applySetting(key, value) {
    if (!keepSetting(key, value)) return;
    if (key === 'sound' && !settings.sound) sounds.purrStop();
    settingChanged(key);
    fillSettingsForm();
    save();
    render();
}

export function wearCoat(k) {
    putOnCoat(k);
    markLook();
    save();
    render();
}

export function accessory(slot, value) {
    if (!putOnAccessory(slot, value)) return;
    markLook();
    save();
    render();
}
