import { test } from 'node:test';
import assert from 'node:assert/strict';
import { PACKAGE_FIELDS, PRODUCT_FIELDS } from '../../web/core/layout.mjs';
import { newProject } from '../../web/core/project.mjs';
import { addVariant } from '../../web/core/copies.mjs';
import { createPackage, createProduct, updateProduct } from '../../web/core/offers.mjs';
import { isIntegerText, listNumbers, textProblems, validate } from '../../web/core/checks.mjs';
import { catalog, category, item, shopWith, tab } from '../fixtures/rules/shop.mjs';

const EMPTY = 'The shop is empty. Add a product or explicitly allow an empty export.';
const DEFAULT = 'Default MUDevs TXT profile. Import your five shop files to check their structure and currency codes. An in-game purchase test is still required.';

const E = (msg, entity = null, field = '') => ({ level: 'error', msg, entity, field });
const W = (msg, entity = null, field = '') => ({ level: 'warning', msg, entity, field });
const range = (label, value, max, entity) => E(`${label}: ${value} is not an integer in the range 0\u2013${max}.`, entity, label);

/** Two clean offers (Kris, Flameberge) in category 30 of a project marked as imported. */
function cleanShop() {
  const { p, made } = shopWith([[0], [26]]);
  p.imported = true;
  const [kris, flame] = made;
  return { p, kris: kris.product, flame: flame.product, a: kris.pkg, b: flame.pkg, cat: (id) => category(p, id).id };
}

test('a new project gives exactly the empty-shop error and the profile warning', () => {
  assert.deepEqual(validate(newProject(), catalog), [E(EMPTY), W(DEFAULT)]);
  const allowed = newProject();
  allowed.settings.allowEmpty = true;
  assert.deepEqual(validate(allowed, null), [W(DEFAULT)]);
  assert.deepEqual(validate(cleanShop().p, catalog), []);
});

test('a project that is not well formed gives its one error and nothing else', () => {
  const p = newProject();
  p.products.push({ id: 'x', s: Array(18).fill('0'), c: Array(17).fill('0') });
  assert.deepEqual(validate(p, catalog), [E('Invalid row structure in project.')]);
  assert.deepEqual(validate(null, catalog), [E('Unknown project. A .mvkramo file created by Moravent Kramo Studio (schema 1) is required.')]);
});

