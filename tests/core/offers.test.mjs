import { test } from 'node:test';
import assert from 'node:assert/strict';
import { clone, newProject } from '../../web/core/project.mjs';
import { addVariant, duplicatePackage } from '../../web/core/copies.mjs';
import {
  createPackage, createProduct, getCurrency, setDisplayAndQtd, setPackageCurrency, updatePackage, updateProduct,
} from '../../web/core/offers.mjs';
import { deliveryInfo } from '../../web/core/delivery.mjs';
import { getReferences, packageProducts, productUsage, productVariants } from '../../web/core/references.mjs';
import { renderFile } from '../../web/core/shoprender.mjs';
import { timedAmount } from '../../web/core/durations.mjs';
import { catalog, item, shopWith, tab } from '../fixtures/rules/shop.mjs';

const PAYMENT = 'Choose a valid payment profile. The tab name does not determine the currency charged.';

test('new offer for Jewel of Bless in category 30 of a new project', () => {
  const p = newProject();
  const product = createProduct(p, item(7181));
  const pkg = createPackage(p, 30, [product]);
  assert.deepEqual(product.s, ['1000', '1000', '100', '7181', '0', '0', '0', '0', '0', '0', '0', '0',
    '255', '255', '255', '255', '255', '0', '0']);
  assert.equal(product.c.join('@'), '1000@Jewel of Bless@Quantity@1@EA@100@1000@142@145@1@144@673@518@7181@10@138@680');
  assert.equal(product.comment, 'Jewel of Bless');
  assert.deepEqual(pkg.s, ['30', '100', '100', '1', '508', '100', '0', '0',
    '1000', '0', '0', '0', '0', '0', '0', '0', '0', '0', '1000', '0', '0', '0', '0', '0', '0', '0', '0', '0']);
  assert.equal(pkg.c.join('@'), '30@1@100@Jewel of Bless@170@100@@@182@185@0@0@177@1@W Coin (C)@W Coin (C)@181@200@0@1000|@7181@2@1@1000|@0@508@669');
  assert.equal(pkg.comment, 'Jewel of Bless');
  assert.deepEqual([p.products.length, p.packages.length], [1, 1]);
});

test('the new Jewel of Bless offer renders as its four game file lines', () => {
  const p = newProject();
  createPackage(p, 30, [createProduct(p, item(7181))]);
  const rowLine = (name) => renderFile(p, name).split('\r\n')[name.startsWith('Cash') ? 2 : 0];
  const zeros = (n) => Array(n).fill('0');
  assert.equal(rowLine('CashShopProduct.txt'),
    ['1000', '1000', '100', '7181', ...zeros(8), '255', '255', '255', '255', '255', '0', '0', '// Jewel of Bless'].join('\t'));
  assert.equal(rowLine('IBSProduct.txt'), '1000@Jewel of Bless@Quantity@1@EA@100@1000@142@145@1@144@673@518@7181@10@138@680');
  assert.equal(rowLine('CashShopPackage.txt'),
    ['30', '100', '100', '1', '508', '100', '0', '0', '1000', ...zeros(9), '1000', ...zeros(9), '// Jewel of Bless'].join('\t'));
  assert.equal(rowLine('IBSPackage.txt'),
    '30@1@100@Jewel of Bless@170@100@@@182@185@0@0@177@1@W Coin (C)@W Coin (C)@181@200@0@1000|@7181@2@1@1000|@0@508@669');
});

test('server quantity of a new product: durability, else magic durability, else 0', () => {
  const p = newProject();
  const cases = [[0, '20'], [3584, '12'], [7181, '0'], [{ code: 4242, name: 'Not in catalog' }, '0']];
  for (const [what, qtd] of cases) {
    const row = createProduct(p, typeof what === 'number' ? item(what) : what);
    assert.equal(row.s[17], qtd, `item ${row.s[3]}`);
  }
});

