// The 24 accessory drawings, added to the desk cat's definitions so both cats can wear them
// through `use`. Drawn in the figure's units around the face: eyes at (134, 96) and
// (184, 96), chin near (160, 138).

const PEARLS = (() => {
    let out = '';
    for (let i = 0; i < 9; i++) {
        const t = i / 8;
        const x = (1 - t) * (1 - t) * 132 + 2 * (1 - t) * t * 159 + t * t * 186;
        const y = (1 - t) * (1 - t) * 134 + 2 * (1 - t) * t * 156 + t * t * 134;
        out += `<circle cx="${x.toFixed(1)}" cy="${y.toFixed(1)}" r="3.5"/>`;
        out += `<circle cx="${(x - 1.1).toFixed(1)}" cy="${(y - 1.2).toFixed(1)}" r="1" ` +
               `fill="#fff" stroke="none" opacity=".8"/>`;
    }
    return out;
})();

const HEX = (cx, cy, r) => {
    const pts = [];
    for (let i = 0; i < 6; i++) {
        const a = (Math.PI / 3) * i;
        pts.push(`${(cx + r * Math.cos(a)).toFixed(1)},${(cy + r * Math.sin(a) * 0.9).toFixed(1)}`);
    }
    return `<polygon points="${pts.join(' ')}"/>`;
};

const DAISY_PETALS = [0, 72, 144, 216, 288]
                         .map((a) => `<ellipse cx="199" cy="46.5" rx="4.2" ry="7.2" ` +
                                     `transform="rotate(${a} 199 54)"/>`)
                         .join('');