test('one fault, its issues', () => {
  const sockets = (row, values) => values.forEach((v, i) => { row.s[12 + i] = String(v); });
  const cases = [
    // Categories and tabs
    ['category name with @', (t) => { category(t.p, 30).c[1] = '@Special'; },
      (t) => [E('Category: @ and raw newlines are not allowed. Use # in descriptions.', t.cat(30))]],
    ['blank category name', (t) => { category(t.p, 30).c[1] = '   '; }, (t) => [E('Category: empty text.', t.cat(30))]],
    ['level flag 2', (t) => { category(t.p, 30).c[6] = '2'; }, (t) => [range('Category field 6', '2', 1, t.cat(30))]],
    ['category order out of range', (t) => { category(t.p, 31).c[5] = '65536'; }, (t) => [range('Category field 5', '65536', 65535, t.cat(31))]],
    ['category ID not a number', (t) => { t.row = category(t.p, 31); t.row.c[0] = 'x'; }, (t) => [E('Invalid category ID.', t.row.id)]],
    ['duplicate category', (t) => { t.p.categories.push({ id: 'dup', c: ['31', 'Again', '200', '201', '15', '2', '0'] }); },
      () => [E('Duplicate category: 31', 'dup')]],
    ['missing parent', (t) => { category(t.p, 31).c[4] = '77'; },
      (t) => [E('Parent category 77 is missing.', t.cat(31)), E('A category must belong to a main tab.', t.cat(31))]],
    ['category under a category', (t) => { category(t.p, 31).c[4] = '32'; }, (t) => [E('A category must belong to a main tab.', t.cat(31))]],
    ['duplicate tab key', (t) => { tab(t.p, 'wcc2').key = 'wcc'; }, () => [E('Missing or duplicate internal tab identifier.')]],
    ['two profiles for one tab', (t) => { t.p.currencies.push({ ...tab(t.p, 'gp'), key: 'gp2' }); },
      (t) => [E('Multiple profiles for the same tab: 20', t.cat(20))]],
    ['profile without main-tab row', (t) => { t.p.currencies.push({ ...tab(t.p, 'gp'), key: 'o', name: 'Orphan', root: 60 }); },
      () => [E('Tab root Orphan is missing or invalid.')]],
    ['empty tab without currency', (t) => { tab(t.p, 'gp').unmapped = true; },
      (t) => [W('Tab \u201cGoblin Points\u201d has no currency configured. Select a currency before adding offers. The empty tab is preserved.', t.cat(20))]],
    ['tab with offers without currency', (t) => { tab(t.p, 'wcc').label = ''; },
      (t) => [E('Tab \u201cWCoin C\u201d has no currency configured. Select a currency before adding offers. The empty tab is preserved.', t.cat(10))]],
    ['main tab with another parent', (t) => { category(t.p, 15).c[4] = '10'; },
      (t) => [E('Tab root WCoin C2 is missing or invalid.', t.cat(15)), E('A main tab must reference itself as its parent.', t.cat(15))]],
    ['main tab without profile', (t) => { t.p.categories.push({ id: 'm', c: ['40', 'Extra', '200', '201', '40', '4', '1'] }); },
      () => [E('The main tab is missing from the tab list.', 'm')]],
    ['offer directly in a main tab', (t) => { t.a.s[0] = '10'; t.a.c[0] = '10'; },
      (t) => [E('An offer must belong to a category, not directly to a main tab.', t.a.id)]],
    // Products
    ['level 16', (t) => { t.kris.s[4] = '16'; }, (t) => [range('Level', '16', 15, t.kris.id)]],
    ['level -1', (t) => { t.kris.s[4] = '-1'; }, (t) => [range('Level', '-1', 15, t.kris.id)]],
    ['level with a blank', (t) => { t.kris.s[4] = ' 5'; }, (t) => [range('Level', ' 5', 15, t.kris.id)]],
    ['price with a leading zero', (t) => { t.kris.s[2] = '0100'; }, () => []],
    ['client price 1e2', (t) => { t.kris.c[5] = '1e2'; }, (t) => [range('Client product field 5', '1e2', 2147483647, t.kris.id)]],
    ['item beyond 32767', (t) => { t.kris.s[3] = '32768'; t.kris.c[13] = '32768'; },
      (t) => [range('Item', '32768', 32767, t.kris.id), W('Item 32768 is not present in the loaded catalog.', t.kris.id)]],
    ['duplicate product key', (t) => { t.flame.s[0] = '1000'; t.flame.c[0] = '1000'; t.flame.s[1] = '1000'; t.flame.c[6] = '1000'; },
      (t) => [E('Duplicate Group/Number pair: 1000:1000', t.flame.id), E('Missing reference: 1001:1001.', t.b.id)]],
    ['group 0', (t) => { t.flame.s[0] = '0'; },
      (t) => [E('Group ID and Number must be positive; zero means an empty reference.', t.flame.id),
        E('Product IDs differ between client and server.', t.flame.id),
        E('Missing reference: 1001:1001.', t.b.id),
        W('Product unused by any package; preserved on export: Flameberge', t.flame.id)]],
    ['item codes differ', (t) => { t.kris.c[13] = '1'; }, (t) => [E('Item code differs between client and server.', t.kris.id)]],
    ['product prices differ', (t) => { t.kris.c[5] = '99'; }, (t) => [E('Product price differs between client and server.', t.kris.id)]],
    ['product name with a line break', (t) => { t.kris.c[1] = 'Kr\nis'; t.kris.comment = 'Kris'; },
      (t) => [E('Product name: @ and raw newlines are not allowed. Use # in descriptions.', t.kris.id)]],
    ['display quantity not a number', (t) => { t.kris.c[3] = 'two'; }, (t) => [range('Client display quantity', 'two', 2147483647, t.kris.id)]],
    ['product price 0', (t) => { t.kris.s[2] = '0'; t.kris.c[5] = '0'; },
      (t) => [W('Product has price 0. Check the package price before publishing: Kris', t.kris.id)]],
    ['two days, in seconds', (t) => { Object.assign(t.kris.c, { 2: 'Duration', 3: '2', 4: 'Day' }); t.kris.s[18] = '172800'; }, () => []],
    ['seven days written as seconds with a "Day(s)" label', (t) => { Object.assign(t.kris.c, { 2: 'Duration', 3: '604800', 4: 'Day(s)' }); t.kris.s[18] = '604800'; }, () => []],
    ['seconds against other seconds', (t) => { Object.assign(t.kris.c, { 2: 'Duration', 3: '604800', 4: 'Day(s)' }); t.kris.s[18] = '86400'; },
      (t) => [E('Client duration does not match server duration.', t.kris.id)]],
    ['two days against one', (t) => { Object.assign(t.kris.c, { 2: 'Duration', 3: '2', 4: 'Day' }); t.kris.s[18] = '86400'; },
      (t) => [E('Client duration does not match server duration.', t.kris.id)]],
    ['unknown unit', (t) => { Object.assign(t.kris.c, { 2: 'Duration', 3: '2', 4: 'Week' }); t.kris.s[18] = '86400'; },
      (t) => [W('Unknown imported duration unit: Week. It is preserved, not converted.', t.kris.id)]],
    ['timed with zero duration', (t) => { Object.assign(t.kris.c, { 2: 'Duration', 3: '2', 4: 'Day' }); t.kris.s[18] = '0'; },
      (t) => [E('Client duration does not match server duration.', t.kris.id), E('Timed product has zero duration.', t.kris.id)]],
    ['server duration on a permanent product', (t) => { t.kris.s[18] = '60'; },
      (t) => [W('Server duration is greater than 0 but the client is not marked Duration.', t.kris.id)]],
    ['five units displayed', (t) => { t.kris.c[3] = '5'; t.kris.s[17] = '5'; },
      (t) => [
        W('Kris: Multiple units are displayed. This is not proof of stack delivery: test a new purchase and relog on the target GameServer.', t.kris.id, 'delivery-unverified'),
        W('Kris: The loaded Item.xml reference does not declare a multi-unit ItemOverlap for this item. Do not assume that Qtd creates extra items.', t.kris.id, 'catalog-not-stackable'),
      ]],
    ['closed socket before open ones', (t) => sockets(t.flame, [254, 255, 254, 255, 254]),
      (t) => [
        E('Sockets must be consecutive, with no closed slot before an active slot.', t.flame.id),
        E('Sockets must be consecutive, with no closed slot before an active slot.', t.flame.id),
      ]],
    ['four sockets where three are allowed', (t) => sockets(t.flame, [254, 254, 254, 254, 255]),
      (t) => [E('You have 4 sockets, but SocketItemType.xml allows 3 for Flameberge.', t.flame.id)]],
    ['seed code in a socket', (t) => sockets(t.flame, [12, 255, 255, 255, 255]),
      (t) => [W('Raw socket seed code: preserved exactly. Its interpretation must be checked against your build.', t.flame.id)]],
    ['harmony code', (t) => { t.kris.s[10] = '7'; },
      (t) => [W('JOH/Harmony is a raw code. Check the compatibility of value 7 with your GameServer.', t.kris.id)]],
    // Catalog rules
    ['skill on an item without skill', (t) => { t.flame.s[5] = '1'; }, (t) => [E('Skill is not allowed for Flameberge in the loaded catalog.', t.flame.id)]],
    ['luck from an empty option list', (t) => { updateProduct(t.flame, { luck: 1 }); t.flame.s[3] = '6666'; t.flame.c[13] = '6666'; },
      (t) => [E('Luck is not allowed for Empty List Ring in the loaded catalog.', t.flame.id)]],
    ['option rank on an empty list', (t) => { t.flame.s[7] = '2'; t.flame.s[3] = '6666'; t.flame.c[13] = '6666'; },
      (t) => [E('Additional option is not defined for Empty List Ring.', t.flame.id)]],
    ['option rank without list', (t) => { t.flame.s[7] = '7'; }, () => []],
    ['380 option off the list', (t) => { t.kris.s[11] = '1'; },
      (t) => [E('The item is not listed in 380ItemType.txt; the 380 option is not allowed.', t.kris.id)]],
    ['ancient code 4', (t) => { t.kris.s[9] = '4'; }, (t) => [E('The selected Ancient code does not match SetItemType.xml.', t.kris.id)]],
    ['ancient slot without set', (t) => { t.kris.s[9] = '6'; Object.assign(t.kris.s, { 3: '2' }); t.kris.c[13] = '2'; },
      (t) => [E('The selected Ancient code does not match SetItemType.xml.', t.kris.id)]],
    ['ancient slot with set', (t) => { t.kris.s[9] = '9'; Object.assign(t.kris.s, { 3: '2' }); t.kris.c[13] = '2'; }, () => []],
    ['excellent bits beyond the list', (t) => { t.flame.s[8] = '63'; t.flame.s[3] = '100'; t.flame.c[13] = '100'; },
      (t) => [E('Excellent contains bits not defined for this item in ItemOption.xml.', t.flame.id)]],
    ['excellent 64', (t) => { t.kris.s[8] = '64'; },
      (t) => [range('ExOpt', '64', 63, t.kris.id), E('Excellent contains bits not defined for this item in ItemOption.xml.', t.kris.id)]],
    ['excellent 2^32, whose low 32 bits are clear', (t) => { t.kris.s[8] = '4294967296'; },
      (t) => [range('ExOpt', '4294967296', 63, t.kris.id), E('Excellent contains bits not defined for this item in ItemOption.xml.', t.kris.id)]],
    ['excellent bits without list', (t) => { t.flame.s[8] = '63'; }, () => []],
    ['item missing from the catalog', (t) => { Object.assign(t.kris.s, { 3: '4242', 5: '1', 11: '1' }); t.kris.c[13] = '4242'; },
      (t) => [W('Item 4242 is not present in the loaded catalog.', t.kris.id)]],
    // Packages
    ['duplicate package', (t) => { t.b.s[2] = '100'; t.b.s[1] = '100'; t.b.c[2] = '100'; }, (t) => [E('Duplicate package 30:100', t.b.id)]],
    ['package in a missing category', (t) => { t.a.s[0] = '99'; t.a.c[0] = '99'; },
      (t) => [E('Package category does not exist: 99', t.a.id), E('The category payment profile is missing.', t.a.id)]],
    ['package keys differ', (t) => { t.a.c[2] = '555'; }, (t) => [E('Package ID/category differs between client and server.', t.a.id)]],
    ['package prices differ', (t) => { t.a.c[5] = '1'; }, (t) => [E('Package price differs between client and server.', t.a.id)]],
    ['free package', (t) => { t.a.s[5] = '0'; t.a.c[5] = '0'; }, (t) => [W('FREE package (price 0): Kris', t.a.id)]],
    ['package bonus out of range', (t) => { t.a.s[6] = '2147483648'; }, (t) => [range('Bonus', '2147483648', 2147483647, t.a.id)]],
    ['client type not a number', (t) => { t.a.c[21] = 'x'; },
      (t) => [range('Client package field 21', 'x', 2147483647, t.a.id),
        E('Currency code does not match the category profile. Move the package to the correct category.', t.a.id)]],
    ['empty package name', (t) => { t.a.c[3] = ''; }, (t) => [E('Package name: empty text.', t.a.id)]],
    ['description with a raw line break', (t) => { t.a.c[6] = 'a\r\nb'; },
      (t) => [E('Description: @ and raw newlines are not allowed. Use # in descriptions.', t.a.id)]],
    ['package without products', (t) => { t.a.s[8] = '0'; t.a.s[18] = '0'; t.a.c[19] = ''; t.a.c[23] = ''; },
      (t) => [E('Package has no products.', t.a.id), W('Product unused by any package; preserved on export: Kris', t.kris.id)]],
    ['reference to a missing number', (t) => { t.a.s[18] = '4711'; t.a.c[23] = '4711|'; }, (t) => [E('Missing reference: 1000:4711.', t.a.id)]],
    ['client lists differ', (t) => { t.a.c[19] = '1001|'; },
      (t) => [E('Product references differ between IBSPackage and CashShopPackage.', t.a.id)]],
    ['slots 1 and 3 with the client lists in slot order', (t) => {
      Object.assign(t.a.s, { 10: '1001', 20: '1001' });
      t.a.c[19] = '1000|1001|'; t.a.c[23] = '1000|1001|';
    }, () => []],
    ['slots 1 and 3 with the client lists swapped', (t) => {
      Object.assign(t.a.s, { 10: '1001', 20: '1001' });
      t.a.c[19] = '1001|1000|'; t.a.c[23] = '1001|1000|';
    }, (t) => [E('Product references differ between IBSPackage and CashShopPackage.', t.a.id)]],
    ['bundle of a group with variants', (t) => {
      addVariant(t.p, t.kris);
      createPackage(t.p, 31, [t.kris, t.flame]);
    }, (t) => [W('Bundle contains groups with variants. Check which variant is delivered in the game.', t.p.packages[2].id)]],
    ['coin of another tab', (t) => { t.a.s[4] = '509'; },
      (t) => [E('Currency code does not match the category profile. Move the package to the correct category.', t.a.id)]],
    ['group that is not a number, referenced by the same text', (t) => {
      Object.assign(t.kris.c, { 0: 'x' }); t.kris.s[0] = 'x'; t.a.s[8] = 'x'; t.a.c[19] = 'x|';
    }, (t) => [
      range('ID', 'x', 2147483647, t.kris.id),
      E('Group ID and Number must be positive; zero means an empty reference.', t.kris.id),
      E('Product IDs differ between client and server.', t.kris.id),
      range('Client product field 0', 'x', 2147483647, t.kris.id),
      range('PBase1', 'x', 2147483647, t.a.id),
      E('Missing reference: NaN:1000.', t.a.id),
      E('Product references differ between IBSPackage and CashShopPackage.', t.a.id),
      W('Product unused by any package; preserved on export: Kris', t.kris.id),
    ]],
    ['unused product', (t) => { createProduct(t.p, item(22)); },
      (t) => [W('Product unused by any package; preserved on export: Bone Blade', t.p.products[2].id)]],
  ];
  for (const [name, fault, expected] of cases) {
    const t = cleanShop();
    fault(t);
    assert.deepEqual(validate(t.p, catalog), expected(t), name);
  }
});