test('identifiers follow the next-above rule', () => {
  const p = newProject();
  const a = createProduct(p, item(0));
  const b = createProduct(p, item(0), { group: 1200 });
  assert.deepEqual([a.s[0], a.s[1], b.s[0], b.s[1]], ['1000', '1000', '1200', '1001']);
  b.s[1] = '1500';
  const c = createProduct(p, item(0));
  assert.deepEqual([c.s[0], c.s[1]], ['1201', '1501']);
  const variant = addVariant(p, b);
  assert.deepEqual([variant.s[0], variant.s[1], variant.c[6]], ['1200', '1502', '1502'],
    'variant numbers are allocated over all groups');

  const pk1 = createPackage(p, 30, [a]);
  const pk2 = createPackage(p, 30, [c]);
  const pk3 = createPackage(p, 31, [a]);
  assert.deepEqual([pk1.s[2], pk2.s[2], pk3.s[2]], ['100', '101', '102']);
  assert.deepEqual([pk1.c[1], pk2.c[1], pk3.c[1]], ['1', '2', '1'], 'display order counts per category');
  // A freed top Main is handed out again; a freed lower one is not.
  p.packages.splice(p.packages.indexOf(pk3), 1);
  assert.equal(createPackage(p, 30, [a]).s[2], '102');
  p.packages.splice(p.packages.indexOf(pk1), 1);
  assert.equal(createPackage(p, 30, [a]).s[2], '103');
  // Identifiers are compared by value: "0150" counts as 150.
  pk2.s[2] = '0150';
  assert.equal(createPackage(p, 31, [a]).s[2], '151');
});

test('imported display orders that are not plain numbers never produce one that is not', () => {
  const cases = [
    [['abc', ''], '1'],
    [['7.5', 'x'], '8'],
    [['1e400', '3'], '4'],
    [[' 12 ', '-4'], '13'],
    [['99999999999999999999'], '1'],
  ];
  for (const [orders, want] of cases) {
    const { p, made } = shopWith(orders.map(() => [0]));
    made.forEach(({ pkg }, i) => { pkg.c[1] = orders[i]; });
    const next = createPackage(p, 30, [made[0].product]);
    assert.equal(next.c[1], want, `orders ${JSON.stringify(orders)}`);
  }
});

test('references are the used slots in slot order', () => {
  const { p, made } = shopWith([[0], [2], [22]]);
  const pkg = createPackage(p, 30, [made[0].product, made[1].product]);
  // Move the second reference to slot 3, leaving slot 2 empty.
  pkg.s[10] = pkg.s[9]; pkg.s[20] = pkg.s[19];
  pkg.s[9] = '0'; pkg.s[19] = '0';
  assert.deepEqual(getReferences(pkg), [{ group: 1000, number: 1000 }, { group: 1001, number: 1001 }]);
  assert.deepEqual(packageProducts(p, pkg), [made[0].product, made[1].product]);
  pkg.s[10] = '4711';
  assert.deepEqual(packageProducts(p, pkg), [made[0].product], 'a reference without a product is left out');
  const variant = addVariant(p, made[2].product);
  assert.deepEqual(productVariants(p, variant), [made[2].product, variant]);
  assert.deepEqual(productUsage(p, variant), [made[2].pkg]);
});

test('a new package takes its title from the first product when no name is given', () => {
  const { p, made } = shopWith([[0], [2]]);
  const bundle = createPackage(p, 31, [made[1].product, made[0].product], { name: '', price: 250, description: 'A#B' });
  assert.equal(bundle.c[3], 'Rapier');
  assert.equal(bundle.comment, 'Rapier');
  assert.deepEqual([bundle.s[5], bundle.c[5], bundle.c[6]], ['250', '250', 'A#B']);
  assert.deepEqual([bundle.c[19], bundle.c[23], bundle.c[20]], ['1001|1000|', '1001|1000|', '2']);
  assert.deepEqual([bundle.s[4], bundle.c[25], bundle.c[21], bundle.c[14]], ['509', '509', '3', 'W Coin (P)']);
  assert.equal(createPackage(p, 32, [made[0].product], { name: 'Named' }).c[3], 'Named');
});

test('moving a package between categories', () => {
  const { p, made } = shopWith([[0], [2], [22, 31]]);
  const [a, b, c] = made.map((m) => m.pkg);
  // Staying in its own category keeps the order and stamps the currency again.
  a.c[1] = '7';
  a.s[4] = '1';
  setPackageCurrency(p, a, 30);
  assert.deepEqual([a.c[1], a.s[4]], ['7', '508']);
  // Into another tab: next order there, that tab's currency.
  setPackageCurrency(p, b, 31);
  assert.deepEqual([b.s[0], b.c[0], b.c[1], b.s[4], b.c[25], b.c[21], b.c[14], b.c[15]],
    ['31', '31', '2', '509', '509', '3', 'W Coin (P)', 'W Coin (P)']);
  assert.equal(getCurrency(p, 31).key, 'wcc2');
  assert.equal(getCurrency(p, 15).key, 'wcc2', 'a main tab has its own profile');
  assert.equal(getCurrency(p, 4242), undefined);
  // Same Main already in the destination.
  c.s[2] = a.s[2];
  assert.throws(() => setPackageCurrency(p, c, 30),
    { message: `Main ID ${a.s[2]} already exists in the destination category. Move stopped.` });
});

