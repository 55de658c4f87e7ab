// Item icons: the WebP encoder checked against an independent decoder (Debian's
// dwebp), the icon sizes, the choice of pictogram for names that mislead, and
// that every pictogram draws inside its icon.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { tmpdir } from 'node:os';
import { execFileSync } from 'node:child_process';
import { encodeWebpLossless, prefixOf, codeLengths } from '../../catalog/icons/webp-lossless.mjs';
import { iconSize, drawPictogram, tintOf } from '../../catalog/icons/render.mjs';
import { iconKind, KINDS } from '../../web/core/iconkinds.mjs';
import { PICTOGRAMS } from '../../catalog/icons/pictograms.mjs';

function decode(webp) {
  const dir = mkdtempSync(join(tmpdir(), 'kramo-webp-'));
  try {
    writeFileSync(join(dir, 'a.webp'), webp);
    execFileSync('dwebp', ['-quiet', '-pam', join(dir, 'a.webp'), '-o', join(dir, 'a.pam')]);
    const pam = readFileSync(join(dir, 'a.pam'));
    const head = pam.subarray(0, pam.indexOf('ENDHDR\n') + 7).toString();
    const [, w, h] = head.match(/WIDTH (\d+)\nHEIGHT (\d+)/);
    return { width: Number(w), height: Number(h), rgba: pam.subarray(head.length) };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

let seed = 7;
const random = () => (seed = (seed * 1103515245 + 12345) & 0x7fffffff) % 256;
const image = (w, h, f) => Uint8Array.from({ length: w * h * 4 }, (_, i) => f(i % 4, Math.floor(i / 4)));

test('lossless WebP decodes to exactly the pixels given', async (t) => {
  const cases = [
    ['one pixel', 1, 1, image(1, 1, (c) => [9, 200, 31, 77][c])],
    ['noise in every channel (all four codes full)', 37, 23, image(37, 23, () => random())],
    ['one colour, runs longer than the longest copy', 160, 160, image(160, 160, (c) => (c === 3 ? 255 : 40))],
    ['transparent, then opaque rows (copies from above)', 30, 20, image(30, 20, (c, p) => (p < 300 ? 0 : [p % 30, 90, 7, 255][c]))],
    ['two values per channel (one-bit codes)', 50, 40, image(50, 40, (c, p) => ((p * 7) % 5 < 2 ? 0 : 255))],
    ['a drawn, tinted pictogram', 107, 160, drawPictogram('armor', 107, 160).rgba(tintOf(8))],
  ];
  for (const [what, w, h, rgba] of cases) {
    await t.test(what, () => {
      const out = decode(encodeWebpLossless(w, h, rgba));
      assert.deepEqual([out.width, out.height], [w, h]);
      assert.ok(Buffer.from(rgba).equals(out.rgba));
    });
  }
});

test('length and distance prefixes invert the decoder formula', () => {
  for (let v = 1; v <= 5000; v++) {
    const { prefix, extraBits, extra } = prefixOf(v);
    const bits = prefix < 4 ? 0 : (prefix - 2) >> 1;
    const decoded = prefix < 4 ? prefix + 1 : ((2 + (prefix & 1)) << bits) + extra + 1;
    assert.equal(extraBits, bits);
    assert.equal(decoded, v, `value ${v}`);
  }
});

test('code lengths stay within the limit and form a complete code', () => {
  const fibonacci = [1, 1];
  while (fibonacci.length < 40) fibonacci.push(fibonacci.at(-1) + fibonacci.at(-2));
  for (const [counts, limit] of [[fibonacci, 15], [fibonacci.slice(0, 19), 7], [[5, 0, 0, 3, 1], 15]]) {
    const lengths = codeLengths(counts, limit);
    assert.ok(Math.max(...lengths) <= limit);
    assert.equal(lengths.reduce((s, l) => s + (l ? 2 ** -l : 0), 0), 1);
    lengths.forEach((l, s) => assert.equal(l > 0, counts[s] > 0));
  }
});

test('icons are 160 px on the longer side and follow the item proportions', () => {
  const cases = [[[1, 4], [40, 160]], [[4, 3], [160, 120]], [[2, 3], [107, 160]], [[2, 2], [160, 160]], [[0, 0], [160, 160]]];
  for (const [[width, height], size] of cases) assert.deepEqual(iconSize({ width, height }), size);
});

test('the pictogram follows the section first and the name where a section mixes kinds', () => {
  const cases = [
    [0, 'Pantera Claws', 'claw'], [0, 'Kris', 'sword'], [4, 'Bolt', 'arrows'], [4, 'Dark Stinger', 'crossbow'],
    [5, 'Book of Samut', 'book'], [12, 'Perishing Wing Box', 'box'], [12, 'Wings of Storm', 'wings'],
    [12, 'Seed Sphere (Fire)', 'seed'], [12, 'Ice dragon', 'pet'], [14, 'Ale', 'potion'], [13, '1st Lucky Armor Ticket', 'ticket'], [13, 'Bloodangel Helm of Sealed Fury', 'helm'],
    [13, 'Imp', 'pet'], [14, 'Jewel of Bless', 'jewel'], [15, 'Scroll of Poison', 'scroll'], [16, 'Evolution Stone', 'crystal'],
    [16, 'Pinocchio', 'muun'], [20, 'Bloodwork Frame', 'crystal'], [21, 'Something new', 'misc'],
  ];
  for (const [section, name, kind] of cases) assert.equal(iconKind({ section, name }), kind, name);
});

test('every pictogram draws visibly and inside its icon, tall or wide', () => {
  assert.deepEqual([...KINDS].sort(), Object.keys(PICTOGRAMS).sort());
  for (const kind of KINDS) {
    for (const [w, h] of [[160, 160], [40, 160], [160, 120]]) {
      const rgba = drawPictogram(kind, w, h).rgba([0.5, 0.5, 0.5]);
      let opaque = 0;
      let onEdge = 0;
      for (let p = 0; p < w * h; p++) {
        if (rgba[4 * p + 3] < 128) continue;
        opaque++;
        const [x, y] = [p % w, Math.floor(p / w)];
        if (x === 0 || y === 0 || x === w - 1 || y === h - 1) onEdge++;
      }
      assert.ok(opaque > 0.08 * Math.min(w, h) ** 2, `${kind} ${w}×${h} covers too little`);
      assert.equal(onEdge, 0, `${kind} ${w}×${h} touches the border`);
    }
  }
});
