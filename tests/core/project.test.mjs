import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import {
  CURRENCIES, FILES, MAX_TEXT, PACKAGE_FIELDS, PRODUCT_FIELDS,
} from '../../web/core/layout.mjs';
import { importShop } from '../../web/core/shopimport.mjs';
import { exampleShop } from '../fixtures/shop/shop.mjs';
import {
  assertProject, clone, fromJSON, newProject, projectJSON, uid,
} from '../../web/core/project.mjs';

const ISO_MS = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/;

const product = (id) => ({ id, s: Array(19).fill('0'), c: Array(17).fill('0'), comment: '' });
const pkg = (id) => ({ id, s: Array(28).fill('0'), c: Array(27).fill('0'), comment: '' });

describe('layout constants', () => {
  test('files, server column names and default tabs', () => {
    assert.deepEqual(FILES, ['CashShopProduct.txt', 'CashShopPackage.txt', 'IBSProduct.txt', 'IBSPackage.txt', 'IBSCategory.txt']);
    assert.equal(PRODUCT_FIELDS.length, 19);
    assert.equal(PRODUCT_FIELDS[17], 'Qtd / Durability');
    assert.equal(PACKAGE_FIELDS.length, 28);
    assert.deepEqual(PACKAGE_FIELDS.slice(7, 9), ['isGift', 'PBase1']);
    assert.deepEqual(PACKAGE_FIELDS.slice(17, 19), ['PBase10', 'PMain1']);
    assert.equal(PACKAGE_FIELDS[27], 'PMain10');
    assert.deepEqual(CURRENCIES.map((t) => [t.key, t.root, t.server, t.kind, t.label]), [
      ['wcc', 10, 508, 2, 'W Coin (C)'], ['wcc2', 15, 509, 3, 'W Coin (P)'], ['gp', 20, 0, 5, 'Goblin Point'],
    ]);
  });
});

describe('newProject', () => {
  test('keys in document order, defaults and the six default category rows', () => {
    const p = newProject();
    assert.deepEqual(Object.keys(p), ['format', 'version', 'name', 'season', 'createdAt', 'updatedAt',
      'currencies', 'products', 'packages', 'categories', 'docs', 'settings', 'notes', 'imported']);
    assert.equal(p.name, 'My Kramo');
    assert.equal(p.season, '21');
    assert.match(p.createdAt, ISO_MS);
    assert.equal(p.updatedAt, p.createdAt);
    assert.deepEqual(p.settings, { encoding: 'utf-8', allowEmpty: false });
    assert.deepEqual([p.docs, p.notes, p.imported, p.products, p.packages], [{}, '', false, [], []]);
    assert.deepEqual(p.categories.map((r) => r.c.join('@')), [
      '10@WCoin C@200@201@10@1@1', '30@Special@200@201@10@1@0',
      '15@WCoin C2@200@201@15@2@1', '31@Special@200@201@15@1@0',
      '20@Goblin Points@200@201@20@3@1', '32@Special@200@201@20@1@0',
    ]);
    assert.equal(new Set(p.categories.map((r) => r.id)).size, 6);
    assert.equal(assertProject(p), p);
  });

  test('takes name and season, and owns its tab profiles', () => {
    const p = newProject('Live shop', '20');
    assert.deepEqual([p.name, p.season], ['Live shop', '20']);
    p.currencies[0].label = 'changed';
    assert.equal(CURRENCIES[0].label, 'W Coin (C)');
    assert.deepEqual(newProject().currencies, clone(CURRENCIES));
  });
});

