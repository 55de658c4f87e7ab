// Seeded mutation of small, valid shops, tried as a hostile user would: bytes
// inserted, dropped and changed, lines repeated, swapped and moved behind
// "end", byte-order marks stacked, columns removed, files re-encoded. Every
// result must either import and export byte for byte (and pass through the
// checks without breaking them), or be refused with an Error that names a
// file. The seed is fixed, so a failure repeats; fast-check shrinks it to a
// small case.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { FILES } from '../../web/core/layout.mjs';
import { encodeText } from '../../web/core/encoding.mjs';
import { assertProject } from '../../web/core/project.mjs';
import { importShop } from '../../web/core/shopimport.mjs';
import { exportFiles } from '../../web/core/shoprender.mjs';
import { validate } from '../../web/core/checks.mjs';
import { exampleShop, fixtureSet, fixtureShop } from '../fixtures/shop/shop.mjs';

const bytesOf = (files) => Object.fromEntries(FILES.map((name) => {
  const value = files[name];
  return [name, typeof value === 'string' ? encodeText(value) : value];
}));
const SHOPS = [bytesOf(exampleShop()), fixtureShop(), fixtureSet('server27')];

// Bytes a hostile edit likes: separators, line ends, comment and end-marker
// letters, the NUL byte, byte-order mark pieces and bytes that are not UTF-8.
const BYTES = [0x00, 0x09, 0x0a, 0x0d, 0x20, 0x40, 0x2f, 0x23, 0x3b, 0x7c, 0x30, 0x31, 0x39, 0x45, 0x65, 0x6e, 0x64, 0xef, 0xbb, 0xbf, 0xff, 0xfe, 0xc3, 0xa9, 0x80];
const MARK = [0xef, 0xbb, 0xbf];

const CR = 0x0d;
const LF = 0x0a;

/** Byte offsets where lines start (after CR LF, LF or a lone CR). */
function lineStarts(bytes) {
  const starts = [0];
  for (let i = 0; i < bytes.length; i += 1) {
    if (bytes[i] === LF || (bytes[i] === CR && bytes[i + 1] !== LF)) starts.push(i + 1);
  }
  return starts;
}

/** The lines of a byte array, each with its terminator. */
function linesOf(bytes) {
  const starts = lineStarts(bytes);
  return starts.map((at, i) => bytes.slice(at, starts[i + 1] ?? bytes.length)).filter((l) => l.length > 0);
}

const join = (parts) => Uint8Array.from(parts.flatMap((p) => [...p]));
const pick = (list, fraction) => Math.min(list.length - 1, Math.floor(fraction * list.length));

/** One mutation of one file's bytes; `f`, `g` are fractions in [0, 1) and `b` a byte index. */
const MUTATIONS = {
  insertByte: (bytes, f, g, b) => { const at = pick([...bytes, 0], f); return join([bytes.slice(0, at), [BYTES[b]], bytes.slice(at)]); },
  changeByte: (bytes, f, g, b) => { if (!bytes.length) return bytes; const out = bytes.slice(); out[pick(bytes, f)] = BYTES[b]; return out; },
  dropBytes: (bytes, f, g) => { const at = pick([...bytes, 0], f); return join([bytes.slice(0, at), bytes.slice(at + 1 + Math.floor(g * 4))]); },
  repeatLine: (bytes, f) => { const lines = linesOf(bytes); if (!lines.length) return bytes; const i = pick(lines, f); lines.splice(i, 0, lines[i]); return join(lines); },
  swapLines: (bytes, f, g) => { const lines = linesOf(bytes); if (lines.length < 2) return bytes; const [i, j] = [pick(lines, f), pick(lines, g)]; [lines[i], lines[j]] = [lines[j], lines[i]]; return join(lines); },
  endBefore: (bytes, f, g) => { const lines = linesOf(bytes); lines.splice(pick([...lines, 0], f), 0, encodeText(['end\r\n', 'END\n', ' End ', 'end'][Math.floor(g * 4)])); return join(lines); },
  dropLine: (bytes, f) => { const lines = linesOf(bytes); if (!lines.length) return bytes; lines.splice(pick(lines, f), 1); return join(lines); },
  dropColumn: (bytes, f, g) => {
    const lines = linesOf(bytes);
    if (!lines.length) return bytes;
    const i = pick(lines, f);
    const text = String.fromCharCode(...lines[i]);
    const seps = [...text.matchAll(/[\t@ ]+/g)];
    if (!seps.length) return bytes;
    const m = seps[pick(seps, g)];
    const next = text.slice(m.index + m[0].length).search(/[\t@ \r\n]|$/);
    lines[i] = Uint8Array.from(text.slice(0, m.index) + text.slice(m.index + m[0].length + next), (ch) => ch.charCodeAt(0));
    return join(lines);
  },
  stackMarks: (bytes, f) => join([...Array(1 + Math.floor(f * 3)).fill(MARK), bytes]),
  toUtf16: (bytes) => join([[0xff, 0xfe], [...bytes].flatMap((b) => [b, 0])]),
  truncate: (bytes, f) => bytes.slice(0, pick([...bytes, 0], f)),
  lastLineEnd: (bytes, f) => (bytes.length && (bytes.at(-1) === LF || bytes.at(-1) === CR) ? bytes.slice(0, -1) : join([bytes, f < 0.5 ? [LF] : [CR, LF]])),
};

const mutation = fc.record({
  file: fc.nat({ max: FILES.length - 1 }),
  kind: fc.constantFrom(...Object.keys(MUTATIONS)),
  f: fc.double({ min: 0, max: 1, maxExcluded: true, noNaN: true }),
  g: fc.double({ min: 0, max: 1, maxExcluded: true, noNaN: true }),
  b: fc.nat({ max: BYTES.length - 1 }),
});

const mutatedShop = fc.record({
  shop: fc.nat({ max: SHOPS.length - 1 }),
  steps: fc.array(mutation, { minLength: 1, maxLength: 4 }),
}).map(({ shop, steps }) => {
  const files = { ...SHOPS[shop] };
  for (const { file, kind, f, g, b } of steps) files[FILES[file]] = MUTATIONS[kind](files[FILES[file]], f, g, b);
  return files;
});

const namesAFile = (message) => FILES.some((name) => message.includes(name.replace('.txt', '')));

test('every mutated shop round-trips byte for byte or is refused naming a file', () => {
  let accepted = 0;
  let refused = 0;
  fc.assert(fc.property(mutatedShop, (files) => {
    let p;
    try {
      p = importShop(files);
    } catch (error) {
      refused += 1;
      assert.equal(error.constructor, Error, `a refusal is the import's own Error: ${error}`);
      assert.ok(namesAFile(error.message), `the refusal names a file: ${error.message}`);
      assert.ok(error.faults.length > 0 && error.faults.every((f) => FILES.includes(f.file)), 'every fault names its file');
      return;
    }
    accepted += 1;
    assert.equal(assertProject(p), p);
    const out = exportFiles(p);
    for (const name of FILES) assert.deepEqual(out[name], files[name], name);
    const broken = validate(p).filter((i) => i.msg.startsWith('The checks could not finish'));
    assert.deepEqual(broken, []);
  }), { seed: 20240613, numRuns: 3000 });
  // The mutations must reach both sides, or the test proves little.
  assert.ok(accepted > 300 && refused > 300, `accepted ${accepted}, refused ${refused}`);
});
