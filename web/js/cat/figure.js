// The cat's drawing: the desk cat `cat` and the sleeping cat `lyingCat`, mounted first in the
// cat's start so the rest finds every part by id.

// The paw state, eased by the frame loop; walkKit reports it as it stands. `hopAt` is when the
// paw was last raised (the page's monotonic clock).
export const PAWS = {
    L: {x: 0, y: 0, tx: 0, ty: 0, lift: 0, last: -1e9, hopAt: -1e9, sx: 141, sy: 158},
    R: {x: 0, y: 0, tx: 0, ty: 0, lift: 0, last: -1e9, hopAt: -1e9, sx: 179, sy: 158},
};

// Raises a paw `lift` units now; the frames lower it from this moment on.
export function hop(side, lift) {
    PAWS[side].lift = lift;
    PAWS[side].hopAt = performance.now();
}

// A jagged ruff: spikes along the lower arc of an ellipse, closed through its centre.
function ruffPath(cx, cy, rx, ry, fromDeg, toDeg, spikes, inset) {
    let d = `M${cx} ${cy}`;
    const steps = spikes * 2;
    for (let i = 0; i <= steps; i++) {
        const a = ((fromDeg + ((toDeg - fromDeg) * i) / steps) * Math.PI) / 180;
        const k = i % 2 ? inset : 1;
        d +=
            ` L${(cx + Math.cos(a) * rx * k).toFixed(1)} ${(cy + Math.sin(a) * ry * k).toFixed(1)}`;
    }
    return d + 'Z';
}