test('updatePackage applies its values in order', () => {
  const { p, made } = shopWith([[0], [2, 31]]);
  const { pkg } = made[0];
  updatePackage(p, pkg, {
    name: 'Renamed', description: 'one\r\ntwo\nthree', price: 300, category: 31, gift: true, bonus: 5, order: 9,
  });
  assert.deepEqual([pkg.c[3], pkg.comment, pkg.c[6]], ['Renamed', 'Renamed', 'one#two#three']);
  assert.deepEqual([pkg.s[5], pkg.c[5], pkg.s[0], pkg.s[4]], ['300', '300', '31', '509']);
  assert.deepEqual([pkg.s[7], pkg.c[9], pkg.s[6], pkg.c[1]], ['1', '184', '5', '9'], 'the order wins over the move');
  updatePackage(p, pkg, { gift: false });
  assert.deepEqual([pkg.s[7], pkg.c[9], pkg.c[3]], ['0', '185', 'Renamed']);
  // A refused move leaves the earlier values written (the caller discards the copy).
  tab(p, 'wcc').unmapped = true;
  assert.throws(() => updatePackage(p, pkg, { name: 'Later', category: 30 }), { message: PAYMENT });
  assert.equal(pkg.c[3], 'Later');
});

test('updateProduct writes columns and switches the mode', () => {
  const { made } = shopWith([[0]]);
  const { product } = made[0];
  updateProduct(product, {
    level: 7, skill: 1, luck: 1, option: 3, excellent: 63, ancient: 5, harmony: 9, item380: 1,
    durability: 30, sockets: [254, 254, 255, 255, 255], price: 80, name: 'Kris +7', quantity: 2,
  });
  assert.deepEqual(product.s.slice(2, 18), ['80', '0', '7', '1', '1', '3', '63', '5', '9', '1',
    '254', '254', '255', '255', '255', '30']);
  assert.deepEqual([product.c[5], product.c[1], product.comment, product.c[3]], ['80', 'Kris +7', 'Kris +7', '2']);
  updateProduct(product, { mode: 'time', duration: 86400 });
  assert.deepEqual([product.s[18], product.c[2], product.c[3], product.c[4], product.c[15], product.c[16]],
    ['86400', 'Duration', '86400', 'Sec.', '140', '386']);
  updateProduct(product, { mode: 'permanent' });
  assert.deepEqual([product.s[18], product.c[2], product.c[3], product.c[4], product.c[15], product.c[16]],
    ['0', 'Quantity', '86400', 'EA', '138', '680'], 'the display amount stays unless given');
});

test('a new duration keeps the client convention of its row', () => {
  // [client amount, unit, server duration] before; seconds written; client amount and unit after
  const cases = [
    ['604800', 'Day(s)', '604800', 1209600, '1209600', 'Day(s)'],  // seconds with the unit as a label
    ['7', 'Day', '604800', 2592000, '30', 'Day'],                     // a count of the unit
    ['7', 'Day', '604800', 90000, '90000', 'Sec.'],                   // not a whole number of days
    ['2', 'Hour(s)', '7200', 5400, '5400', 'Sec.'],
    ['60', 'Week', '60', 120, '120', 'Week'],                         // an unknown unit used as a label
    ['2', 'Week', '1209600', 604800, '604800', 'Sec.'],               // an unknown unit counted: not convertible
    ['86400', 'Sec.', '86400', 3600, '3600', 'Sec.'],
  ];
  for (const [amount, unit, seconds, next, wantAmount, wantUnit] of cases) {
    const { made } = shopWith([[0]]);
    const { product } = made[0];
    updateProduct(product, { mode: 'time', duration: 60 });
    Object.assign(product.c, { 3: amount, 4: unit });
    product.s[18] = seconds;
    const { note } = timedAmount(product, next);
    updateProduct(product, { duration: next });
    assert.deepEqual([product.s[18], product.c[3], product.c[4], product.c[2], product.c[15]],
      [String(next), wantAmount, wantUnit, 'Duration', '140'], `${amount}@${unit} -> ${next}`);
    assert.equal(Boolean(note), wantUnit !== unit, `note for ${amount}@${unit}`);
  }
});

test('a renamed row keeps an operator comment; a comment that was the old name follows the name', () => {
  const { p, made } = shopWith([[0]]);
  const { product, pkg } = made[0];
  product.comment = '[VIP 1] 30 DIAS';
  updateProduct(product, { name: 'Kris +7' });
  assert.deepEqual([product.c[1], product.comment], ['Kris +7', '[VIP 1] 30 DIAS']);
  updatePackage(p, pkg, { name: 'Kris offer' });
  assert.deepEqual([pkg.c[3], pkg.comment], ['Kris offer', 'Kris offer'], 'the comment was the old name');
});