describe('assertProject', () => {
  const UNKNOWN = 'Unknown project. A .mvkramo file created by Moravent Kramo Studio (schema 1) is required.';
  const LIMITS = 'The project exceeds safety limits.';
  const TAB = 'Invalid tab profile in project.';
  const ID = 'Missing or duplicate internal ID.';
  const SHAPE = 'Invalid row structure in project.';
  const TEXT = 'Project field values must be stored as strings.';
  const cases = [
    ['not an object', () => null, UNKNOWN],
    ['an array', () => [], UNKNOWN],
    ['version as text', (p) => { p.version = '1'; }, UNKNOWN],
    ['format in other letter case', (p) => { p.format = 'Moravent-Kramo'; }, UNKNOWN],
    ['no currencies', (p) => { delete p.currencies; }, 'Damaged project: currencies'],
    ['first missing list is named', (p) => { delete p.products; delete p.categories; }, 'Damaged project: products'],
    ['too many categories', (p) => { p.categories = Array.from({ length: 10001 }, (_, i) => ({ id: `c${i}`, c: Array(7).fill('0') })); }, LIMITS],
    ['root 65536', (p) => { p.currencies[0].root = 65536; }, TAB],
    ['root -1', (p) => { p.currencies[0].root = -1; }, TAB],
    ['root 1.5', (p) => { p.currencies[0].root = 1.5; }, TAB],
    ['root as text', (p) => { p.currencies[0].root = '10'; }, TAB],
    ['empty key', (p) => { p.currencies[0].key = ''; }, TAB],
    ['name not text', (p) => { p.currencies[0].name = 5; }, TAB],
    ['tab not an object', (p) => { p.currencies[0] = null; }, TAB],
    ['product and category share an ID', (p) => { p.products.push(product(p.categories[0].id)); }, ID],
    ['row without ID', (p) => { p.packages.push(pkg('')); }, ID],
    ['row not an object', (p) => { p.products.push('row'); }, ID],
    ['product with 18 server values', (p) => { const r = product('x'); r.s.pop(); p.products.push(r); }, SHAPE],
    ['package without s', (p) => { const r = pkg('x'); delete r.s; p.packages.push(r); }, SHAPE],
    ['category with 8 values', (p) => { p.categories[0].c.push('0'); }, SHAPE],
    ['number instead of text', (p) => { const r = product('x'); r.s[3] = 5; p.products.push(r); }, TEXT],
    ['category carrying a non-text s', (p) => { p.categories[0].s = [1]; }, TEXT],
    // The checks run in order: the structure of an earlier row wins over a later duplicate.
    ['first failure wins', (p) => { p.products.push(product('x'), { ...product('y'), c: [] }, product('x')); }, SHAPE],
  ];
  for (const [label, change, message] of cases) {
    test(label, () => {
      const p = newProject();
      const result = change(p);
      assert.throws(() => assertProject(result === undefined ? p : result), { message });
    });
  }

  test('accepts the edges: 60000 products, null payment codes, no tabs and no rows', () => {
    const p = newProject();
    p.products = Array.from({ length: 60000 }, (_, i) => product(`p${i}`));
    p.currencies[0].server = null;
    assert.equal(assertProject(p), p);
    p.products.push(product('one-more'));
    assert.throws(() => assertProject(p), { message: LIMITS });
    const bare = { ...newProject(), currencies: [], categories: [] };
    assert.equal(assertProject(bare), bare);
  });
});