const HEADWEAR_SVG = `
<g id="beret">
  <g transform="rotate(-9 151 46)" stroke="#733f36" stroke-width="1.6" stroke-linejoin="round">
    <path d="M151 27 Q152 21 157 18.5" fill="none" stroke-width="2.6" stroke-linecap="round"/>
    <path fill="#bf574a" d="M114 49 C108 36 126 25.5 151 25.5 C178 25.5 196 35 190 48
      C186 55 168 57 151 56.5 C133 56.5 117 55.5 114 49Z"/>
    <path d="M121 50.5 Q151 57 184 49" fill="none" stroke-width="1.1" opacity=".55"/>
    <path d="M128 35 Q141 29 156 29.5" fill="none" stroke="#fff" stroke-opacity=".3"
      stroke-width="3" stroke-linecap="round"/>
    <circle cx="167" cy="36" r="1.4" fill="#733f36" stroke="none" opacity=".45"/>
    <circle cx="175" cy="41" r="1.2" fill="#733f36" stroke="none" opacity=".45"/>
    <circle cx="135" cy="44" r="1.2" fill="#733f36" stroke="none" opacity=".45"/>
  </g>
</g>
<g id="flower">
  <path d="M186 61 L206 49" stroke="#8d9aa3" stroke-width="3" stroke-linecap="round"/>
  <g fill="#ffdfa0" stroke="#d9a85a" stroke-width=".9">${DAISY_PETALS}</g>
  <circle cx="199" cy="54" r="4.6" fill="#b96936"/>
  <circle cx="197.6" cy="52.6" r="1.4" fill="#fff" opacity=".45"/>
</g>
<g id="crown">
  <path fill="#f3c55a" stroke="#865b27" stroke-width="1.6" stroke-linejoin="round"
    d="M133 50 L130 26 L142 36 L150 20 L158 33 L166 20 L174 36 L186 26 L183 50
      Q158 55 133 50Z"/>
  <path d="M133 44 Q158 49 184 44" stroke="#865b27" stroke-width="1.1" fill="none" opacity=".7"/>
  <circle cx="130" cy="25" r="2.3" fill="#fff3c6" stroke="#865b27" stroke-width="1"/>
  <circle cx="150" cy="19.5" r="2.3" fill="#fff3c6" stroke="#865b27" stroke-width="1"/>
  <circle cx="166" cy="19.5" r="2.3" fill="#fff3c6" stroke="#865b27" stroke-width="1"/>
  <circle cx="186" cy="25" r="2.3" fill="#fff3c6" stroke="#865b27" stroke-width="1"/>
  <path d="M158 36.5 L163 42 L158 47.5 L153 42Z" fill="#bd5853" stroke="#865b27" stroke-width="1"/>
  <path d="M156.6 40 L158 38.8" stroke="#fff" stroke-width="1" stroke-linecap="round" opacity=".7"/>
</g>
<g id="tophat">
  <g transform="rotate(-8 158 46)" stroke-linejoin="round">
    <ellipse cx="158" cy="46" rx="31" ry="6" fill="#3d3443"/>
    <path fill="#4b4152" d="M141 45 L139.5 14 Q158 9.5 176.5 14 L175 45 Q158 49 141 45Z"/>
    <ellipse cx="158" cy="13.8" rx="18.5" ry="3.6" fill="#5a4f63"/>
    <path fill="#ef9fb3" d="M140.6 35 Q158 39 175.4 35 L175.1 42.5 Q158 46.5 140.9 42.5Z"/>
    <path fill="#ef9fb3" stroke="#c9758c" stroke-width=".8"
      d="M166 39 L160 34.5 L160.5 43.5Z M166 39 L172 34.5 L171.5 43.5Z"/>
    <circle cx="166" cy="39" r="1.9" fill="#d97f97"/>
    <path d="M144.5 18 L145.5 33" stroke="#fff" stroke-opacity=".16" stroke-width="3"
      stroke-linecap="round"/>
  </g>
</g>
<g id="beanie">
  <path fill="#789e90" stroke="#587a6d" stroke-width="1.4"
    d="M104 58 C100 32 126 15 158 15 C190 15 216 32 212 58Z"/>
  <g stroke="#5f8476" stroke-width="2.2" fill="none" stroke-linecap="round">
    <path d="M134 56 Q129 50 134 44 Q139 38 134 32 Q130 27 133 22"/>
    <path d="M158 56 Q153 50 158 44 Q163 38 158 32 Q153 26 158 19"/>
    <path d="M182 56 Q187 50 182 44 Q177 38 182 32 Q186 27 183 22"/>
  </g>
  <g stroke="#9dbbaa" stroke-width="1.2" fill="none" opacity=".8">
    <path d="M146 56 V26 M170 56 V26 M122 56 V34 M194 56 V34"/>
  </g>
  <rect x="100" y="50" width="116" height="17" rx="8" fill="#9dbbaa" stroke="#6f9383" stroke-width="1.4"/>
  <path stroke="#7fa191" stroke-width="1.6" stroke-linecap="round"
    d="M108 53 V64 M115 53 V64 M122 53 V64 M129 53 V64 M136 53 V64 M143 53 V64 M150 53 V64
      M157 53 V64 M164 53 V64 M171 53 V64 M178 53 V64 M185 53 V64 M192 53 V64 M199 53 V64
      M206 53 V64"/>
</g>
<g id="bucket">
  <path fill="#c4d1b9" stroke="#8ea287" stroke-width="1.4" stroke-linejoin="round"
    d="M100 64 C108 52 124 48 158 48 C192 48 208 52 216 64 C200 70 180 69 158 69
      C136 69 116 70 100 64Z"/>
  <path fill="#b1c4ac" stroke="#8ea287" stroke-width="1.4" stroke-linejoin="round"
    d="M121 55 C120 36 126 20 158 20 C190 20 196 36 195 55 Q158 60 121 55Z"/>
  <path d="M121 48 Q158 53 195 48" stroke="#8ea287" stroke-width="1" fill="none" stroke-dasharray="2.4 2"/>
  <rect x="180" y="38" width="9" height="6" rx="1" fill="#f5efe0" stroke="#8ea287" stroke-width=".8"
    transform="rotate(6 184 41)"/>
  <path d="M132 28 Q144 23 158 23" stroke="#fff" stroke-opacity=".35" stroke-width="3"
    stroke-linecap="round" fill="none"/>
</g>
<g id="chef">
  <g fill="#fffbf1" stroke="#d8ccb8" stroke-width="1.3">
    <circle cx="132" cy="30" r="15"/>
    <circle cx="184" cy="30" r="15"/>
    <circle cx="146" cy="16" r="16"/>
    <circle cx="170" cy="16" r="16"/>
    <circle cx="158" cy="28" r="17"/>
  </g>
  <path d="M124 36 Q158 44 192 36 L192 40 Q158 47 124 40Z" fill="#fffbf1"/>
  <path fill="#f3ebdc" stroke="#d8ccb8" stroke-width="1.3"
    d="M120 40 Q158 47 196 40 L196 57 Q158 63 120 57Z"/>
  <path d="M146 24 Q150 16 158 14" stroke="#e8dcc6" stroke-width="1.6" fill="none"
    stroke-linecap="round"/>
  <path d="M172 28 Q177 24 178 18" stroke="#e8dcc6" stroke-width="1.6" fill="none"
    stroke-linecap="round"/>
</g>
<g id="sunhat">
  <ellipse cx="159" cy="53" rx="68" ry="12" fill="#f2d59c" stroke="#c9a363" stroke-width="1.3"/>
  <ellipse cx="159" cy="53" rx="58" ry="8" fill="none" stroke="#ddb979" stroke-width="1"
    stroke-dasharray="3 3"/>
  <path fill="#edca8a" stroke="#c9a363" stroke-width="1.3"
    d="M126 54 C124 32 136 22 159 22 C182 22 194 32 192 54 Q159 60 126 54Z"/>
  <path fill="#8a5a3a" d="M125.5 45 Q159 51 192.5 45 L192.3 52.5 Q159 58.5 125.7 52.5Z"/>
  <path d="M134 32 Q146 26 158 26" stroke="#fff" stroke-opacity=".35" stroke-width="3"
    stroke-linecap="round" fill="none"/>
  <path d="M132 40 Q159 45 186 40 M130 36 Q159 40 188 36" stroke="#d2ad6c" stroke-width=".9"
    fill="none"/>
</g>`;

