import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { CURRENCIES, FILES } from '../../web/core/layout.mjs';
import { encodeText } from '../../web/core/encoding.mjs';
import { cutLines, importShop, parseDocument } from '../../web/core/shopimport.mjs';
import {
  CATEGORY_LINES, exampleShop, fixtureShop, packageC, packageS, productC, productS,
} from '../fixtures/shop/shop.mjs';

const crlf = (...rows) => rows.map((r) => `${r}\r\n`).join('');
const shopWith = (changes) => ({ ...exampleShop(), ...changes });
const tabs = (p) => p.currencies.map(({ key, name, root, server, client, kind, label, unmapped }) => ({ key, name, root, server, client, kind, label, unmapped }));

describe('importShop on the fixture shop', () => {
  const p = importShop(fixtureShop(), { name: 'Fixture' });

  test('reads every row and pairs server and client lines into one row each', () => {
    assert.equal(p.name, 'Fixture');
    assert.equal(p.imported, true);
    assert.deepEqual(p.products.map((r) => `${r.s[0]}:${r.s[1]} ${r.c[1]} / ${r.comment}`), [
      '1000:1000 Jewel of Bless / Jewel of Bless',
      '1001:1000 Jewel of Soul / Jewel of Soul',
      '1002:1000 Seal of Wealth / Seal of Wealth 7 days',
      '1002:1001 Seal of Wealth / Seal of Wealth 30 days',
      '1003:1000 Pet Panda – édition / ',
    ]);
    assert.deepEqual(p.packages.map((r) => `${r.s[0]}:${r.s[2]} ${r.c[3]}`), [
      '31:100 Jewel of Bless', '31:101 Jewel of Soul', '31:104 Jewel bundle',
      '32:102 Seal of Wealth (7 days)', '32:103 Seal of Wealth (30 days)', '33:105 Pet Panda – édition',
    ]);
    assert.equal(p.categories.length, 6);
    for (const [list, server, client] of [['products', 'CashShopProduct.txt', 'IBSProduct.txt'], ['packages', 'CashShopPackage.txt', 'IBSPackage.txt']]) {
      const ids = (file) => p.docs[file].lines.filter((l) => l.id).map((l) => l.id);
      assert.deepEqual(ids(server), p[list].map((r) => r.id));
      assert.deepEqual(new Set(ids(client)), new Set(ids(server)));
    }
    const ids = [...p.products, ...p.packages, ...p.categories].map((r) => r.id);
    assert.equal(new Set(ids).size, ids.length);
  });

  test('keeps each file\'s encoding, mark and newline', () => {
    assert.deepEqual(FILES.map((f) => [p.docs[f].encoding, p.docs[f].bom, p.docs[f].newline]), [
      ['utf-8', false, '\r\n'], ['utf-8', true, '\r\n'], ['windows-1252', false, '\r\n'],
      ['utf-16le', true, '\r\n'], ['utf-8', false, '\n'],
    ]);
  });

  test('learns the three tabs from their first packages', () => {
    assert.deepEqual(p.currencies.map((t) => [t.key, t.name, t.root, t.server, t.client, t.kind, t.label]), [
      ['root10', 'WCoin C', 10, 508, 508, 2, 'W Coin (C)'],
      ['root15', 'WCoin C2', 15, 509, 509, 3, 'W Coin (P)'],
      ['root20', 'Goblin Points', 20, 0, 0, 5, 'Goblin Point'],
    ]);
  });

  test('takes a Map as well as an object', () => {
    assert.equal(importShop(new Map(Object.entries(fixtureShop()))).products.length, 5);
  });
});

describe('cutting lines', () => {
  const cases = [
    ['', [], '\n'],
    ['#a', [['#a', '']], '\n'],
    ['#a\n', [['#a', '\n']], '\n'],
    ['#a\r\n#b\n#c\r#d', [['#a', '\r\n'], ['#b', '\n'], ['#c', '\r'], ['#d', '']], '\r\n'],
    ['#a\r\r\n\n', [['#a', '\r'], ['', '\r\n'], ['', '\n']], '\r\n'],
    ['\r\r', [['', '\r'], ['', '\r']], '\n'],
  ];
  for (const [text, lines, newline] of cases) {
    test(JSON.stringify(text), () => {
      assert.deepEqual(cutLines(text), lines);
      const doc = parseDocument(text, 'IBSCategory.txt');
      assert.deepEqual(doc.lines, lines.map(([raw, eol]) => ({ raw, eol })));
      assert.equal(doc.newline, newline);
    });
  }
});