const DESK_CAT_SVG = `
<svg id="cat" viewBox="2 0 316 312" role="img" aria-label="A black cat sitting at a little keyboard with a mouse. It presses the keys you press. Press and hold it to pat it.">
<defs>
  <ellipse id="eyeShapeL" cx="134" cy="96" rx="16.5" ry="12.8" transform="rotate(-9 134 96)"/>
  <ellipse id="eyeShapeR" cx="184" cy="96" rx="16.5" ry="12.8" transform="rotate(9 184 96)"/>
  <clipPath id="clipEyeL"><use href="#eyeShapeL"/></clipPath>
  <clipPath id="clipEyeR"><use href="#eyeShapeR"/></clipPath>
  <radialGradient id="gSoftShadow">
  <stop offset="0" stop-color="#000"/><stop offset=".55" stop-color="#000" stop-opacity=".7"/>
  <stop offset="1" stop-color="#000" stop-opacity="0"/>
  </radialGradient>
  <radialGradient id="gShadeLight">
  <stop offset="0" stop-color="#fff" stop-opacity=".11"/><stop offset="1" stop-color="#fff" stop-opacity="0"/>
  </radialGradient>
  <linearGradient id="gKb" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#555159"/><stop offset=".28" stop-color="#38353C"/>
  <stop offset="1" stop-color="#27252A"/>
  </linearGradient>
  <linearGradient id="gKbEdge" x1="0" y1="0" x2="0" y2="1">
  <stop offset=".84" stop-color="#302D33"/><stop offset=".94" stop-color="#211F24"/>
  <stop offset="1" stop-color="#121115"/>
  </linearGradient>
  <linearGradient id="gKey" x1="0" y1="0" x2="1" y2="1">
  <stop offset="0" stop-color="#FFFEF8"/><stop offset="1" stop-color="#E9E3D8"/>
  </linearGradient>
  <linearGradient id="gAccentKey" x1="0" y1="0" x2="1" y2="1">
  <stop offset="0" stop-color="#FFCD67"/><stop offset="1" stop-color="#EBA131"/>
  </linearGradient>
  <radialGradient id="gMouse" cx=".34" cy=".29" r=".77">
  <stop offset="0" stop-color="#FFFFFA"/><stop offset=".53" stop-color="#F2EEE6"/>
  <stop offset=".83" stop-color="#D9D1C3"/><stop offset="1" stop-color="#B9AFA1"/>
  </radialGradient>
  <clipPath id="shadesClip"><path d="M60 85.5 L153 87.5 L165 87.5 L260 85.5 V200 H60Z"/></clipPath>
  <filter id="neckwearSilhouette">
  <feColorMatrix type="matrix" values="0 0 0 0 0  0 0 0 0 0  0 0 0 0 0  0 0 0 1 0"/>
  </filter>
  <mask id="deskNeckOpening" maskUnits="userSpaceOnUse" x="80" y="100" width="160" height="110">
  <rect x="80" y="100" width="160" height="110" fill="#fff"/>
  <use href="#desk-face" filter="url(#neckwearSilhouette)"/>
  </mask>
  <clipPath id="clipDeskBody"><use href="#desk-body"/></clipPath>
  <clipPath id="clipDeskFace"><use href="#desk-face"/></clipPath>
  <path id="tailLine" d="M212 262 C232 262 254 246 262 228 C269 212 279 205 288 208"/>
</defs>

<ellipse cx="160" cy="300" rx="120" ry="15" fill="url(#gSoftShadow)" opacity=".22"/>
<ellipse cx="34" cy="292" rx="34" ry="12" fill="url(#gSoftShadow)" opacity=".2"/>

<g id="catG">
  <g id="tail">
  <path id="tailShape" class="fur tex" fill="var(--c-tail)" data-amp="0.5" data-seed="23" data-tufts="tail:2"
    d="M212 256 C236 256 254 238 260 224 C268 206 280 200 290 204 L286 212 C278 212 272 218 266 232 C256 254 236 268 212 268Z"/>
  </g>
  <g id="bodyG" class="pattable">
  <path id="desk-body" class="fur tex rough" fill="var(--c-coat)" data-amp="1" data-seed="3" data-tufts="sides:9"
    d="M160 118 C183 118 199 131 205 152 C212 178 223 208 223 240 C223 264 212 278 192 278 L128 278 C108 278 97 264 97 240 C97 208 108 178 115 152 C121 131 137 118 160 118Z"/>
  <g class="coat-patches" clip-path="url(#clipDeskBody)">
    <path fill="var(--patch-warm)" d="M92 168 C110 150 132 160 136 188 C140 218 126 246 104 252 C92 240 88 196 92 168Z"/>
    <path fill="var(--patch-dark)" d="M228 226 C214 214 190 222 178 242 C168 260 172 280 188 284 L232 284Z"/>
  </g>
  <ellipse cx="146" cy="176" rx="22" ry="42" fill="url(#gShadeLight)"/>
  <path class="fur tex rough" fill="var(--c-coat)" data-amp="0.7" data-seed="5" data-tufts="thigh:3"
    d="M206 202 C222 202 234 218 234 240 C234 262 222 278 204 278 C186 278 174 262 174 240 C174 218 188 202 206 202Z"/>
  <path class="rough tex" fill="var(--c-belly)" data-amp="0.8" data-seed="7" data-tufts="chest:6"
    d="M146 150 C154 147 168 147 176 150 C186 162 183 186 161 206 C139 186 136 162 146 150Z"/>
  <g stroke="var(--c-stripe)" stroke-opacity="var(--c-stripe-o)" stroke-width="5" stroke-linecap="round" fill="none" clip-path="url(#clipDeskBody)">
    <path class="rough-open" d="M102 188 Q112 184 122 189"/>
    <path class="rough-open" d="M99 205 Q110 201 121 206"/>
    <path class="rough-open" d="M216 172 Q207 169 198 174"/>
  </g>
  <g class="whiskers" fill="var(--c-sheen)" data-wide="2.2"
    data-w="152,156,149,164,0.5 158,157,157,166,0 165,157,166,166,0 171,156,174,164,-0.5 150,170,148,178,0.5 157,171,156,180,0 164,171,165,180,0 171,170,174,178,-0.5 155,185,155,193,0 163,185,164,193,0"></g>
  <g class="whiskers" fill="var(--c-sheen)" data-wide="3" data-w="190,208,193,266,-7"></g>
  </g>
  <g id="head" class="pattable">
  <g id="earL">
    <path class="fur tex rough warm-fur" fill="var(--c-earout)" data-amp="0.5" data-seed="11"
    d="M102 80 C103 58 107 38 113 25 C114 22 117 22 119 24 C130 32 142 42 152 54Z"/>
    <path class="rough" fill="var(--c-earin)" opacity=".55" data-amp="0.4" data-seed="12"
    d="M111 64 C112 52 114 41 117 33 C126 39 134 46 141 54Z"/>
  </g>
  <g id="earR">
    <path class="fur tex rough" fill="var(--c-earout)" data-amp="0.5" data-seed="13"
    d="M214 80 C213 58 209 38 203 25 C202 22 199 22 197 24 C186 32 174 42 164 54Z"/>
    <path class="rough" fill="var(--c-earin)" opacity=".55" data-amp="0.4" data-seed="14"
    d="M205 64 C204 52 202 41 199 33 C190 39 182 46 175 54Z"/>
  </g>
  <path class="long-fur" fill="var(--c-coat)" d="${ruffPath(158, 98, 72, 50, 172, 8, 11, 0.86)}"/>
  <path id="desk-face" class="fur tex rough" fill="var(--c-coat)" data-amp="1.1" data-seed="17" data-tufts="cheeks:8"
    d="M158 46 C184 46 202 56 207.5 74 C213 90 215.5 104 209.5 117.5 C202 131 182 138 158 138 C134 138 114 131 106.5 117.5 C100.5 104 103 90 108.5 74 C114 56 132 46 158 46Z"/>
  <g class="coat-patches" clip-path="url(#clipDeskFace)">
    <path fill="var(--patch-warm)" d="M96 40 C124 36 152 58 154 90 C155 108 136 116 112 114 L96 112Z"/>
    <path fill="var(--patch-dark)" d="M222 44 C196 40 172 56 170 80 C169 96 186 104 222 100Z"/>
  </g>
  <ellipse cx="148" cy="64" rx="38" ry="17" fill="url(#gShadeLight)"/>
  <g stroke="var(--c-stripe)" stroke-opacity="var(--c-stripe-o)" stroke-width="4" stroke-linecap="round" fill="none">
    <path class="rough-open" d="M158 52 L158 62"/>
    <path class="rough-open" d="M147 54 L149.5 63.5"/>
    <path class="rough-open" d="M169 54 L166.5 63.5"/>
  </g>
  <path class="rough tex" fill="var(--c-mask)" data-amp="0.7" data-seed="19" data-tufts="chest:3"
    d="M159 104 C165 104 167 108 172 110.5 C178 113.5 180 121 176 126 C172 131 164 132 159 129 C154 132 146 131 142 126 C138 121 140 113.5 146 110.5 C151 108 153 104 159 104Z"/>
  <g id="eyes-open">
    <g class="eye eyeL">
    <use href="#eyeShapeL" fill="var(--c-iris)"/>
    <g clip-path="url(#clipEyeL)">
      <g class="look">
      <ellipse class="pupil" cx="134" cy="97" rx="6.8" ry="8.4" fill="var(--c-pupil)"/>
      <circle cx="130" cy="92" r="2.6" fill="#fff" opacity=".85"/>
      </g>
      <g class="lid lidL">
      <path fill="var(--c-mask)" d="M112 84 L156 97 L160 64 L106 64Z"/>
      <path d="M112 84 L156 97" stroke="var(--c-line)" stroke-width="2" stroke-opacity=".55" fill="none"/>
      </g>
    </g>
    </g>
    <g class="eye eyeR">
    <use href="#eyeShapeR" fill="var(--c-iris)"/>
    <g clip-path="url(#clipEyeR)">
      <g class="look">
      <ellipse class="pupil" cx="184" cy="97" rx="6.8" ry="8.4" fill="var(--c-pupil)"/>
      <circle cx="180" cy="92" r="2.6" fill="#fff" opacity=".85"/>
      </g>
      <g class="lid lidR">
      <path fill="var(--c-mask)" d="M206 84 L162 97 L158 64 L212 64Z"/>
      <path d="M206 84 L162 97" stroke="var(--c-line)" stroke-width="2" stroke-opacity=".55" fill="none"/>
      </g>
    </g>
    </g>
  </g>
  <g id="eyes-squint" stroke="var(--c-iris)" stroke-width="3" stroke-linecap="round" fill="none">
    <path class="rough-open" d="M119 100 Q134 88 149 100"/>
    <path class="rough-open" d="M169 100 Q184 88 199 100"/>
  </g>
  <g id="eyes-sleep" stroke="var(--c-line)" stroke-linecap="round" fill="none">
    <path class="chalk" d="M120 96 Q134 104 148 96"/>
    <path class="chalk" d="M170 96 Q184 104 198 96"/>
  </g>
  <path fill="var(--c-nose)" d="M155.5 113 Q159 111.6 162.5 113 Q162 115.8 159 117.4 Q156 115.8 155.5 113Z"/>
  <path id="mouth" stroke="var(--c-line)" stroke-width="1" stroke-opacity=".28" stroke-linecap="round" fill="none"
    d="M159 117.4 V120 M153 120.5 Q156 123.4 159 120 Q162 123.4 165 120.5"/>
  <ellipse id="mouth-open" cx="159" cy="123" rx="5" ry="6.5" fill="#B4475A"/>
  <g class="whiskers" fill="var(--c-line)" opacity=".85" data-wide="1.6"
    data-w="113,108,94,103,-2 113,113,93,114,0 115,118,98,124,2 205,108,224,103,-2 205,113,225,114,0 203,118,220,124,2"></g>
  </g>
</g>

<g id="keyboard"><path id="kbEdge"/><path id="kbBase"/><g id="keys"></g></g>

<g id="pad" transform="translate(34 280)">
  <ellipse cy="7" rx="26" ry="9" fill="#B83E2C"/>
  <ellipse cy="4" rx="26" ry="9" fill="#E2553F"/>
  <path d="M-19 1.5 C-12 -2.6 2 -3.4 12 -1.4" stroke="#fff" stroke-opacity=".22" stroke-width="2.4" stroke-linecap="round" fill="none"/>
  <path d="M-3 -4.2 C-1 -8.5 5 -9.6 9 -7.4 C6 -4.6 1 -3.6 -3 -4.2Z" fill="#3F8C4D"/>
  <path d="M-3 -4.2 L-5.4 -6.8" stroke="#3F8C4D" stroke-width="1.4" stroke-linecap="round"/>
</g>

<g id="mouse" transform="translate(34 280)">
  <ellipse cx="0.6" cy="3.6" rx="10.5" ry="3.6" fill="url(#gSoftShadow)" opacity=".45"/>
  <g transform="rotate(8)">
  <path fill="#9C9185" d="M0 -7.4 C5.6 -7.4 9 -4 9 0.2 C9 3.6 5.4 5.2 0 5.2 C-5.4 5.2 -9 3.6 -9 0.2 C-9 -4 -5.6 -7.4 0 -7.4Z"/>
  <path fill="url(#gMouse)" d="M0 -7.4 C5.4 -7.4 8.6 -4.2 8.6 -0.6 C8.6 2.4 5.2 3.6 0 3.6 C-5.2 3.6 -8.6 2.4 -8.6 -0.6 C-8.6 -4.2 -5.4 -7.4 0 -7.4Z"/>
  <g transform="rotate(180 0 -1.2)">
    <path id="mouseL" fill="#F2A33A" opacity="0" d="M-0.4 -7.2 C-4.8 -7 -8 -4.6 -8.4 -1.6 L-0.4 -2.4Z"/>
    <path id="mouseR" fill="#F2A33A" opacity="0" d="M0.4 -7.2 C4.8 -7 8 -4.6 8.4 -1.6 L0.4 -2.4Z"/>
    <path d="M0 -7.3 V-2.4 M-8.3 -1.7 Q0 -3 8.3 -1.7" stroke="#B9AFA1" stroke-width=".6" fill="none"/>
    <rect id="wheel" x="-1.25" y="-6.6" width="2.5" height="4.8" rx="1.2" fill="#8F887D"/>
  </g>
  </g>
</g>

<g id="tomato" transform="translate(262 0)"></g>

<g class="arm-set">
  <path id="armL" fill="var(--c-leg)"/>
  <path id="armLt" fill="url(#furTex)" pointer-events="none"/>
  <path id="armLo" stroke="var(--c-sheen)" stroke-width="2" stroke-linecap="round" fill="none"/>
  <g id="pawL">
  <path class="paw-bean fur" fill="var(--c-paw)" d="M-12 -0.4 C-12 -5.6 -6.6 -8.4 0 -8.4 C6.6 -8.4 12 -5.6 12 -0.4 C12 4.6 8 8.4 4.6 8.4 C2.6 8.4 1.6 7.4 0 7.4 C-1.6 7.4 -2.6 8.4 -4.6 8.4 C-8 8.4 -12 4.6 -12 -0.4Z"/>
  <path fill="url(#furTex)" pointer-events="none" d="M-12 -0.4 C-12 -5.6 -6.6 -8.4 0 -8.4 C6.6 -8.4 12 -5.6 12 -0.4 C12 4.6 8 8.4 4.6 8.4 C2.6 8.4 1.6 7.4 0 7.4 C-1.6 7.4 -2.6 8.4 -4.6 8.4 C-8 8.4 -12 4.6 -12 -0.4Z"/>
  <path d="M-5 3.5 V5.9 M5 3.5 V5.9" stroke="var(--c-sheen)" stroke-width="1.1" stroke-linecap="round"/>
  </g>
</g>
<g class="arm-set">
  <path id="armR" fill="var(--c-leg)"/>
  <path id="armRt" fill="url(#furTex)" pointer-events="none"/>
  <path id="armRo" stroke="var(--c-sheen)" stroke-width="2" stroke-linecap="round" fill="none"/>
  <g id="pawR">
  <path class="paw-bean fur warm-fur" fill="var(--c-paw)" d="M-12 -0.4 C-12 -5.6 -6.6 -8.4 0 -8.4 C6.6 -8.4 12 -5.6 12 -0.4 C12 4.6 8 8.4 4.6 8.4 C2.6 8.4 1.6 7.4 0 7.4 C-1.6 7.4 -2.6 8.4 -4.6 8.4 C-8 8.4 -12 4.6 -12 -0.4Z"/>
  <path fill="url(#furTex)" pointer-events="none" d="M-12 -0.4 C-12 -5.6 -6.6 -8.4 0 -8.4 C6.6 -8.4 12 -5.6 12 -0.4 C12 4.6 8 8.4 4.6 8.4 C2.6 8.4 1.6 7.4 0 7.4 C-1.6 7.4 -2.6 8.4 -4.6 8.4 C-8 8.4 -12 4.6 -12 -0.4Z"/>
  <path d="M-5 3.5 V5.9 M5 3.5 V5.9" stroke="var(--c-sheen)" stroke-width="1.1" stroke-linecap="round"/>
  </g>
</g>

<g id="keyPop" opacity="0" pointer-events="none">
  <rect id="keyPopBox" x="-11" y="-11" width="22" height="20" rx="5" fill="#fff" stroke="#2A2930" stroke-width="1.2"/>
  <text id="keyPopText" x="0" y="3.5" text-anchor="middle" font-weight="800" font-size="11" fill="#1A191E"
  font-family="Nunito, system-ui, sans-serif"></text>
</g>
<g id="zzz" font-family="Fredoka, Nunito, sans-serif" font-weight="600">
  <text x="214" y="44" font-size="16">z</text>
  <text x="225" y="31" font-size="20">z</text>
  <text x="238" y="16" font-size="25">Z</text>
</g>
</svg>`;