const EYEWEAR_SVG = `
<g id="glasses" fill="none" stroke="#dba767" stroke-width="2.7" stroke-linecap="round">
  <circle cx="134" cy="96" r="18" fill="#fff" fill-opacity=".08"/>
  <circle cx="184" cy="96" r="18" fill="#fff" fill-opacity=".08"/>
  <path d="M151.5 92 Q159 87 166.5 92"/>
  <path d="M116.2 92 L104 88.5 M201.8 92 L214 88.5"/>
  <path d="M124 85 Q129 81.5 135 81.5 M174 85 Q179 81.5 185 81.5" stroke="#fff" stroke-width="1.4"
    stroke-opacity=".6"/>
</g>
<g id="square" fill="none" stroke-linecap="round">
  <g stroke="#b2784e" stroke-width="3">
    <rect x="115" y="81" width="38" height="30" rx="8" fill="#fff" fill-opacity=".07"/>
    <rect x="165" y="81" width="38" height="30" rx="8" fill="#fff" fill-opacity=".07"/>
    <path d="M153 92 Q159 88.5 165 92 M115 89 L104 86 M203 89 L214 86"/>
  </g>
  <path d="M121 81 H147 M171 81 H197" stroke="#e8b88e" stroke-width="1.6"/>
  <g fill="#6e4327" opacity=".55">
    <circle cx="119" cy="101" r="1.3"/><circle cx="150" cy="104" r="1.2"/>
    <circle cx="200" cy="99" r="1.3"/><circle cx="168" cy="106" r="1.2"/>
  </g>
</g>
<g id="shades" stroke-linejoin="round">
  <g fill="#344350" fill-opacity=".9" stroke="var(--shades-frame, #839098)" stroke-width="2.4">
    <path d="M112 86.5 L154 87.5 Q154 108 137 110 Q116 110 112 94Z"/>
    <path d="M206 86.5 L164 87.5 Q164 108 181 110 Q202 110 206 94Z"/>
  </g>
  <path d="M154 88.5 L164 88.5 M112 88 L103 85 M206 88 L215 85" stroke="var(--shades-frame, #839098)"
    stroke-width="2.4" stroke-linecap="round"/>
  <path d="M118 92 L126 92 M170 92 L178 92 M119 96 L122 96" stroke="#fff" stroke-width="1.6"
    stroke-linecap="round" opacity=".55"/>
</g>
<g id="catseye" fill="#fff" fill-opacity=".08" stroke="#ed7983" stroke-width="2.8"
  stroke-linejoin="round" stroke-linecap="round">
  <path d="M104 80 Q117 83 133 84 Q150 84 153 92 Q153 108 136 110 Q118 110 115 98 Q112 88 104 80Z"/>
  <path d="M214 80 Q201 83 185 84 Q168 84 165 92 Q165 108 182 110 Q200 110 203 98 Q206 88 214 80Z"/>
  <path d="M153 92 Q159 88.5 165 92" fill="none"/>
  <circle cx="108" cy="82.5" r="1.5" fill="#fff" fill-opacity="1" stroke="none"/>
  <circle cx="210" cy="82.5" r="1.5" fill="#fff" fill-opacity="1" stroke="none"/>
</g>
<g id="hexframes" fill="#fff" fill-opacity=".07" stroke="#bdadc9" stroke-width="2.6"
  stroke-linejoin="round">
  ${HEX(134, 96, 19)}${HEX(184, 96, 19)}
  <path d="M153 93 Q159 89 165 93 M115 94 L104 90 M203 94 L214 90" fill="none"
    stroke-linecap="round"/>
</g>
<g id="monocle" fill="none" stroke-linecap="round">
  <circle cx="184" cy="96" r="18" fill="#fff" fill-opacity=".12" stroke="#e8c276" stroke-width="2.8"/>
  <path d="M174 86 Q179 82 186 82" stroke="#fff" stroke-width="1.5" stroke-opacity=".7"/>
  <path d="M199 106 Q212 122 204 142" stroke="#e8c276" stroke-width="1.4" stroke-dasharray="2 1.8"/>
  <circle cx="199.5" cy="106.5" r="1.8" fill="#e8c276"/>
</g>
<g id="goggles" stroke-linecap="round">
  <path d="M100 94 L116 95 M202 95 L218 94" stroke="#8a6a48" stroke-width="6"/>
  <g fill="#87bfca" fill-opacity=".33" stroke="#c9a276" stroke-width="4">
    <circle cx="134" cy="96" r="17"/>
    <circle cx="184" cy="96" r="17"/>
  </g>
  <path d="M151 95 Q159 90 167 95" stroke="#c9a276" stroke-width="3.4" fill="none"/>
  <path d="M124 87 Q129 83 136 83 M174 87 Q179 83 186 83" stroke="#fff" stroke-width="1.8"
    stroke-opacity=".7" fill="none"/>
  <g fill="#9c7a52"><circle cx="118.5" cy="96" r="1.3"/><circle cx="199.5" cy="96" r="1.3"/></g>
</g>
<g id="eyepatch">
  <path d="M108 66 L172 85 M198 101 L215 110" stroke="#453d40" stroke-width="2.6"
    stroke-linecap="round" fill="none"/>
  <path fill="#453d40" d="M168 86 Q184 80 199 88 Q203 102 192 110 Q181 115 172 107 Q164 97 168 86Z"/>
  <path d="M174 91 Q182 87 190 90" stroke="#fff" stroke-width="1.3" stroke-opacity=".2"
    stroke-linecap="round" fill="none"/>
</g>`;