describe('line syntax', () => {
  test('rows, comments, blank lines and end markers in a server file', () => {
    const text = [
      `//ID\tNumber\tValue`, '   ', '; note', '# note', ` ${productS().join(' \t ')}   //  Sword // x `,
      ' end ', `${productS('1001').join('  ')}`, 'END',
    ].join('\n');
    const doc = parseDocument(text, 'CashShopProduct.txt');
    assert.deepEqual(doc.lines.map((l) => l.id === undefined), [true, true, true, true, false, true, false, true]);
    assert.deepEqual(doc.records.map((r, i) => [doc.values[i][0], r.comment]), [['1000', 'Sword // x'], ['1001', '']]);
    const row = doc.lines[4];
    assert.deepEqual([row.eol, row.fields, row.comment], ['\n', productS(), 'Sword // x']);
    assert.notEqual(row.fields, doc.values[0], 'fields are a separate copy');
    assert.deepEqual(doc.lines[7], { raw: 'END', eol: '' });
  });

  test('client values keep their blanks and "//"; only column 0 is tested', () => {
    const values = productC(' 12 ', '5', ' Sword // of light ');
    values[5] = 'x';
    const doc = parseDocument(values.join('@'), 'IBSProduct.txt');
    assert.deepEqual(doc.values[0], values);
    assert.equal(doc.lines[0].comment, '');
  });

  test('keys by numeric reading: "0012" and " 12" pair with 12', () => {
    const p = importShop(shopWith({
      'CashShopProduct.txt': crlf(productS('0012', '1000').join('\t')),
      'IBSProduct.txt': crlf(productC(' 12', '01000').join('@')),
      'CashShopPackage.txt': new Uint8Array(0),
      'IBSPackage.txt': new Uint8Array(0),
    }));
    assert.deepEqual([p.products[0].s[0], p.products[0].c[0]], ['0012', ' 12']);
  });

  test('product rows follow the server file; the client file keeps its own order', () => {
    const p = importShop(shopWith({
      'CashShopProduct.txt': crlf(productS('1', '1').join('\t'), productS('2', '1').join('\t')),
      'IBSProduct.txt': crlf(productC('2', '1').join('@'), productC('1', '1').join('@')),
      'CashShopPackage.txt': new Uint8Array(0),
      'IBSPackage.txt': new Uint8Array(0),
    }));
    assert.deepEqual(p.products.map((r) => r.c[0]), ['1', '2']);
    assert.deepEqual(p.docs['IBSProduct.txt'].lines.map((l) => l.fields[0]), ['2', '1']);
    assert.deepEqual(p.docs['IBSProduct.txt'].lines.map((l) => l.id), [p.products[1].id, p.products[0].id]);
  });

  test('five empty files import to a shop without rows and tabs', () => {
    const p = importShop(Object.fromEntries(FILES.map((f) => [f, new Uint8Array(0)])));
    assert.deepEqual([p.products, p.packages, p.categories, p.currencies], [[], [], [], []]);
    assert.deepEqual(p.docs['IBSCategory.txt'], { encoding: 'utf-8', bom: false, lines: [], newline: '\n' });
  });
});

