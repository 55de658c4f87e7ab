// The two layouts of CashShopPackage.txt: 28 columns with "isGift", and the
// older 27 columns without it. Import detects the layout, the project records
// it, export writes it, the editing rules and the checks follow it.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import {
  FILES, MAKER_URL, PACKAGE_FIELDS_27, hasGiftColumn, packageColumns, profileText,
} from '../../web/core/layout.mjs';
import { decodeBytes, encodeText } from '../../web/core/encoding.mjs';
import { assertProject, clone, newProject } from '../../web/core/project.mjs';
import { cutLines, importShop } from '../../web/core/shopimport.mjs';
import { exportFiles, renderFile } from '../../web/core/shoprender.mjs';
import { convertPackageLayout } from '../../web/core/packagelayout.mjs';
import { createPackage, createProduct, updatePackage } from '../../web/core/offers.mjs';
import { duplicatePackage } from '../../web/core/copies.mjs';
import { getReferences } from '../../web/core/references.mjs';
import { validate } from '../../web/core/checks.mjs';
import { exampleShop, fixtureSet, packageC, packageS } from '../fixtures/shop/shop.mjs';

const crlf = (...rows) => rows.map((r) => `${r}\r\n`).join('');
/** Server package values of the example shop without "isGift". */
const packageS27 = (...args) => packageS(...args).filter((_, i) => i !== 7);
const line27 = (category = '30', main = '100') => `${packageS27(category, main).join('\t')}\t// Jewel of Bless`;
const line28 = (category = '30', main = '100') => `${packageS(category, main).join('\t')}\t// Jewel of Bless`;
const shop27 = () => ({ ...exampleShop(), 'CashShopPackage.txt': crlf(line27()) });

const COLUMNS_MESSAGE = (line, count, accepts) => `CashShopPackage.txt, line ${line}: ${count} columns; this profile accepts ${accepts}. Import stopped; no rows were dropped. This file requires a dedicated format adapter.`;
const MIXED_MESSAGE = (line, count, first, expected) => `CashShopPackage.txt, line ${line}: ${count} columns, but the first row (line ${first}) has ${expected}. Import stopped; no rows were dropped. One file must use one layout: 28 columns, or 27 without "isGift".`;

describe('layout of CashShopPackage.txt through import, render and import', () => {
  const row = (n) => Array.from({ length: n }, (_, i) => (i === 0 ? '30' : i === 2 ? '100' : '0')).join('\t');
  const two = (a, b) => ({ ...exampleShop(), 'CashShopPackage.txt': crlf('// head', a, b), 'IBSPackage.txt': crlf(packageC().join('@'), packageC('30', '101').join('@')) });
  const cases = [
    ['27 columns', two(line27(), line27('30', '101')), 27],
    ['28 columns', two(line28(), line28('30', '101')), 28],
    ['28, then 27', two(line28(), line27('30', '101')), MIXED_MESSAGE(3, 27, 2, 28)],
    ['27, then 28', two(line27(), line28('30', '101')), MIXED_MESSAGE(3, 28, 2, 27)],
    ['a short first row', two(row(26), line27('30', '101')), COLUMNS_MESSAGE(2, 26, '27 or 28')],
    ['a long first row', two(row(29), line28('30', '101')), COLUMNS_MESSAGE(2, 29, '27 or 28')],
    ['27, then a short row', two(line27(), row(26)), COLUMNS_MESSAGE(3, 26, 27)],
    ['28, then a long row', two(line28(), row(29)), COLUMNS_MESSAGE(3, 29, 28)],
  ];
  for (const [label, files, expected] of cases) {
    test(label, () => {
      if (typeof expected === 'string') {
        assert.throws(() => importShop(files), { message: expected });
        return;
      }
      const p = importShop(files);
      assert.equal(p.settings.packageColumns, expected);
      assert.deepEqual(p.packages.map((r) => r.s.length), [expected, expected]);
      assert.deepEqual(getReferences(p.packages[0]), [{ group: 1000, number: 1000 }]);
      // Unchanged: byte for byte. Rewritten in canonical form and read again: the same rows and layout.
      assert.deepEqual(exportFiles(p)['CashShopPackage.txt'], encodeText(files['CashShopPackage.txt']));
      const q = clone(p);
      q.docs = {};
      const again = importShop(exportFiles(q));
      assert.equal(again.settings.packageColumns, expected);
      assert.deepEqual(again.packages.map((r) => [r.s, r.c, r.comment]), p.packages.map((r) => [r.s, r.c, r.comment]));
    });
  }
});