test('every bounded field: the value at its bound passes, one past it is refused', () => {
  const INT = 2147483647;
  const kris = (t) => t.kris;
  const offer = (t) => t.a;
  const row31 = (t) => category(t.p, 31);
  const field = (rowOf, side, n, label, max) => ({ rowOf, side, n, label, max });
  const productMax = {
    ID: INT, Number: INT, Value: INT, Item: 32767, Level: 15, Skill: 1, Luck: 1, Option: 7, ExOpt: 63,
    AncOp: 255, JOH: 255, Oexe: 1, Socket1: 255, Socket2: 255, Socket3: 255, Socket4: 255, Socket5: 255,
    'Qtd / Durability': 255, Duration: INT,
  };
  const fields = [
    ...[2, 3, 4, 5].map((n) => field(row31, 'c', n, `Category field ${n}`, 65535)),
    field(row31, 'c', 6, 'Category field 6', 1),
    ...PRODUCT_FIELDS.map((name, n) => field(kris, 's', n, name, productMax[name])),
    ...[0, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16].map((n) => field(kris, 'c', n, `Client product field ${n}`, INT)),
    field(kris, 'c', 3, 'Client display quantity', INT),
    ...PACKAGE_FIELDS.map((name, n) => field(offer, 's', n, name, INT)),
    ...[0, 1, 2, 4, 5, 8, 9, 10, 11, 12, 13, 16, 17, 18, 20, 21, 22, 24, 25, 26]
      .map((n) => field(offer, 'c', n, `Client package field ${n}`, INT)),
  ];
  assert.equal(fields.length, 5 + 19 + 14 + 28 + 20);
  for (const { rowOf, side, n, label, max } of fields) {
    for (const value of [max, max + 1]) {
      const t = cleanShop();
      const row = rowOf(t);
      row[side][n] = String(value);
      const own = validate(t.p, catalog).filter((i) => i.field === label && i.entity === row.id);
      assert.deepEqual(own, value > max ? [range(label, String(value), max, row.id)] : [], `${label} = ${value}`);
    }
  }

  // 16-bit identifiers and codes, each changed everywhere it is used, so that the
  // shop stays consistent: at the bound it is clean, one past it gives one error.
  const renumberCategory = (t, id) => {
    category(t.p, 30).c[0] = id;
    for (const pkg of [t.a, t.b]) { pkg.s[0] = id; pkg.c[0] = id; }
  };
  const renumberTab = (t, id) => {
    Object.assign(category(t.p, 15).c, { 0: id, 4: id });
    category(t.p, 31).c[4] = id;
    tab(t.p, 'wcc2').root = Number(id);
  };
  const stampCodes = (key) => (t, code) => {
    tab(t.p, 'wcc')[key] = Number(code);
    for (const pkg of [t.a, t.b]) pkg[{ server: 's', client: 'c', kind: 'c' }[key]][{ server: 4, client: 25, kind: 21 }[key]] = code;
  };
  const noCurrency = E('Tab \u201cWCoin C\u201d has no currency configured. Select a currency before adding offers. The empty tab is preserved.');
  const whole = [
    ['category ID', renumberCategory, 65535, (t) => [E('Invalid category ID.', category(t.p, 65536).id)]],
    ['tab ID', renumberTab, 65535, () => [E('Invalid tab profile in project.')]],
    ['server currency code', stampCodes('server'), 65535, (t) => [{ ...noCurrency, entity: t.cat(10) }]],
    ['client currency code', stampCodes('client'), 65535, (t) => [{ ...noCurrency, entity: t.cat(10) }]],
    ['client currency type', stampCodes('kind'), 65535, (t) => [{ ...noCurrency, entity: t.cat(10) }]],
  ];
  for (const [name, change, max, refused] of whole) {
    const atBound = cleanShop();
    change(atBound, String(max));
    assert.deepEqual(validate(atBound.p, catalog), [], `${name} ${max}`);
    const past = cleanShop();
    change(past, String(max + 1));
    assert.deepEqual(validate(past.p, catalog), refused(past), `${name} ${max + 1}`);
  }
});