const NECKWEAR_SVG = `
<g id="bow" stroke-linejoin="round">
  <path fill="#d78088" stroke="#b35f6a" stroke-width="1.2"
    d="M160 142 L140 131 Q133 128 133 135 L133 149 Q133 156 140 153Z"/>
  <path fill="#d78088" stroke="#b35f6a" stroke-width="1.2"
    d="M160 142 L180 131 Q187 128 187 135 L187 149 Q187 156 180 153Z"/>
  <path d="M139 136 L147 140 M181 136 L173 140" stroke="#b35f6a" stroke-width="1" opacity=".6"/>
  <rect x="154.5" y="136" width="11" height="12" rx="4" fill="#f2a2a2" stroke="#b35f6a" stroke-width="1.2"/>
</g>
<g id="bandana" stroke-linejoin="round">
  <path fill="#739eb3" stroke="#557f94" stroke-width="1.3"
    d="M112 128 Q160 142 208 128 L204 138 Q184 148 160 178 Q136 148 116 138Z"/>
  <path d="M120 136 Q140 146 160 170 Q180 146 200 136" fill="none" stroke="#eef4f6"
    stroke-width="1" stroke-dasharray="3 2.4" opacity=".8"/>
  <g fill="#eef4f6" opacity=".75">
    <circle cx="160" cy="150" r="1.5"/><circle cx="150" cy="143" r="1.2"/>
    <circle cx="170" cy="143" r="1.2"/><circle cx="160" cy="160" r="1.2"/>
  </g>
</g>
<g id="scarf" stroke-linejoin="round">
  <path fill="#ed9875" stroke="#c96f4e" stroke-width="1.3"
    d="M112 128 Q160 146 208 128 L210 142 Q160 164 110 142Z"/>
  <path fill="#ed9875" stroke="#c96f4e" stroke-width="1.3"
    d="M172 146 L190 142 L198 186 L180 190Z"/>
  <path d="M176 159 L193 155 M178 170 L195 166 M180 181 L197 177" stroke="#fff4e0" stroke-width="3"/>
  <path d="M128 138 L130 148 M146 141 L147 152 M196 135 L195 146" stroke="#fff4e0" stroke-width="3"/>
  <path d="M181 190 L180 195 M186 189 L186 194 M191 188 L192 193 M196 187 L197 192"
    stroke="#c96f4e" stroke-width="1.4" stroke-linecap="round"/>
</g>
<g id="bell">
  <path d="M116 132 Q160 152 204 132" fill="none" stroke="#ae5654" stroke-width="7"
    stroke-linecap="round"/>
  <path d="M118 130 Q160 149 202 130" fill="none" stroke="#d27a74" stroke-width="1.4"
    stroke-linecap="round"/>
  <circle cx="160" cy="146.5" r="3" fill="none" stroke="#c99a3a" stroke-width="1.6"/>
  <circle cx="160" cy="155" r="7" fill="#efc35a" stroke="#b8892f" stroke-width="1.2"/>
  <path d="M153.5 154 H166.5" stroke="#b8892f" stroke-width="1"/>
  <path d="M160 157 V161.5" stroke="#8a6420" stroke-width="1.6" stroke-linecap="round"/>
  <circle cx="157.6" cy="152" r="1.5" fill="#fff" opacity=".7"/>
</g>
<g id="tie" stroke-linejoin="round">
  <path d="M118 131 Q160 149 202 131" fill="none" stroke="#526781" stroke-width="4"
    stroke-linecap="round"/>
  <path fill="#526781" stroke="#3b4c61" stroke-width="1.2" d="M154 140 L166 140 L164 149 L156 149Z"/>
  <path fill="#526781" stroke="#3b4c61" stroke-width="1.2"
    d="M156 149 L164 149 L169 180 L160 189 L151 180Z"/>
  <path d="M154 155 L166 152 M152 164 L168 160 M152 173 L168 169" stroke="#c9d4e3"
    stroke-width="1" opacity=".7"/>
</g>
<g id="pearls" fill="#f5e6d2" stroke="#d4bea0" stroke-width=".7">${PEARLS}</g>
<g id="moon">
  <path d="M126 130 Q160 152 194 130" fill="none" stroke="#d9b35a" stroke-width="1"/>
  <circle cx="160" cy="141.2" r="1.6" fill="none" stroke="#d9b35a" stroke-width="1"/>
  <path fill="#f5d382" stroke="#c9a14a" stroke-width="1"
    d="M161 143 A9.5 9.5 0 1 0 167.5 159 A7.5 7.5 0 1 1 161 143Z"/>
  <circle cx="170" cy="147" r=".9" fill="#f5d382"/>
</g>
<g id="sailor" stroke-linejoin="round">
  <path fill="#718ab4" stroke="#526a93" stroke-width="1.3"
    d="M110 128 Q160 146 210 128 L206 162 Q186 164 160 150 Q134 164 114 162Z"/>
  <path d="M116 134 L113 157 Q134 158 160 145 Q186 158 207 157 L204 134" fill="none" stroke="#fff"
    stroke-width="1.6"/>
  <path fill="#d4574e" stroke="#a8433c" stroke-width="1"
    d="M160 146 L152 158 L157 159 L160 152 L163 159 L168 158Z"/>
  <circle cx="160" cy="147" r="3.4" fill="#d4574e" stroke="#a8433c" stroke-width="1"/>
</g>`;

// The drawings alone, for pages that show them outside the cat (the panel's wardrobe).
export function accessoryDefs() { return HEADWEAR_SVG + EYEWEAR_SVG + NECKWEAR_SVG; }

export function mountAccessories() {
    const defs = document.querySelector('#cat defs');
    if (!defs || document.getElementById('beret')) return;
    defs.insertAdjacentHTML('beforeend', accessoryDefs());
}