describe('a real-shaped 27-column shop', () => {
  test('imports, checks clean and exports byte for byte', () => {
    const files = fixtureSet('server27');
    const p = importShop(files);
    assert.deepEqual([packageColumns(p), hasGiftColumn(p), profileText(p)], [27, false, 'MUDevs TXT 19/27 + IBS 17/27/7']);
    assert.deepEqual([p.products.length, p.packages.length, p.categories.length], [6, 6, 7]);
    assert.deepEqual(validate(p).map((i) => i.msg), ['Product unused by any package; preserved on export: Jewel of Chaos']);
    const out = exportFiles(p);
    for (const name of FILES) assert.deepEqual(out[name], files[name], name);
  });

  test('one edit changes exactly its own lines in the server and client files', () => {
    const files = fixtureSet('server27');
    const p = importShop(files);
    const pkg = p.packages.find((r) => r.c[3] === 'Seal of Wealth (30 days)');
    updatePackage(p, pkg, { price: 950, name: 'Seal of Wealth (month)' });
    for (const name of FILES) {
      const before = cutLines(decodeBytes(files[name]).text);
      const after = cutLines(renderFile(p, name));
      assert.equal(after.length, before.length, name);
      const changed = after.flatMap((l, i) => (l.join() === before[i].join() ? [] : [[i, l]]));
      const at = p.docs[name].lines.findIndex((l) => l.id === pkg.id);
      // The price changes where it stands; the operator's comment is not the
      // offer's name, so it stays, and so does the spacing.
      const expected = {
        'CashShopPackage.txt': [[at, [before[at]?.[0].replace('508\t900  0', '508\t950  0'), '\r\n']]],
        'IBSPackage.txt': [[at, [pkg.c.join('@'), '\r\n']]],
      }[name] ?? [];
      assert.deepEqual(changed, expected, name);
    }
    assert.equal(pkg.s.length, 27);
    assert.equal(pkg.s[5], '950');
  });
});

describe('editing rules in the 27-column layout', () => {
  const imported = () => importShop(shop27());

  test('gifting has no column: refused, and client field 9 stays as it is', () => {
    const p = imported();
    const pkg = p.packages[0];
    pkg.c[9] = '184';
    const before = clone(pkg);
    assert.throws(() => updatePackage(p, pkg, { gift: false }), /no "isGift" column \(27-column layout\)/);
    assert.deepEqual([pkg.s, pkg.c[9]], [before.s, '184']);
    updatePackage(p, pkg, { bonus: 3, order: 5 });
    assert.deepEqual([pkg.s[6], pkg.c[1], pkg.c[9], pkg.s.length], ['3', '5', '184', 27]);
  });

  test('create, bundle and duplicate write 27 columns; new rows render in 27 columns', () => {
    const p = imported();
    const a = createProduct(p, { code: 7182, name: 'Jewel of Soul' });
    const b = createProduct(p, { code: 7183, name: 'Jewel of Life' });
    const single = createPackage(p, 30, [a], { price: 40 });
    const bundle = createPackage(p, 30, [a, b], { name: 'Pair', price: 70 });
    const copy = duplicatePackage(p, bundle);
    for (const pkg of [single, bundle, copy]) {
      assert.equal(pkg.s.length, 27);
      assert.equal(pkg.c[9], '185');
      assert.deepEqual(pkg.s.slice(0, 7), [pkg.s[0], pkg.s[1], pkg.s[1], '1', '508', pkg.s[5], '0']);
    }
    assert.deepEqual(bundle.s.slice(7), ['1001', '1002', ...Array(8).fill('0'), '1001', '1002', ...Array(8).fill('0')]);
    assert.deepEqual(getReferences(copy), [{ group: 1003, number: 1003 }, { group: 1004, number: 1004 }]);
    assert.deepEqual(validate(assertProject(p)).filter((i) => i.level === 'error'), []);
    const again = importShop(exportFiles(p));
    assert.equal(again.settings.packageColumns, 27);
    assert.deepEqual(again.packages.map((r) => r.s), p.packages.map((r) => r.s));
  });

  test('a generated package file names the 27 columns in its header', () => {
    const p = newProject();
    convertPackageLayout(p, 27);
    assert.equal(renderFile(p, 'CashShopPackage.txt'), `// Moravent Kramo Studio | ${MAKER_URL}\r\n//${PACKAGE_FIELDS_27.join('\t')}\r\nend\r\n`);
    assert.equal(PACKAGE_FIELDS_27.length, 27);
    assert.equal(PACKAGE_FIELDS_27[7], 'PBase1');
  });

  test('range errors name the columns of the project\'s layout', () => {
    const p = imported();
    p.packages[0].s[7] = 'x'; // PBase1 here; it would be "isGift" in 28 columns
    p.packages[0].s[26] = '-1';
    const ranges = validate(p).filter((i) => i.field);
    assert.deepEqual(ranges.map((i) => i.msg), ['PBase1: x is not an integer in the range 0–2147483647.', 'PMain10: -1 is not an integer in the range 0–2147483647.']);
  });
});