test('setDisplayAndQtd sets both quantities of a permanent product', () => {
  const good = [['007', '7'], [1, '1'], ['255', '255']];
  for (const [given, want] of good) {
    const { made } = shopWith([[0]]);
    setDisplayAndQtd(made[0].product, given);
    assert.deepEqual([made[0].product.c[3], made[0].product.s[17]], [want, want]);
  }
  const quantity = 'Quantity must be an integer from 1 to 255 for this TXT profile.';
  const permanentOnly = 'Use this helper only for permanent Quantity products with server duration 0.';
  const timed = (row) => updateProduct(row, { duration: 60, mode: 'time' });
  const lingering = (row) => { row.s[18] = '60'; };
  const bad = [
    [0, null, quantity], [256, null, quantity], ['1.5', null, quantity], [' 5', null, quantity], ['', null, quantity],
    [5, timed, permanentOnly], [5, lingering, permanentOnly],
  ];
  for (const [given, prepare, message] of bad) {
    const { made } = shopWith([[0]]);
    if (prepare) prepare(made[0].product);
    const before = clone(made[0].product);
    assert.throws(() => setDisplayAndQtd(made[0].product, given), { message }, `quantity ${given}`);
    assert.deepEqual(made[0].product, before);
  }
  for (const row of [null, { s: [] }]) {
    assert.throws(() => setDisplayAndQtd(row, 5), { message: 'Select a product first.' });
  }
});

test('delivery facts and warnings', () => {
  const codes = (info) => info.warnings.map((w) => w.code);
  const cases = [
    // [item, display, qtd, timed, catalog?, overlap, warning codes]
    [0, '1', '20', false, true, 0, []],
    [0, '5', '5', true, true, 0, []],
    [0, '5', '5', false, true, 0, ['delivery-unverified', 'catalog-not-stackable']],
    [6159, '60', '50', false, true, 50, ['delivery-unverified', 'quantity-mismatch', 'catalog-overlap-limit']],
    [6159, '50', '50', false, true, 50, ['delivery-unverified']],
    [3584, '5', '5', false, true, null, ['delivery-unverified']],
    [6159, '60', '50', false, false, null, ['delivery-unverified', 'quantity-mismatch']],
  ];
  for (const [code, display, qtd, timed, withCatalog, overlap, want] of cases) {
    const { made } = shopWith([[code]]);
    const row = made[0].product;
    row.c[3] = display;
    row.s[17] = qtd;
    if (timed) row.c[2] = 'Duration';
    const info = deliveryInfo(row, withCatalog ? catalog : null);
    assert.equal(info.overlap, overlap);
    assert.deepEqual(codes(info), want, `item ${code} display ${display} qtd ${qtd}`);
  }
  const { made } = shopWith([[6159]]);
  made[0].product.c[3] = '60';
  made[0].product.s[17] = '50';
  const info = deliveryInfo(made[0].product, catalog);
  assert.deepEqual([info.display, info.qtd, info.duration, info.timed], [60, 50, 0, false]);
  assert.equal(info.warnings[1].message, 'Client display quantity (60) differs from server Qtd/durability (50). Review both fields; the editor will not silently synchronize them.');
  assert.equal(info.warnings[2].message, 'The requested quantity exceeds ItemOverlap=50 in the loaded catalog. Check the active client/server configuration before publishing.');
});

test('duplicating an offer whose group has three variants', () => {
  const { p, made } = shopWith([[0]]);
  const base = made[0].product;
  const v2 = addVariant(p, base);
  addVariant(p, base);
  updatePackage(p, made[0].pkg, { name: 'Kris pack', price: 900 });
  // The offer delivers the second variant.
  made[0].pkg.s[18] = v2.s[1];
  made[0].pkg.c[23] = `${v2.s[1]}|`;
  const before = clone(p);
  const copy = duplicatePackage(p, made[0].pkg);

  assert.deepEqual(p.products.slice(0, 3), before.products, 'the source products are unchanged');
  assert.deepEqual(p.packages[0], before.packages[0], 'the source offer is unchanged');
  const copies = p.products.slice(3);
  assert.deepEqual(copies.map((r) => [r.s[0], r.c[0], r.s[1], r.c[6]]),
    [['1001', '1001', '1003', '1003'], ['1001', '1001', '1004', '1004'], ['1001', '1001', '1005', '1005']]);
  assert.ok(copies.every((r) => !before.products.some((o) => o.id === r.id)), 'fresh internal ids');
  assert.deepEqual([copy.s[1], copy.s[2], copy.c[2], copy.c[1]], ['101', '101', '101', '2']);
  assert.deepEqual([copy.c[3], copy.comment, copy.s[5]], ['Kris pack (copy)', 'Kris pack (copy)', '900']);
  assert.deepEqual([copy.s[8], copy.s[18], copy.c[19], copy.c[23]], ['1001', '1004', '1001|', '1004|'],
    'the copy references the copy of the referenced variant');
  assert.notEqual(copy.id, made[0].pkg.id);
});