test('the catalog rules need a catalog', () => {
  const t = cleanShop();
  Object.assign(t.kris.s, { 3: '4242', 5: '1', 9: '4' });
  t.kris.c[13] = '4242';
  t.kris.c[3] = '5';
  t.kris.s[17] = '5';
  assert.deepEqual(validate(t.p, null).map((i) => i.field), ['delivery-unverified']);
});

test('a character the export encoding cannot hold names every file that holds it', () => {
  const t = cleanShop();
  t.p.settings.encoding = 'windows-1252';
  t.kris.c[1] = 'Łuk';
  const cannot = (file) => E(`${file}: Character \u201c\u0141\u201d cannot be saved in windows-1252. Change the text or choose a compatible encoding under Project & guide.`);
  assert.deepEqual(validate(t.p, catalog), [cannot('IBSProduct.txt')]);
  t.kris.comment = 'Łuk';
  t.a.c[3] = 'Łuk set';
  assert.deepEqual(validate(t.p, catalog), [cannot('CashShopProduct.txt'), cannot('IBSProduct.txt'), cannot('IBSPackage.txt')]);
  t.p.settings.encodingOverride = 'windows-1250';
  assert.deepEqual(validate(t.p, catalog), []);
});

test('issues come in rule order, with each product and package kept together', () => {
  const t = cleanShop();
  t.kris.s[4] = '16';
  t.kris.s[10] = '1';
  t.a.c[5] = '7';
  category(t.p, 32).c[1] = '';
  tab(t.p, 'gp').unmapped = true;
  assert.deepEqual(validate(t.p, catalog).map((i) => i.msg.slice(0, 20)), [
    'Category: empty text',
    'Tab \u201cGoblin Points\u201d ',
    'Level: 16 is not an ',
    'JOH/Harmony is a raw',
    'Package price differ',
  ]);
});