describe('import failures, in the order their tests run', () => {
  const S = productS().join('\t');
  const cols = (file, line, count, expected) => `${file}, line ${line}: ${count} columns; this profile accepts ${expected}. Import stopped; no rows were dropped. This file requires a dedicated format adapter.`;
  const withoutFile = (file) => { const m = exampleShop(); delete m[file]; return m; };
  const cases = [
    ['a missing file', withoutFile('IBSPackage.txt'), 'Missing IBSPackage.txt. Import all five files together.'],
    ['an empty text counts as missing', shopWith({ 'CashShopPackage.txt': '' }), 'Missing CashShopPackage.txt. Import all five files together.'],
    ['a binary file', shopWith({ 'IBSProduct.txt': Uint8Array.of(0x31, 0x00, 0x32, 0x00) }), 'IBSProduct.txt: Binary or encrypted file: import decrypted TXT files, not BMD/MPR.'],
    ['broken UTF-16', shopWith({ 'IBSPackage.txt': Uint8Array.of(0xff, 0xfe, 0x31) }), 'IBSPackage.txt: The file is not valid UTF-16 after its byte-order mark (an odd number of bytes or a broken character pair). Save it again as UTF-16 or UTF-8 and import it again.'],
    ['20 server values', shopWith({ 'CashShopProduct.txt': crlf('// x', `${S}\t0`) }), cols('CashShopProduct.txt', 2, 20, 19)],
    ['a header without "//"', shopWith({ 'CashShopProduct.txt': crlf('ID\tNumber', S) }), cols('CashShopProduct.txt', 1, 2, 19)],
    ['a server value that is not digits', shopWith({ 'CashShopPackage.txt': crlf(packageS('30', '-1').join('\t')) }), 'CashShopPackage.txt, line 1: invalid numeric value.'],
    ['a no-break space between server values', shopWith({ 'CashShopProduct.txt': crlf(productS().join('\t').replace('\t7181', '\u00a07181') + '\t0') }), 'CashShopProduct.txt, line 1: invalid numeric value.'],
    ['"@" in a client name', shopWith({ 'IBSProduct.txt': crlf(productC('1000', '1000', 'a@b').join('@')) }), cols('IBSProduct.txt', 1, 18, 17)],
    ['a trailing "@"', shopWith({ 'IBSCategory.txt': crlf(CATEGORY_LINES[0], `${CATEGORY_LINES[1]}@`) }), cols('IBSCategory.txt', 2, 8, 7)],
    ['a client ID that is not digits', shopWith({ 'IBSCategory.txt': crlf('x1@WCoin C@200@201@10@1@1') }), 'IBSCategory.txt, line 1: ID invalid.'],
    ['the first file in file order wins', shopWith({ 'IBSCategory.txt': crlf('x'), 'CashShopPackage.txt': crlf('x') }), cols('CashShopPackage.txt', 1, 1, '27 or 28')],
    ['a client product twice', shopWith({ 'IBSProduct.txt': crlf(productC().join('@'), productC().join('@')) }), 'IBSProduct.txt: duplicate identifier (1000:1000); import stopped without data loss.'],
    ['a server product twice', shopWith({ 'CashShopProduct.txt': crlf(S, productS('01000').join(' ')) }), 'CashShopProduct.txt: duplicate identifier (1000:1000); import stopped without data loss.'],
    ['a server product without client line', shopWith({ 'CashShopProduct.txt': crlf(S, productS('1000', '1001').join('\t')) }), 'IBSProduct: missing product 1000:1001. Unknown links are not fabricated automatically.'],
    ['a client product without server line', shopWith({ 'IBSProduct.txt': crlf(productC().join('@'), productC('7', '7').join('@')) }), 'IBSProduct contains 1 products without a matching server record. Import stopped to avoid losing them.'],
    ['a client package twice', shopWith({ 'IBSPackage.txt': crlf(packageC().join('@'), packageC().join('@')) }), 'IBSPackage.txt: duplicate identifier (30:100); import stopped without data loss.'],
    ['a server package without client line', shopWith({ 'CashShopPackage.txt': crlf(packageS().join('\t'), packageS('31').join('\t')) }), 'IBSPackage: missing package 31:100. The schema must be verified, not guessed.'],
    ['client packages without server lines', shopWith({ 'IBSPackage.txt': crlf(packageC().join('@'), packageC('1').join('@'), packageC('2').join('@')) }), 'IBSPackage contains 2 packages without matching server records. Import stopped.'],
    ['a category ID twice', shopWith({ 'IBSCategory.txt': crlf(...CATEGORY_LINES, '030@Again@200@201@10@2@0') }), 'IBSCategory.txt: duplicate identifier (30); import stopped without data loss.'],
    ['a main tab beyond 65535', shopWith({ 'IBSCategory.txt': crlf(...CATEGORY_LINES, '70000@Big@200@201@70000@2@1') }), 'IBSCategory.txt, line 3: main tab 70000 is not a tab ID from 0 to 65535. Import stopped; no rows were dropped.'],
    ['an offer\'s category under a main tab that is no number', shopWith({ 'IBSCategory.txt': crlf(CATEGORY_LINES[0], '30@Special@200@201@1x@1@0') }), 'IBSCategory.txt, line 2: category 30 names the main tab "1x", which is not a tab ID from 0 to 65535. Import stopped; no rows were dropped.'],
  ];
  for (const [label, files, message] of cases) {
    test(label, () => assert.throws(() => importShop(files), (error) => {
      assert.equal(error.message, message);
      assert.ok(FILES.includes(error.faults[0].file), 'the first fault names its file');
      return true;
    }));
  }
});