const PAW_TOES = (x, y) => `<path d="M${x - 9} ${y + 8} Q${x - 8} ${y + 11} ${x - 6} ${y + 10.5} M${
    x} ${y + 9} V${y + 12} M${x + 9} ${y + 8} Q${x + 8} ${y + 11} ${x + 6} ${y + 10.5}"/>`;

const LYING_CAT_SVG = `
<svg id="lyingCat" viewBox="0 0 440 300" role="img" aria-label="The cat asleep in its basket. Press and hold to pat it.">
<defs>
  <linearGradient id="gBasket" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#D49A5A"/><stop offset="1" stop-color="#A9703A"/>
  </linearGradient>
  <clipPath id="basket-clip">
  <path d="M34 186 Q220 218 406 186 L386 258 Q220 292 54 258Z"/>
  </clipPath>
  <clipPath id="clipNapBody"><use href="#nap-body"/></clipPath>
  <clipPath id="clipNapFace"><use href="#nap-face"/></clipPath>
</defs>
<ellipse cx="220" cy="280" rx="190" ry="14" fill="url(#gSoftShadow)" opacity=".2"/>
<ellipse cx="220" cy="186" rx="186" ry="40" fill="#8E5A2B"/>
<ellipse cx="220" cy="190" rx="168" ry="30" fill="#E9DCC8"/>
<g id="lyBody">
  <path id="nap-body" class="fur tex" fill="var(--c-coat)"
  d="M78 206 C76 150 118 96 178 84 C198 80 218 78 238 78 C312 80 372 132 376 206Z"/>
  <g class="coat-patches" clip-path="url(#clipNapBody)">
  <path fill="var(--patch-warm)" d="M70 210 C80 130 140 84 214 78 C226 120 214 170 190 212Z"/>
  <path fill="var(--patch-dark)" d="M382 212 C374 160 350 124 318 106 C300 140 304 184 326 212Z"/>
  </g>
  <g stroke="var(--c-stripe)" stroke-opacity="var(--c-stripe-o)" stroke-width="9" stroke-linecap="round" fill="none">
  <path d="M212 84 Q222 100 218 116"/><path d="M246 80 Q254 98 248 116"/>
  <path d="M282 88 Q286 106 278 124"/><path d="M316 104 Q316 122 306 138"/>
  </g>
  <path d="M262 100 Q336 122 360 190" stroke="var(--c-sheen)" stroke-width="4" stroke-linecap="round" fill="none"/>
</g>
<g class="basket">
  <path fill="url(#gBasket)" d="M34 186 Q220 218 406 186 L386 258 Q220 292 54 258Z"/>
  <g clip-path="url(#basket-clip)">
  <g stroke="#9A6330" stroke-width="3" stroke-opacity=".75" fill="none">
    <path d="M20 218 Q220 250 420 218"/><path d="M20 242 Q220 274 420 242"/>
    <path d="M80 190 L84 280"/><path d="M120 196 L122 284"/><path d="M160 200 L161 290"/><path d="M200 202 L200 290"/>
    <path d="M240 202 L240 290"/><path d="M280 200 L279 290"/><path d="M320 196 L318 284"/><path d="M360 190 L356 280"/>
  </g>
  <path d="M34 186 Q220 218 406 186 L406 206 Q220 238 34 206Z" fill="#E3B077" opacity=".35"/>
  </g>
  <path d="M30 186 Q220 254 410 186" stroke="#E2AE70" stroke-width="16" stroke-linecap="round" fill="none"/>
  <path d="M30 186 Q220 254 410 186" stroke="#B87A3E" stroke-opacity=".55" stroke-width="8" stroke-dasharray="3 14" fill="none"/>
</g>
<path id="lyTail" d="M368 168 C404 176 402 222 360 228 C334 232 312 226 296 214" stroke="var(--c-tail)" stroke-width="24" stroke-linecap="round" fill="none"/>
<g class="nap-paws">
  <ellipse class="fur tex" cx="112" cy="214" rx="24" ry="12" fill="var(--c-paw)"/>
  <ellipse class="fur tex warm-fur" cx="176" cy="217" rx="24" ry="12" fill="var(--c-paw)"/>
  <g stroke="var(--c-sheen)" stroke-width="1.6" stroke-linecap="round" fill="none">
  ${PAW_TOES(112, 206)}${PAW_TOES(176, 209)}
  </g>
</g>
<g class="ly-head">
  <g class="nap-ears">
  <path class="fur tex warm-fur" fill="var(--c-earout)" d="M80 152 C78 128 82 106 90 90 C92 86 96 86 99 89 C110 98 122 108 132 120Z"/>
  <path fill="var(--c-earin)" opacity=".7" d="M90 136 C90 122 93 110 97 101 C106 108 114 116 121 124Z"/>
  <path class="fur tex" fill="var(--c-earout)" d="M218 152 C220 128 216 106 208 90 C206 86 202 86 199 89 C188 98 176 108 166 120Z"/>
  <path fill="var(--c-earin)" opacity=".7" d="M208 136 C208 122 205 110 201 101 C192 108 184 116 177 124Z"/>
  </g>
  <path class="long-fur" fill="var(--c-coat)" d="${ruffPath(140, 178, 86, 52, 170, 10, 12, 0.86)}"/>
  <path id="nap-face" class="fur tex" fill="var(--c-coat)"
  d="M149 108 C184 108 212 124 219 154 C226 190 196 220 149 220 C102 220 70 190 78 154 C86 124 114 108 149 108Z"/>
  <g class="coat-patches" clip-path="url(#clipNapFace)">
  <path fill="var(--patch-warm)" d="M70 100 C104 98 134 126 136 168 C136 190 110 200 70 198Z"/>
  <path fill="var(--patch-dark)" d="M230 104 C200 104 178 122 176 148 C176 164 196 170 230 168Z"/>
  </g>
  <g stroke="var(--c-stripe)" stroke-opacity="var(--c-stripe-o)" stroke-width="5" stroke-linecap="round" fill="none">
  <path d="M148 116 L148 130"/><path d="M134 119 L137 132"/><path d="M162 119 L159 132"/>
  </g>
  <ellipse cx="146" cy="194" rx="24" ry="15" fill="var(--c-mask)"/>
  <g stroke="var(--c-line)" stroke-width="3" stroke-linecap="round" fill="none">
  <path d="M106 170 Q119 179 132 170"/>
  <path class="closed-right" d="M160 170 Q173 179 186 170"/>
  </g>
  <g class="one-eye">
  <circle cx="173" cy="172" r="11" fill="var(--c-iris)"/>
  <circle cx="173" cy="173" r="4.5" fill="var(--c-pupil)"/>
  <path d="M160 166 Q173 150 186 166" stroke="var(--c-coat)" stroke-width="7" stroke-linecap="round" fill="none"/>
  </g>
  <ellipse cx="114" cy="186" rx="9" ry="5" fill="#F29BA9" opacity=".35"/>
  <ellipse cx="178" cy="186" rx="9" ry="5" fill="#F29BA9" opacity=".35"/>
  <path fill="var(--c-nose)" d="M141 186 Q146 184.6 151 186 Q150 189.6 146 192 Q142 189.6 141 186Z"/>
  <g stroke="var(--c-line)" stroke-width="1.6" stroke-opacity=".7" stroke-linecap="round" fill="none">
  <path d="M146 192 Q144 197 139 196.5"/><path d="M146 192 Q148 197 153 196.5"/>
  </g>
  <g stroke="var(--c-line)" stroke-width="1.4" stroke-opacity=".8" stroke-linecap="round" fill="none">
  <path d="M126 194 Q110 190 94 192"/><path d="M126 199 Q111 201 97 206"/>
  <path d="M166 194 Q182 190 198 192"/><path d="M166 199 Q181 201 195 206"/>
  </g>
  <g transform="translate(146 172) scale(1.15) translate(-159 -96)" pointer-events="none">
  <use data-wear="headwear"/><use data-wear="eyewear"/>
  </g>
</g>
<g id="zzz2" font-family="Fredoka, Nunito, sans-serif" font-weight="600">
  <text x="222" y="96" font-size="18">z</text>
  <text x="236" y="74" font-size="24">z</text>
  <text x="254" y="48" font-size="30">Z</text>
</g>
</svg>`;

