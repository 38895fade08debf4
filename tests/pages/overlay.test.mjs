import assert from 'node:assert/strict';
import {after, test} from 'node:test';

import {openCat, state, wt} from './catpage.mjs';
import {clearPosted, closeBrowser, posted} from './harness.mjs';

after(closeBrowser);

function overlay(page) {
    return page.evaluate(() => {
        const ov = document.getElementById('overlay');
        return {
            shown: !ov.hidden,
            oneeye: ov.classList.contains('oneeye'),
            button: document.getElementById('endBreakBtn').textContent,
            note: document.getElementById('ovNote').textContent,
            title: document.getElementById('ovTitle').textContent,
            text: document.getElementById('ovText').textContent,
            focused: document.activeElement?.id,
            expanded: document.documentElement.classList.contains('expanded'),
        };
    });
}

const clickEnd = (page) => page.evaluate(() => document.getElementById('endBreakBtn').click());

test('opening: texts for short and long breaks, focus on the end button', async () => {
    const p = await openCat({store: {'wt-settings': {every: 3}}});
    await wt(p.page, 'skip()');
    let o = await overlay(p.page);
    assert.deepEqual([o.shown, o.expanded, o.title, o.button],
                     [true, true, 'Break time', 'End break early']);
    assert.equal(o.text, 'The cat is lying on your work. Stand up, stretch, drink some water.');
    assert.notEqual(o.focused, 'endBreakBtn');
    await p.page.clock.runFor(60);
    assert.equal((await overlay(p.page)).focused, 'endBreakBtn');
    await wt(p.page, 'mode("long")');
    await wt(p.page, 'toggle()');
    o = await overlay(p.page);
    assert.deepEqual(
        [o.title, o.text],
        ['Long break', 'You finished 3 focus sessions. The cat says you get a real rest.']);
    await p.close();
});

test('two presses end the break as a skip does; one press reverts after 6 s', async () => {
    const p = await openCat({store: {'wt-cycle': 2}});
    await wt(p.page, 'skip()');
    await clickEnd(p.page);
    let o = await overlay(p.page);
    assert.deepEqual(
        [o.oneeye, o.button, o.note],
        [true, 'End break anyway', 'The cat opens one eye. Are you sure? You need this break.']);
    await p.page.clock.runFor(5900);
    assert.equal((await overlay(p.page)).button, 'End break anyway');
    await p.page.clock.runFor(200);
    o = await overlay(p.page);
    assert.deepEqual([o.oneeye, o.button, o.note],
                     [false, 'End break early', 'Press and hold the cat to pat it.']);
    await clickEnd(p.page);
    await clearPosted(p.page);
    await clickEnd(p.page);
    const s = await state(p.page);
    assert.deepEqual([s.mode, s.running, s.cycle, (await overlay(p.page)).shown],
                     ['focus', false, 2, false]);
    assert.deepEqual((await posted(p.page)).map((m) => m.type),
                     ['compact', 'state', 'save', 'save', 'save']);
    await p.close();
});

test('reopening clears the pending revert of an earlier opening', async () => {
    const p = await openCat();
    await wt(p.page, 'skip()');
    await clickEnd(p.page); // stage 1, reverts at +6 s
    await p.page.clock.runFor(1000);
    await wt(p.page, 'toggle()'); // pause: overlay closes
    await wt(p.page, 'toggle()'); // resume: overlay reopens at stage 0
    assert.equal((await overlay(p.page)).button, 'End break early');
    await p.page.clock.runFor(3000);
    await clickEnd(p.page);          // stage 1 again, reverts at +10 s
    await p.page.clock.runFor(2500); // past the first opening's 6 s
    assert.equal((await overlay(p.page)).button, 'End break anyway');
    await p.page.clock.runFor(3600);
    assert.equal((await overlay(p.page)).button, 'End break early');
    await p.close();
});

test('pause and resume inside a break post compact and expand; takeover off shows nothing',
     async () => {
         const p = await openCat();
         await wt(p.page, 'skip()');
         await clearPosted(p.page);
         await wt(p.page, 'toggle()');
         await wt(p.page, 'toggle()');
         assert.deepEqual((await posted(p.page)).map((m) => m.type),
                          ['compact', 'state', 'expand', 'state']);
         await clearPosted(p.page);
         await wt(p.page, 'set("takeover", false)');
         assert.equal((await overlay(p.page)).shown, false);
         await wt(p.page, 'skip()');
         await wt(p.page, 'skip()');
         const types = (await posted(p.page)).map((m) => m.type);
         assert.equal(types.filter((t) => t === 'expand').length, 0);
         assert.equal(types.filter((t) => t === 'compact').length,
                      1); // the close caused by takeover off
         await p.close();
     });

test('a short tap on the sleeping cat meows; a long press purrs and restores the note',
     async () => {
         const p = await openCat();
         await wt(p.page, 'skip()');
         await p.page.evaluate(() => {
             window.__sounds = [];
             const sounds = window.__hooks.sounds;
             sounds.meow = (s) => window.__sounds.push(s ? 'meow' : 'long meow');
             sounds.purrStart = () => window.__sounds.push('purr');
             sounds.purrStop = () => window.__sounds.push('stop');
         });
         const ev = (type) =>
             p.page.evaluate((t) => document.getElementById('lyingWrap')
                                        .dispatchEvent(new PointerEvent(
                                            t, {pointerId: 3, bubbles: true, cancelable: true})),
                             type);
         await ev('pointerdown');
         assert.equal((await overlay(p.page)).note, 'prrrr…');
         await p.page.clock.runFor(200);
         await ev('pointerup');
         await ev('pointerdown');
         await p.page.clock.runFor(800);
         await ev('pointerup');
         assert.equal((await overlay(p.page)).note, 'Press and hold the cat to pat it.');
         const sounds = await p.page.evaluate(() => window.__sounds);
         assert.deepEqual(sounds.filter((s) => s !== 'stop'), ['meow', 'purr', 'purr']);
         await p.close();
     });