describe('clone and uid', () => {
  test('clone copies through JSON text', () => {
    const x = { a: [1, { b: 'c' }], gone: undefined, n: NaN, inf: Infinity };
    const y = clone(x);
    assert.deepEqual(y, { a: [1, { b: 'c' }], n: null, inf: null });
    y.a[1].b = 'changed';
    assert.equal(x.a[1].b, 'c');
  });

  test('uid is a v4 UUID, or the fallback form without randomUUID', () => {
    assert.match(uid(), /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    const saved = Object.getOwnPropertyDescriptor(globalThis, 'crypto');
    Object.defineProperty(globalThis, 'crypto', { value: {}, configurable: true });
    try {
      const ids = [uid(), uid()];
      for (const id of ids) assert.match(id, /^mv-[0-9a-z]+-[0-9a-z]+$/);
      assert.notEqual(ids[0], ids[1]);
    } finally {
      Object.defineProperty(globalThis, 'crypto', saved);
    }
  });
});

describe('project file', () => {
  test('fromJSON keeps unknown keys; projectJSON writes them back, two-space, fresh updatedAt', () => {
    const p = newProject();
    p.updatedAt = '2001-01-01T00:00:00.000Z';
    p.custom = { kept: [1, 2] };
    const text = projectJSON(p);
    assert.equal(p.updatedAt, '2001-01-01T00:00:00.000Z');
    assert.match(text, /^\{\n {2}"format": "moravent-kramo",\n/);
    const back = fromJSON(text);
    assert.deepEqual(Object.keys(back), Object.keys(p));
    assert.deepEqual(back.custom, { kept: [1, 2] });
    assert.notEqual(back.updatedAt, p.updatedAt);
    assert.ok(Date.now() - Date.parse(back.updatedAt) < 60000);
    // Two writes differ at most in updatedAt.
    const strip = (t) => t.replace(/"updatedAt": "[^"]*"/, '');
    assert.equal(strip(projectJSON(p)), strip(text));
  });

  test('fromJSON refuses a text that is not JSON naming the file, and bad documents', () => {
    assert.throws(() => fromJSON('{"format":', 'Shop.mvkramo'), { message: 'Shop.mvkramo is not a project file (not valid JSON).' });
    assert.throws(() => fromJSON('\ufeff{}'), { message: 'The file is not a project file (not valid JSON).' });
    assert.throws(() => fromJSON('{"format":"moravent-kramo","version":2}'), /^Error: Unknown project\./);
    assert.throws(() => projectJSON({}), /Unknown project\./);
  });

  test('fromJSON holds every text to what the editor writes, naming the field', () => {
    const at = (n) => 'x'.repeat(n);
    const cases = [
      [(p) => { p.name = at(90); }, null],
      [(p) => { p.name = at(91); }, 'Project name has 91 characters; at most 90 are accepted.'],
      [(p) => { p.name = at(31457280); }, 'Project name has 31,457,280 characters; at most 90 are accepted.'],
      [(p) => { p.name = 5; }, 'Project name must be text.'],
      [(p) => { p.season = '22'; }, 'Target season must be 20 or 21.'],
      [(p) => { p.currencies[1].name = at(2501); }, 'Tab name of tab profile 2 has 2,501 characters; at most 2,500 are accepted.'],
      [(p) => { p.currencies[0].label = at(2501); }, 'Client currency label of tab profile 1 has 2,501 characters; at most 2,500 are accepted.'],
      [(p) => { p.packages[0].c[6] = at(2500); p.packages[0].comment = at(2500); }, null],
      [(p) => { p.packages[0].c[6] = at(2501); }, 'IBSPackage.txt field 6 in package row 1 has 2,501 characters; at most 2,500 are accepted.'],
      [(p) => { p.products[0].s[1] = at(2501); }, 'CashShopProduct.txt field 1 in product row 1 has 2,501 characters; at most 2,500 are accepted.'],
      [(p) => { p.categories[5].c[1] = at(2501); }, 'IBSCategory.txt field 1 in category row 6 has 2,501 characters; at most 2,500 are accepted.'],
      [(p) => { p.products[0].comment = at(2501); }, 'Comment of product row 1 has 2,501 characters; at most 2,500 are accepted.'],
    ];
    for (const [change, message] of cases) {
      const p = newProject('Shop');
      p.products.push(product(uid()));
      p.packages.push(pkg(uid()));
      change(p);
      const text = JSON.stringify(p);
      if (message) assert.throws(() => fromJSON(text), { message }, message);
      else assert.equal(fromJSON(text).name, p.name);
    }
  });

  test('every text an import takes opens again; the import refuses one character more', () => {
    const shop = exampleShop();
    const withDescription = (length) => ({
      ...shop,
      'IBSPackage.txt': shop['IBSPackage.txt'].replace('@Jewel of Bless@170@100@@', `@Jewel of Bless@170@100@${'d'.repeat(length)}@`),
    });
    const p = importShop(withDescription(MAX_TEXT));
    assert.equal(fromJSON(projectJSON(p)).packages[0].c[6].length, MAX_TEXT);
    assert.throws(() => importShop(withDescription(MAX_TEXT + 1)),
      { message: 'IBSPackage.txt, line 1: field 6 holds 2501 characters; at most 2500 are accepted.' });
    const comment = { ...shop, 'CashShopProduct.txt': shop['CashShopProduct.txt'].replace('// Jewel of Bless', `// ${'c'.repeat(MAX_TEXT + 1)}`) };
    assert.throws(() => importShop(comment), /^Error: CashShopProduct\.txt, line 1: the comment holds 2501 characters/);
  });
});
