// Menu models as the host pushes them to the panel, built from a few knobs.
const entry = (t, {on = false, en = true, toggle = false, sub} = {}) =>
    sub === undefined ? {t, on, en, toggle} : {t, on, en, toggle, sub};
const sep = {
    sep: true
};
const items = (labels, onLabel, en = true) => labels.map((t) => entry(t, {on: t === onLabel, en}));

export function panelModel(o = {}) {
    const status = o.status ?? 'Focus \u00b7 25:00';
    const guardOn = o.guardOn ?? true;
    const keyboard = ['Off', 'Classic', 'Deep', 'Crisp', 'Soft'].map(
        (t) => entry(t, {on: t === (o.keyboard ?? 'Off')}));
    if (o.ownSample) keyboard.push(entry(o.ownSample, {on: true, en: false}));
    keyboard.push(entry('Choose Audio File\u2026'));
    const acc = (slot) => items(
        [
            'None', ...{
                Headwear: [
                    'Berry beret', 'Daisy clip', 'Honey crown', 'Tiny top hat', 'Cable-knit beanie',
                    'Bucket hat', 'Chef hat', 'Straw sunhat'
                ],
                Eyewear: [
                    'Round glasses', 'Tortoiseshell frames', 'Ink sunglasses', 'Cherry cat-eyes',
                    'Lilac hex frames', 'Brass monocle', 'Aviator goggles', 'Pirate eyepatch'
                ],
                Neckwear: [
                    'Rose bow', 'Denim bandana', 'Striped scarf', 'Bell collar', 'Pinstripe tie',
                    'Pearl necklace', 'Crescent pendant', 'Sailor collar'
                ],
            }[slot]
        ],
        'None');
    const mode = status.split(' \u00b7 ')[0];
    return [
        entry(status, {en: false}),
        entry(o.go ?? 'Start'),
        entry('Reset'),
        entry(mode === 'Focus' ? 'Skip to break' : 'Skip to focus'),
        entry('Switch to', {sub: items(['Focus', 'Short break', 'Long break'], mode)}),
        sep,
        entry('Show cat on desktop', {on: !o.catHidden, toggle: true}),
        entry('Move cat to bottom-right corner'),
        entry('Coat', {sub: items(o.coats ?? [], o.coat ?? 'Black')}),
        entry('Headwear', {sub: acc('Headwear')}),
        entry('Eyewear', {sub: acc('Eyewear')}),
        entry('Neckwear', {sub: acc('Neckwear')}),
        entry('Remove all accessories'),
        sep,
        entry(`Focus: ${o.focus ?? 25} min`, {
            sub: items([15, 20, 25, 30, 45, 50, 60, 90].map((n) => n + ' minutes'),
                       (o.focus ?? 25) + ' minutes')
        }),
        entry('Short break: 5 min',
              {sub: items(['3 minutes', '5 minutes', '10 minutes', '15 minutes'], '5 minutes')}),
        entry('Long break: 15 min',
              {sub: items(['10 minutes', '15 minutes', '20 minutes', '30 minutes'], '15 minutes')}),
        entry(`Daily goal: ${o.goal ?? 4} sessions`, {
            sub: items([2, 3, 4, 5, 6, 8, 10, 12].map((n) => n + ' sessions'),
                       (o.goal ?? 4) + ' sessions')
        }),
        entry('Long break every: 4 sessions',
              {sub: items([2, 3, 4, 5, 6].map((n) => n + ' sessions'), '4 sessions')}),
        entry('Cat lies across the screen on breaks', {on: true, toggle: true}),
        entry('Sounds', {on: true, toggle: true}),
        entry('Keyboard Sound', {sub: keyboard}),
        entry('Start next focus on its own', {toggle: true}),
        entry('Show the key the cat presses', {on: true, toggle: true}),
        entry('Doom-scroll guard', {
            sub: [
                entry('Swat distracting tabs during focus', {on: guardOn, toggle: true}), sep,
                entry('Warn first, then close the tab',
                      {on: (o.style ?? 'warn') === 'warn', en: guardOn}),
                entry('Strict: close right away', {on: o.style === 'strict', en: guardOn}),
                entry('Gentle: warn only, close nothing', {on: o.style === 'gentle', en: guardOn}),
                sep, entry('Edit distracting sites\u2026')
            ]
        }),
        entry('Open at login', {toggle: true}),
        sep,
        o.update ?? entry('Check for Updates\u2026'),
        entry('Quit Quillory'),
    ];
}
