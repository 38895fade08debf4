// The cat page's start, run once at load, and its interface to the host, `WT`.

const DESKTOP = !!(window.__WT_DESKTOP && window.webkit?.messageHandlers?.wt);
if (DESKTOP) document.documentElement.classList.add('desktop');

const COAT_LIST = [
    {id : 'black', name : 'Black'},
    {id : 'tuxedo', name : 'Tuxedo'},
    {id : 'ginger', name : 'Ginger'},
    {id : 'tabby', name : 'Grey tabby'},
    {id : 'white', name : 'White'},
    {id : 'siamese', name : 'Siamese'},
    {id : 'blue', name : 'Russian Blue'},
    {id : 'calico', name : 'Calico'},
    {id : 'tortoiseshell', name : 'Tortoiseshell'},
    {id : 'longhair', name : 'Fluffy longhair'},
];
const FORMER_ACCESSORIES = {
    headwear : {
        sprout : 'tophat',
        ballcap : 'tophat',
        wizard : 'bucket',
        strawberry : 'bucket',
        partyhat : 'bucket'
    },
    eyewear : {hearts : 'hexframes'},
    neckwear : {},
};

function native(o) {
    if (!DESKTOP) return;
    try {
        window.webkit.messageHandlers.wt.postMessage(o);
    } catch {
        // The host drops what it cannot take; the next change sends the state again.
    }
}

function setCoat(key) {
    settings.coat = COAT_LIST.some((c) => c.id === key) ? key : 'black';
    document.documentElement.setAttribute('data-coat', settings.coat);
}

function setAccessory(slot, value) { settings[slot] = typeof value === 'string' ? value : ''; }

function startAccessories() {
    for (const slot of ACCESSORY_SLOTS) {
        const value = settings[slot];
        setAccessory(slot, FORMER_ACCESSORIES[slot][value] || value);
    }
}

function accessory(slot, value) {
    if (slot === 'clear')
        for (const s of ACCESSORY_SLOTS)
            setAccessory(s, '');
    else if (ACCESSORY_SLOTS.includes(slot))
        setAccessory(slot, value ?? '');
    else
        return;
    save();
    render();
}

function startPage() {
    loadStore();
    window.FIGURE && FIGURE.buildKeyboard();
    window.FIGURE && FIGURE.handDrawn();
    window.FIGURE && FIGURE.splitLayers();
    if (DESKTOP) native({type : 'coats', items : COAT_LIST});
    startAccessories();
    setupClockInput();
    setupOverlay();
    setupSpaceKey();
    setupSettingsForm();
    window.WT = {
        toggle,
        reset,
        skip,
        mode(m) {
            setMode(m);
            setCat('sleep', false);
        },
        set : applySetting,
        coat(k) {
            setCoat(k);
            save();
            render();
        },
        accessory,
        look() { wake(true); },
        key(code) {
            poke();
            catKey(code);
        },
        click() { catClick(); },
        scroll() { catClick(); },
        swat : catSwat,
        swatAim() {},
        walkKit : () => (window.FIGURE ? FIGURE.walkKit() : null),
    };
    watchVisibility();
    tickMain();
    window.FIGURE && FIGURE.pawCursors();
    setCoat(settings.coat);
    S.remaining = dur('focus');
    render();
}

startPage();
