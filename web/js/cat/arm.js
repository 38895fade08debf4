// The cat's reaching arm, drawn across the desktop by the reach overlay: one stroke from the
// shoulder to the paw, bowed slightly upward, the paw turned along it. Pure geometry: the page
// that shows the arm applies the result.

// The paw pad and its toe lines, centred on the paw's tip, pointing down at angle 0.
export const PAW_OUTLINE =
    'M-12 1 C -12 -6, -6 -8.5, 0 -8.5 C 6 -8.5, 12 -6, 12 1 C 12 5.5, 8.5 7.5, 5 6.4 ' +
    'C 3 8.4, -3 8.4, -5 6.4 C -8.5 7.5, -12 5.5, -12 1 Z';
export const TOE_LINES = 'M-5 3.5 v2.4 M 5 3.5 v2.4';

// The cat's drawing is 316 units wide from unit 2; its shoulders stand at these units.
export const DRAWING_WIDTH = 316;
export const DRAWING_LEFT = 2;
export const SHOULDER = {
    L: 141,
    R: 179,
    y: 158
};

// Cubic ease-in-out.
export function ease(u) { return u < 0.5 ? 4 * u * u * u : 1 - Math.pow(2 - 2 * u, 3) / 2; }

const one = (n) => n.toFixed(1);

// The arm from shoulder `s` toward target `t`, starting at `a` (the resting paw), stretched by
// `ext` (0 at rest, 1 on the target) and pressed by `press` (0 to 1), at scale `K`.
// Returns the limb's path and stroke width and the paw's transform.
export function armShape(s, t, a, K, ext, press = 0) {
    const tip = {
        x: a.x + (t.x - a.x) * ext,
        y: a.y + (t.y - a.y) * ext - Math.sin(Math.PI * Math.min(1, ext)) * 30 * K + press * 6 * K,
    };
    const dx = tip.x - s.x;
    const dy = tip.y - s.y;
    const len = Math.hypot(dx, dy) || 1;
    const bow = Math.min(25 * K, 0.05 * len);
    const side = dx === 0 ? 1 : Math.sign(dx);
    const c = {
        x: s.x + dx / 2 + (dy / len) * bow * side,
        y: s.y + dy / 2 - (Math.abs(dx) / len) * bow,
    };
    const angle = (Math.atan2(tip.y - c.y, tip.x - c.x) * 180) / Math.PI - 90;
    const g = Math.min(1.1, Math.max(0, ext));
    const scale = K * (1 + 0.15 * g) * (1 + 0.08 * press);
    return {
        d: `M${one(s.x)} ${one(s.y)} Q${one(c.x)} ${one(c.y)} ${one(tip.x)} ${one(tip.y)}`,
        width: one(15 * K),
        transform: `translate(${one(tip.x)} ${one(tip.y)}) rotate(${one(angle)}) scale(${
            scale.toFixed(3)})`,
        tip,
    };
}

// Where the arm starts for a target: the side of the cat nearer to it, its shoulder and resting
// paw placed on the screen from the cat window's corner `win` and the kit the cat page gave.
// Nothing when the kit cannot place the cat.
export function armStart(kit, win, target) {
    if (!kit || !kit.rect || !win) return null;
    const r = kit.rect;
    const K = r.w / DRAWING_WIDTH;
    const at = (ux, uy) => ({
        x: win.x + r.x + (ux - DRAWING_LEFT) * K,
        y: win.y + r.y + uy * K,
    });
    const cx = at(DRAWING_WIDTH / 2, 0).x;
    const side = target.x < cx ? 'L' : 'R';
    const paw = kit.paws && kit.paws[side];
    return {K, side, s: at(SHOULDER[side], SHOULDER.y), a: paw ? at(paw.x, paw.y) : null};
}