test('validate never throws on strange but well-formed projects', () => {
  const t = cleanShop();
  t.p.settings = undefined;
  t.p.docs = null;
  t.p.currencies.push({ key: 'k', name: 'N', root: 65535, server: null, client: null, kind: null, label: null });
  const odd = { ...catalog, items: [null, { code: 0 }], options: { 0: 'not a list' }, ancients: { 0: 5 } };
  assert.doesNotThrow(() => validate(t.p, odd));
  assert.equal(validate(t.p, odd).at(-1).level, 'warning');
});

test('integer test, text test and number lists', () => {
  const ints = [
    ['0', 0, 15, true], ['15', 0, 15, true], ['16', 0, 15, false], ['', 0, 15, false], [' 5', 0, 15, false],
    ['-1', 0, 15, false], ['1.0', 0, 15, false], ['1e2', 0, 1000, false], ['0007', 0, 15, true],
    ['9007199254740991', 0, Number.MAX_SAFE_INTEGER, true], ['9007199254740992', 0, Infinity, false],
    ['\u0661', 0, 15, false],
  ];
  for (const [text, min, max, want] of ints) assert.equal(isIntegerText(text, min, max), want, JSON.stringify(text));
  assert.deepEqual(textProblems('@\n', 'Name'), ['Name: @ and raw newlines are not allowed. Use # in descriptions.']);
  assert.deepEqual(textProblems(' \r\n ', 'Name'),
    ['Name: @ and raw newlines are not allowed. Use # in descriptions.', 'Name: empty text.']);
  assert.deepEqual(textProblems('', 'Description', true), []);
  assert.deepEqual(listNumbers('1000|1001|'), [1000, 1001]);
  assert.deepEqual(listNumbers('| 7 ||x|'), [7, NaN]);
  assert.deepEqual(listNumbers(''), []);
});
