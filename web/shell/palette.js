// The panel's colours that the page computes: the hex colour rule for the
// view model's colour texts and the heat map's shade colours. The named
// palette colours themselves are CSS variables (style.css), light and dark.

// "#rrggbb" (any "#" at either end dropped, the lowest 24 bits of a signed
// 64-bit hexadecimal number) as a CSS colour; an absent or unreadable text
// gives the palette's fallback tint.
export function hexColor(text) {
  if (typeof text !== "string") return "var(--fallback-tint)";
  const digits = text.replace(/^#+|#+$/g, "");
  if (!/^[+-]?[0-9a-fA-F]+$/.test(digits)) return "var(--fallback-tint)";
  let v;
  try {
    v = BigInt(digits.startsWith("-") ? "-0x" + digits.slice(1) : "0x" + digits.replace(/^\+/, ""));
  } catch {
    return "var(--fallback-tint)";
  }
  if (v > 2n ** 63n - 1n || v < -(2n ** 63n)) return "var(--fallback-tint)";
  const rgb = Number(BigInt.asUintN(64, v) & 0xffffffn);
  return `rgb(${(rgb >> 16) & 255} ${(rgb >> 8) & 255} ${rgb & 255})`;
}

// The six heat colours, the same in light and dark.
const HEAT = [
  [0.04, 0.52, 1.0], [0.232, 0.54, 0.808], [0.424, 0.56, 0.616],
  [0.616, 0.58, 0.424], [0.808, 0.6, 0.232], [1.0, 0.62, 0.04],
];
const FILL = { light: [0xe5 / 255, 0xe5 / 255, 0xea / 255], dark: [0x2c / 255, 0x2c / 255, 0x2e / 255] };

const toLinear = (c) => (c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
const toSrgb = (c) => (c <= 0.0031308 ? c * 12.92 : 1.055 * c ** (1 / 2.4) - 0.055);

// Stops of the seven-colour palette (the empty colour, then the heat colours):
// 0, 0.4, 0.52, 0.64, 0.76, 0.88, 1.
const STOPS = [0, ...Array.from({ length: 6 }, (_, i) => 0.4 + i * (0.6 / 5))];

// The colour of a heat-map cell of `shade` (0 to 100): the empty colour
// fading into the first heat colour over the lowest 40 %, the heat colours
// spread over the rest, mixed in linear light.
export function shadeColor(shade, dark) {
  const palette = [dark ? FILL.dark : FILL.light, ...HEAT].map((c) => c.map(toLinear));
  const t = Math.min(1, Math.max(0, Number.isFinite(shade) ? shade / 100 : 0));
  let k = 0;
  STOPS.forEach((stop, i) => {
    if (stop <= t) k = i;
  });
  k = Math.min(k, palette.length - 2);
  const f = Math.fround((t - STOPS[k]) / Math.max(STOPS[k + 1] - STOPS[k], 0.0001));
  const mix = palette[k].map((c, i) => toSrgb(c + (palette[k + 1][i] - c) * f));
  return `rgb(${mix.map((c) => Math.round(Math.min(1, Math.max(0, c)) * 255)).join(" ")})`;
}
