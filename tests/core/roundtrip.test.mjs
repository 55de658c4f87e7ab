import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import fc from 'fast-check';
import { FILES, SHAPES, isServerFile } from '../../web/core/layout.mjs';
import { encodeText } from '../../web/core/encoding.mjs';
import { clone } from '../../web/core/project.mjs';
import { cutLines, importShop } from '../../web/core/shopimport.mjs';
import { exportFiles, renderFile } from '../../web/core/shoprender.mjs';
import { validate } from '../../web/core/checks.mjs';
import { exampleShop, packageS, productC, productS } from '../fixtures/shop/shop.mjs';

// Random but valid five-file sets: mixed line ends, a missing final terminator,
// byte-order marks, UTF-16, windows-1252, comment and blank lines, end markers
// in any letter case, tab- and space-aligned server columns, trailing comments.

const CODE_PAGE_CHARS = ['a', 'Z', '0', '9', ' ', '\t', '/', '#', ';', '|', '.', 'é', '€', '–', 'ß', 'ÿ'];
const WIDE_CHARS = [...CODE_PAGE_CHARS, 'Ł', 'Ж', '中', '😀'];
const ENCODINGS = [['utf-8', false], ['utf-8', true], ['utf-16le', true], ['utf-16be', true], ['windows-1252', false]];

const blanks = fc.stringMatching(/^[ \t]{0,3}$/);
const gaps = fc.stringMatching(/^[ \t]{1,3}$/);
const zeros = fc.constantFrom('', '0', '00');
const digitText = (max) => fc.tuple(zeros, fc.integer({ min: 0, max })).map(([z, n]) => z + n);
const keyText = (n) => fc.tuple(zeros, fc.constant(String(n))).map(([z, s]) => z + s);
const clientId = (n) => fc.tuple(fc.constantFrom('', ' ', '  '), keyText(n), fc.constantFrom('', ' ')).map((p) => p.join(''));
const textOf = (chars) => fc.string({ unit: fc.constantFrom(...chars), maxLength: 8 });
const endMarker = fc.tuple(blanks, fc.array(fc.boolean(), { minLength: 3, maxLength: 3 }), blanks)
  .map(([a, caps, b]) => a + [...'end'].map((ch, i) => (caps[i] ? ch.toUpperCase() : ch)).join('') + b);
const noiseLine = (chars) => fc.oneof(
  blanks,
  fc.tuple(blanks, fc.constantFrom('//', ';', '#'), textOf(chars)).map((p) => p.join('')),
);

/** One server line: values separated by runs of blanks, optionally a trailing comment. */
const serverLine = (values, chars) => fc.tuple(
  blanks, fc.array(gaps, { minLength: values.length - 1, maxLength: values.length - 1 }), blanks,
  fc.option(fc.tuple(fc.constantFrom('//', '// ', '//\t'), textOf(chars)).map((p) => p.join(''))),
).map(([lead, seps, tail, comment]) => lead + values.map((v, i) => (i ? seps[i - 1] : '') + v).join('') + tail + (comment ?? ''));

/** Values of one row of `name` with its key columns set. */
function rowValues(name, keys, chars) {
  const count = SHAPES[name];
  const server = isServerFile(name);
  return fc.tuple(...Array.from({ length: count }, (_, col) => {
    if (col in keys) return server ? keyText(keys[col]) : (col === 0 ? clientId(keys[col]) : keyText(keys[col]));
    return server ? digitText(99999) : textOf(chars);
  }));
}

const categoryValues = (id, chars) => fc.tuple(
  clientId(id), textOf(chars), textOf(chars), textOf(chars),
  digitText(65535), digitText(9), fc.constantFrom('0', '1', ' 1', '01', 'x'),
);

/** Whole file text from row line texts: noise in between, end markers after, random terminators. */
const fileText = (rowLines, chars) => fc.tuple(
  fc.array(fc.array(noiseLine(chars), { maxLength: 2 }), { minLength: rowLines.length + 1, maxLength: rowLines.length + 1 }),
  fc.array(endMarker, { maxLength: 2 }),
  fc.array(fc.constantFrom('\r\n', '\n', '\r'), { minLength: 64, maxLength: 64 }),
  fc.constantFrom('\r\n', '\n', '\r', ''),
).map(([noise, ends, eols, lastEol]) => {
  const lines = [...rowLines.flatMap((row, i) => [...noise[i], row]), ...ends, ...noise[rowLines.length]];
  return lines.map((l, i) => l + (i === lines.length - 1 ? lastEol : eols[i % eols.length])).join('');
});