test('duplicating a bundle of two groups keeps the slot order', () => {
  const { p, made } = shopWith([[0], [2]]);
  const bundle = createPackage(p, 30, [made[1].product, made[0].product], { name: 'Duo' });
  // Slots 1 and 3 used, slot 2 empty.
  bundle.s[10] = bundle.s[9]; bundle.s[20] = bundle.s[19];
  bundle.s[9] = '0'; bundle.s[19] = '0';
  const copy = duplicatePackage(p, bundle);
  assert.deepEqual(p.products.slice(2).map((r) => [r.s[0], r.s[1], r.s[3]]),
    [['1002', '1002', '2'], ['1003', '1003', '0']]);
  assert.deepEqual([copy.s[8], copy.s[9], copy.s[10], copy.s[18], copy.s[19], copy.s[20]],
    ['1002', '0', '1003', '1002', '0', '1003']);
  assert.deepEqual([copy.c[19], copy.c[23], copy.c[20]], ['1002|1003|', '1002|1003|', '2']);
});

test('refusals leave the project as it was', () => {
  const intoGp = (p) => createPackage(p, 32, [p.products[0]]);
  const refusals = [
    ['createProduct without item', (p) => createProduct(p, null), 'Select an item from the catalog.'],
    ['createPackage of no products', (p) => createPackage(p, 30, []), 'A package can contain between 1 and 10 products.'],
    ['createPackage of eleven products', (p) => createPackage(p, 30, Array(11).fill(p.products[0])),
      'A package can contain between 1 and 10 products.'],
    ['createPackage of two variants', (p) => createPackage(p, 30, [p.products[0], p.products[2]]),
      'Each product in a bundle must have a distinct Group ID.'],
    ['createPackage into a main tab', (p) => createPackage(p, 10, [p.products[0]]), 'Select a category, not a main tab.'],
    ['createPackage into a missing category', (p) => createPackage(p, 99, [p.products[0]]), 'Select a category, not a main tab.'],
    ['createPackage into an unmapped tab', intoGp, PAYMENT, (p) => { tab(p, 'gp').unmapped = true; }],
    ['createPackage into a tab without label', intoGp, PAYMENT, (p) => { tab(p, 'gp').label = ' '; }],
    ['createPackage into a tab with a text code', intoGp, PAYMENT, (p) => { tab(p, 'gp').kind = '5'; }],
    ['move into a main tab', (p) => setPackageCurrency(p, p.packages[0], 15), 'Select a valid category.'],
    ['move into a tab with a null code', (p) => setPackageCurrency(p, p.packages[0], 31), PAYMENT, (p) => { tab(p, 'wcc2').server = null; }],
    ['variant of a bundled group', (p) => addVariant(p, p.products[1]), 'Variants are only available for single-product packages.'],
    ['duplicate over a missing product', (p) => duplicatePackage(p, p.packages[1]),
      'The offer references product 1000:4711, which does not exist. Fix or remove that reference before duplicating the offer.',
      (p) => { p.packages[1].s[19] = '4711'; }],
    ['duplicate over a non-numeric slot', (p) => duplicatePackage(p, p.packages[1]),
      'The offer references product x:1001, which does not exist. Fix or remove that reference before duplicating the offer.',
      (p) => { p.packages[1].s[8] = 'x'; }],
  ];
  const { p: original, made } = shopWith([[0], [2]]);
  addVariant(original, made[0].product); // products: 0 (g1000), 1 (g1001), 2 (g1000 variant)
  createPackage(original, 31, [made[1].product, made[0].product]); // bundle uses group 1001
  original.packages.splice(1, 1); // packages: 0 single Kris, 1 the bundle
  // Each case: the refused call, its message, and what sets up the fault first.
  for (const [name, run, message, setUp] of refusals) {
    const work = clone(original);
    setUp?.(work);
    const prepared = clone(work);
    assert.throws(() => run(work), { message }, name);
    assert.deepEqual(work, prepared, `${name}: refused before any change`);
  }
});
