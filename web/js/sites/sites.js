// The distracting-sites editor: loads the list in force from the host, lets the user edit it
// one site per line (or comma-separated), and hands the entries back to be cleaned and stored.

import {ask} from '../page/host.js';

const list = document.getElementById('list');
let defaults = [];

// Commas and line breaks both separate entries; blank ones go.
export function entries(text) {
    return text.split(/[,\n\r]/).map((s) => s.trim()).filter((s) => s !== '');
}

function close() { ask('close').catch(() => {}); }

document.getElementById('reset').addEventListener('click',
                                                  () => { list.value = defaults.join('\n'); });
document.getElementById('cancel').addEventListener('click', close);
document.getElementById('save').addEventListener(
    'click', () => { ask('sites-save', JSON.stringify(entries(list.value))).catch(() => {}); });
document.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') close();
});

ask('sites')
    .then((answer) => {
        const lists = JSON.parse(answer);
        defaults = Array.isArray(lists.defaults) ? lists.defaults : [];
        list.value = (Array.isArray(lists.sites) ? lists.sites : []).join('\n');
        list.focus();
    })
    .catch(() => {});