describe('learning tab profiles', () => {
  const none = { 'CashShopProduct.txt': new Uint8Array(0), 'IBSProduct.txt': new Uint8Array(0) };
  const learn = (categories, packages = []) => tabs(importShop({
    ...none,
    'IBSCategory.txt': crlf(...categories),
    'CashShopPackage.txt': packages.length ? crlf(...packages.map(([s]) => s.join('\t'))) : new Uint8Array(0),
    'IBSPackage.txt': packages.length ? crlf(...packages.map(([, c]) => c.join('@'))) : new Uint8Array(0),
  }));
  const gp = CURRENCIES[2];
  const tab = (t) => ({ unmapped: undefined, ...t });

  test('main tabs without packages: default by root, else unmapped', () => {
    assert.deepEqual(learn(['20@Points@200@201@20@1@1', '40@Events@200@201@40@2@1']), [
      tab({ ...gp, name: 'Points' }),
      { key: 'root40', name: 'Events', root: 40, server: null, client: null, kind: null, label: '', unmapped: true },
    ]);
  });

  test('the first package under a root decides; others are left to the checks', () => {
    const label = { label: 'W Coin (C)', kind: '2', client: '508' };
    assert.deepEqual(learn(['10@Main@200@201@10@1@1', '30@Special@200@201@10@1@0'], [
      [packageS('30', '100', '508'), packageC('30', '100', label)],
      [packageS('30', '101', '509'), packageC('30', '101', { label: 'W Coin (P)', kind: '3', client: '509' })],
    ]), [tab({ key: 'root10', name: 'Main', root: 10, server: 508, client: 508, kind: 2, label: 'W Coin (C)' })]);
  });

  test('name and label fallbacks: client label, default label by coin, then "Coin"', () => {
    const orphan = (id, root) => `${id}@Cat@200@201@${root}@1@0`;
    const result = learn([orphan(30, 50), orphan(31, 51), orphan(32, 52)], [
      [packageS('30', '1', '509'), packageC('30', '1', { label: 'Gems', kind: '7', client: 'x' })],
      [packageS('31', '1', '509'), packageC('31', '1', { label: '', kind: '3', client: '509' })],
      [packageS('32', '1', '777'), packageC('32', '1', { label: '', kind: '', client: '1' })],
      [packageS('99', '1', '1'), packageC('99', '1')], // no such category: skipped
    ]);
    assert.deepEqual(result.map((t) => [t.key, t.name, t.label, t.client, t.kind]), [
      ['root50', 'Gems', 'Gems', null, 7],
      ['root51', '', 'W Coin (P)', 509, 3],
      ['root52', '', 'Coin', 1, 0],
    ]);
  });

  test('ordered by main-tab display order; a root without main-tab row or a display order that is no number last; ties keep learning order', () => {
    const result = learn([
      '40@Forty@200@201@40@x@1', '30@A@200@201@77@1@0', '10@Ten@200@201@10@2@1', '15@Fifteen@200@201@15@1@1', '20@Twenty@200@201@20@2@1',
    ], [[packageS('30', '1'), packageC('30', '1')]]);
    assert.deepEqual(result.map((t) => t.root), [15, 10, 20, 77, 40]);
  });
});

describe('text input', () => {
  test('a text is taken as decoded UTF-8 without mark; bytes are decoded', () => {
    const files = exampleShop();
    files['IBSCategory.txt'] = encodeText(files['IBSCategory.txt'], 'utf-16be', true);
    const p = importShop(files);
    assert.deepEqual([p.docs['IBSProduct.txt'].encoding, p.docs['IBSProduct.txt'].bom], ['utf-8', false]);
    assert.equal(p.docs['IBSCategory.txt'].encoding, 'utf-16be');
    assert.equal(p.name, 'Imported Kramo');
  });
});