describe('converting between 27 and 28 columns', () => {
  test('27 → 28 puts "isGift" back from client field 9; 28 → 27 drops it; each rewrites only the package rows', () => {
    const p = importShop({ ...shop27(), 'IBSPackage.txt': crlf(packageC().join('@').replace('@182@185@', '@182@184@')) });
    const before = clone(p);
    assert.equal(convertPackageLayout(p, 28), 1);
    assert.deepEqual([packageColumns(p), p.packages[0].s], [28, [...packageS().slice(0, 7), '1', ...packageS().slice(8)]]);
    assert.equal(assertProject(p), p);
    for (const name of FILES) {
      if (name !== 'CashShopPackage.txt') assert.equal(renderFile(p, name), renderFile(before, name), name);
    }
    assert.equal(renderFile(p, 'CashShopPackage.txt'), crlf(`${p.packages[0].s.join('\t')}\t// Jewel of Bless`));
    assert.equal(convertPackageLayout(p, 28), 0, 'already in that layout');
    updatePackage(p, p.packages[0], { gift: false });
    assert.equal(convertPackageLayout(p, 27), 1);
    assert.deepEqual(p.packages[0].s, before.packages[0].s);
    assert.equal(renderFile(p, 'CashShopPackage.txt'), renderFile(before, 'CashShopPackage.txt'), 'back to the imported line');
  });

  test('28 → 27 is refused while an offer allows gifting', () => {
    const p = importShop(exampleShop());
    updatePackage(p, p.packages[0], { gift: true });
    assert.throws(() => convertPackageLayout(p, 27), {
      message: '1 offer allows gifting, for example “Jewel of Bless” (30:100). The 27-column package file has no "isGift" column: clear "Allow gifting" on these offers first, then convert.',
    });
    assert.throws(() => convertPackageLayout(p, 26), { message: 'A package file has 27 or 28 columns.' });
  });
});

describe('the recorded layout in the project document', () => {
  const withPackage = (columns, count) => {
    const p = newProject();
    if (columns !== undefined) p.settings.packageColumns = columns;
    p.packages.push({ id: 'k', s: Array(count).fill('0'), c: Array(27).fill('0'), comment: '' });
    return p;
  };
  const cases = [
    ['no setting: 28 values', undefined, 28, true],
    ['no setting: 27 values', undefined, 27, false],
    ['27: 27 values', 27, 27, true],
    ['27: 28 values', 27, 28, false],
    ['28: 28 values', 28, 28, true],
    ['an unknown layout', 29, 29, false],
    ['a layout stored as text', '27', 27, false],
  ];
  for (const [label, columns, count, ok] of cases) {
    test(label, () => {
      const p = withPackage(columns, count);
      if (ok) assert.equal(assertProject(p), p);
      else assert.throws(() => assertProject(p), { message: 'Invalid row structure in project.' });
    });
  }

  test('a new project lacks the setting and means 28; an import records what it read', () => {
    assert.equal('packageColumns' in newProject().settings, false);
    assert.deepEqual([packageColumns(newProject()), profileText(newProject())], [28, 'MUDevs TXT 19/28 + IBS 17/27/7']);
    assert.equal(importShop(exampleShop()).settings.packageColumns, 28);
  });
});