/** Encoding of a file, then its text built from row lines made with characters that encoding holds. */
const encodedFile = (makeRows) => fc.constantFrom(...ENCODINGS).chain(([encoding, bom]) => {
  const chars = encoding === 'windows-1252' ? CODE_PAGE_CHARS : WIDE_CHARS;
  return makeRows(chars).chain((rows) => fileText(rows, chars)).map((text) => encodeText(text, encoding, bom));
});

const pairKeys = (a, b) => fc.uniqueArray(fc.tuple(fc.integer({ min: 0, max: a }), fc.integer({ min: 1, max: b })), { selector: ([x, y]) => `${x}:${y}`, maxLength: 5 });

/** Rows of the paired files, the client file listing them in its own order. */
function pairedFiles(serverName, clientName, keys, serverCols, clientCols) {
  return fc.tuple(keys, fc.infiniteStream(fc.double({ noNaN: true }))).chain(([list, order]) => {
    const shuffled = list.map((k) => [k, order.next().value]).sort((x, y) => x[1] - y[1]).map(([k]) => k);
    const rowsOf = (name, cols, ks) => (chars) => fc.tuple(...ks.map(([a, b]) => rowValues(name, { [cols[0]]: a, [cols[1]]: b }, chars)
      .chain((values) => (isServerFile(name) ? serverLine(values, chars) : fc.constant(values.join('@'))))));
    return fc.record({
      [serverName]: encodedFile(rowsOf(serverName, serverCols, list)),
      [clientName]: encodedFile(rowsOf(clientName, clientCols, shuffled)),
      count: fc.constant(list.length),
    });
  });
}

const shopArbitrary = fc.tuple(
  pairedFiles('CashShopProduct.txt', 'IBSProduct.txt', pairKeys(3000, 3000), [0, 1], [0, 6]),
  pairedFiles('CashShopPackage.txt', 'IBSPackage.txt', pairKeys(40, 3000), [0, 2], [0, 2]),
  fc.uniqueArray(fc.integer({ min: 0, max: 40 }), { maxLength: 6 }).chain((ids) => fc.record({
    'IBSCategory.txt': encodedFile((chars) => fc.tuple(...ids.map((id) => categoryValues(id, chars).map((v) => v.join('@'))))),
    count: fc.constant(ids.length),
  })),
).map(([products, packages, categories]) => ({
  files: Object.fromEntries(FILES.map((name) => [name, (products[name] ?? packages[name] ?? categories[name])])),
  counts: [products.count, packages.count, categories.count],
}));

const runs = { numRuns: 200 };

describe('round trip of unchanged imports', () => {
  test('every random valid shop exports byte for byte as imported', () => {
    fc.assert(fc.property(shopArbitrary, ({ files, counts }) => {
      const p = importShop(files);
      assert.deepEqual([p.products.length, p.packages.length, p.categories.length], counts);
      const out = exportFiles(p);
      for (const name of FILES) assert.deepEqual(out[name], files[name], name);
    }), runs);
  });

  test('a changed price rewrites exactly the product\'s two lines, in place', () => {
    const withProduct = shopArbitrary.filter(({ counts }) => counts[0] > 0)
      .chain((shop) => fc.record({ shop: fc.constant(shop), pick: fc.nat({ max: shop.counts[0] - 1 }) }));
    fc.assert(fc.property(withProduct, ({ shop, pick }) => {
      const p = importShop(shop.files);
      const q = clone(p);
      const row = q.products[pick];
      row.s[2] = `${row.s[2]}1`;
      row.c[5] = `${row.c[5]}1`;
      for (const name of FILES) {
        const before = cutLines(renderFile(p, name));
        const after = cutLines(renderFile(q, name));
        assert.equal(after.length, before.length, name);
        const changed = after.flatMap((line, i) => (line.join() === before[i].join() ? [] : [i]));
        const at = p.docs[name].lines.findIndex((l) => l.id === row.id);
        assert.deepEqual(changed, name.includes('Product') ? [at] : [], name);
        if (changed.length) {
          // The price is the third value of the server line: only its characters change.
          const [raw, eol] = before[at];
          const third = [...raw.matchAll(/[^ \t]+/g)][2];
          const text = name.startsWith('Cash')
            ? `${raw.slice(0, third.index)}${row.s[2]}${raw.slice(third.index + third[0].length)}`
            : row.c.join('@');
          assert.deepEqual(after[at], [text, eol], name);
        }
      }
    }), runs);
  });
});

