// The sidebar's page glyphs (white, 24 units).

const stroke = (d) =>
    `<svg viewBox="0 0 24 24" aria-hidden="true"><path d="${d}" fill="none" stroke="#fff" ` +
    `stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/></svg>`;

export const GLYPHS = {
    stopwatch:
        stroke('M12 8v5l3 2 M9 2h6 M12 2v2 M19 6l-1.5 1.5 M12 22a8 8 0 1 0 0-16a8 8 0 0 0 0 16z'),
    bars: stroke('M5 20V11 M12 20V5 M19 20v-7'),
    moon: stroke(
        'M20 14.5A8 8 0 1 1 9.5 4a6.5 6.5 0 0 0 10.5 10.5z M17 3v3 M15.5 4.5h3 M21 8v2 M20 9h2'),
    cat: stroke(
        'M5 20c-1-2-1-5 0-8L4 4l5 3h6l5-3-1 8c1 3 1 6 0 8z M9.5 13v.5 M14.5 13v.5 M11 16.5h2'),
    speaker: stroke('M4 9h4l5-4v14l-5-4H4z M16.5 9a4 4 0 0 1 0 6 M19 6.5a8 8 0 0 1 0 11'),
    shield: stroke(
        'M12 3l8 3v6c0 5-3.5 8-8 9-4.5-1-8-4-8-9V6z M12 16.5c-1.5 0-2.5-.8-2.5-1.8S10.6 13 12 13s2.5.7 2.5 1.7-1 1.8-2.5 1.8z M9 11.2v.1 M12 10v.1 M15 11.2v.1'),
};