// The desk cat goes into `catWrap`, made when the page has none; the sleeping cat only where the
// page has a basket for it.
export function mountFigure() {
    let wrap = document.getElementById('catWrap');
    if (!wrap) {
        wrap = document.createElement('div');
        wrap.id = 'catWrap';
        wrap.className = 'cat-area';
        document.body.appendChild(wrap);
    }
    if (!document.getElementById('cat')) wrap.insertAdjacentHTML('afterbegin', DESK_CAT_SVG);
    const lying = document.getElementById('lyingWrap');
    if (lying && !document.getElementById('lyingCat'))
        lying.insertAdjacentHTML('afterbegin', LYING_CAT_SVG);
}

// The drawing kit the reach overlay borrows: coat colours, where the figure sits, and where the
// paws are now (their eased positions, not their targets, and without the momentary lift).
export function walkKit() {
    const cat = document.getElementById('cat');
    const r = cat ? cat.getBoundingClientRect() : {x: 0, y: 0, width: 0, height: 0};
    return {
        vars: document.documentElement.getAttribute('style') || '',
        rect: {x: r.x, y: r.y, w: r.width, h: r.height},
        paws: {L: {x: PAWS.L.x, y: PAWS.L.y}, R: {x: PAWS.R.x, y: PAWS.R.y}},
    };
}