describe('odd but accepted inputs export byte for byte', () => {
  const crlf = (...rows) => rows.map((r) => `${r}\r\n`).join('');
  const bytes = (...parts) => Uint8Array.from(parts.flatMap((x) => [...(typeof x === 'string' ? encodeText(x) : x)]));
  const MARK = [0xef, 0xbb, 0xbf];
  const cases = [
    ['a UTF-8 mark before windows-1252 text', 'IBSProduct.txt',
      bytes(MARK, encodeText(crlf(productC('1000', '1000', 'Épée').join('@')), 'windows-1252'))],
    ['two UTF-8 marks', 'IBSProduct.txt', bytes(MARK, MARK, crlf(productC().join('@')))],
    ['three UTF-8 marks before a comment', 'CashShopProduct.txt', bytes(MARK, MARK, MARK, crlf('// head', productS().join('\t')))],
    ['a row after "end"', 'CashShopPackage.txt', `end\r\n${packageS().join('\t')}\t// Jewel of Bless\r\n`],
    ['rows between and after several end markers', 'CashShopProduct.txt',
      crlf('// head', 'end', '', `  ${productS().join('  ')}  // Jewel`, 'END')],
  ];
  for (const [label, name, input] of cases) {
    test(label, () => {
      const files = { ...exampleShop(), [name]: typeof input === 'string' ? encodeText(input) : input };
      const p = importShop(files);
      assert.deepEqual(exportFiles(p)[name], files[name]);
    });
  }

  test('a new row goes in front of the first "end"; a row after it stays after it', () => {
    const files = { ...exampleShop(), 'IBSProduct.txt': crlf('end', productC().join('@')) };
    const p = importShop(files);
    p.products.push({ id: 'new', s: productS('2000'), c: productC('2000'), comment: '' });
    assert.equal(renderFile(p, 'IBSProduct.txt'), crlf(productC('2000').join('@'), 'end', productC().join('@')));
  });

  test('the checks warn of each row after "end", which the game does not read', () => {
    const files = { ...exampleShop(), 'IBSProduct.txt': crlf('end', productC().join('@')), 'CashShopPackage.txt': crlf('// x', 'End', '', `${packageS().join(' ')}`) };
    const p = importShop(files);
    const warnings = validate(p).filter((i) => /after the end marker/.test(i.msg));
    const after = 'this row stands after the end marker, where the game stops reading. It is kept there on export; delete it, or move its text in front of “end” in your file and import again, if the game should read it.';
    assert.deepEqual(warnings.map((i) => [i.level, i.msg, i.entity]), [
      ['warning', `CashShopPackage.txt, line 4: ${after}`, p.packages[0].id],
      ['warning', `IBSProduct.txt, line 2: ${after}`, p.products[0].id],
    ]);
    p.products = [];
    assert.equal(validate(p).filter((i) => /after the end marker/.test(i.msg)).length, 1, 'a deleted row is no longer reported');
  });

  test('an encoding override writes the marks of the new encoding, none for a code page', () => {
    const files = { ...exampleShop(), 'IBSProduct.txt': bytes(MARK, MARK, crlf(productC().join('@'))) };
    const p = importShop(files);
    const text = crlf(productC().join('@'));
    p.settings.encodingOverride = 'utf-16le';
    assert.deepEqual(exportFiles(p)['IBSProduct.txt'], bytes([0xff, 0xfe, 0xff, 0xfe], encodeText(text, 'utf-16le')));
    p.settings.encodingOverride = 'windows-1250';
    assert.deepEqual(exportFiles(p)['IBSProduct.txt'], encodeText(text, 'windows-1250'));
  });
});
