// The batch tools' pure part: price scaling and the group-once rule, the
// components a new bundle copies and the copy itself, and the currency code
// profiles with the re-stamp of every offer.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { assertProject, clone } from '../../web/core/project.mjs';
import { addVariant } from '../../web/core/copies.mjs';
import { createPackage, createProduct, updatePackage, updateProduct } from '../../web/core/offers.mjs';
import { itemIndex } from '../../web/core/shoprows.mjs';
import { validate } from '../../web/core/checks.mjs';
import {
  MSG, addBundle, bundleSources, priceChanges, priceValues, pricesLabel, pricesSummary, readBundleInput, readPercent,
  scalePrice,
} from '../../web/core/bulk.mjs';
import { INVALID_PROFILE, editedProfiles, restampPackages } from '../../web/app/structure/currencies.mjs';
import { catalog, item, shopWith } from '../fixtures/rules/shop.mjs';

test('a price times 1 + percent / 100, rounded to the nearest whole number, halves upwards, without binary error', () => {
  const cases = [
    [5, 10, 6n], [4, 10, 4n], [15, -10, 14n], [10, -5, 10n], [25, 30, 33n], [2, 25, 3n],
    [100, -100, 0n], [7, 0, 7n], [1999, -33.3, 1333n], [-5, 10, -5n], [0.5, 0, 1n],
    [100000000, 0.0000005, 100000001n], // the percentage written "5e-7": 100000000.5 rounds up
    [2147483647, 0, 2147483647n], [2147483647, 100000, 2149631130647n],
  ];
  for (const [price, percent, expected] of cases) assert.equal(scalePrice(price, percent), expected, `${price} ${percent}%`);
});

test('the percentage field: a finite number from -100 to 100000, any decimals; the label in shortest form', () => {
  for (const good of ['-100', '100000', ' 12.345 ', '-10.0', '1e2']) assert.equal(typeof readPercent(good), 'number', good);
  for (const bad of ['', '  ', '-100.01', '100001', 'abc', 'Infinity', undefined]) {
    assert.throws(() => readPercent(bad), { message: 'Invalid percentage.' }, String(bad));
  }
  assert.equal(pricesLabel(readPercent('-10.0'), 3), 'Prices -10% for 3 offers');
  assert.equal(pricesLabel(readPercent('12.50'), 1), 'Prices 12.5% for 1 offers');
});

/**
 * A: X (with its variant X2); B: X again; C: the bundle Y + Z; D: Y again, in
 * the second tab. Prices 100 / 10 for packages / products unless changed.
 */
function sharedShop() {
  const { p, made } = shopWith([[0], [2]]);
  const [{ product: x, pkg: a }, { product: y, pkg: d }] = made;
  const x2 = addVariant(p, x);
  const b = createPackage(p, 30, [x], { name: 'B' });
  const z = createProduct(p, item(7181), { price: 10 });
  const c = createPackage(p, 30, [y, z], { name: 'C' });
  updatePackage(p, d, { category: 31 });
  for (const row of [x, x2, y]) row.s[2] = row.c[5] = '10';
  return { p, a, b, c, d, x, x2, y, z };
}

test('a price change touches each selected offer and each product of their groups once, and nothing else', () => {
  const { p, a, b, c, d, x, x2, y, z } = sharedShop();
  const changes = priceChanges(p, new Set([d.id, a.id, b.id]), -10);
  const byId = (list) => Object.fromEntries(list.map(({ id, server, client }) => [id, [server, client]]));
  assert.deepEqual(byId(changes.packages), { [a.id]: ['90', '90'], [b.id]: ['90', '90'], [d.id]: ['90', '90'] });
  // X is referenced by two selected offers: its group changes once (9, not 8);
  // Y changes although the unselected bundle C uses it too; Z and C do not.
  assert.deepEqual(byId(changes.products), { [x.id]: ['9', '9'], [x2.id]: ['9', '9'], [y.id]: ['9', '9'] });
  assert.deepEqual([changes.packages.length, changes.products.length, changes.offers, changes.differing], [3, 3, 3, 0]);
  assert.ok(!(c.id in byId(changes.packages)) && !(z.id in byId(changes.products)));

  assert.deepEqual(priceChanges(p, [a.id], 0), {
    packages: [], products: [], offers: 1, differing: 0,
  }, 'no row changes at 0 %');
  assert.deepEqual(priceChanges(p, [a.id], -100).products.map((row) => row.server), ['0', '0']);
});

test('server and client prices each change from their own value; a side that stays is not written', () => {
  const { p, a, x, x2 } = sharedShop();
  x.c[5] = '2';   // the client price of X differs from its server price 10
  x2.s[2] = '0';  // 150 % of 0 is 0: this side stays as written
  const changes = priceChanges(p, [a.id], 50);
  const byId = Object.fromEntries(changes.products.map(({ id, server, client }) => [id, [server, client]]));
  assert.deepEqual(byId[x.id], ['15', '3']);
  assert.deepEqual(byId[x2.id], [undefined, '15']);
  assert.equal(changes.differing, 2);
  assert.match(pricesSummary(changes), /^Prices changed on 1 offer and 2 products\. 2 rows had different server and client prices/);
  const q = clone(p);
  for (const row of changes.products) updateProduct(q.products.find((r) => r.id === row.id), priceValues(row));
  const after = q.products.find((r) => r.id === x2.id);
  assert.deepEqual([after.s[2], after.c[5]], ['0', '15']);
});

test('a result above 2147483647 or a price that is no number refuses the whole change', () => {
  const { p, a, b, x2 } = sharedShop();
  x2.s[2] = '2000000000';
  assert.throws(() => priceChanges(p, [a.id], 10), { message: 'The resulting price exceeds the limit of 2147483647.' });
  assert.equal(priceChanges(p, [a.id], 7).products.length, 2, 'one below the limit passes');
  b.s[5] = '12x';
  assert.throws(() => priceChanges(p, [b.id], 10), /^Error: The offer “B” has a price that is not a number \(“12x”\)/);
});

test('bundle sources: base variants in project and slot order, the price sum, and each refusal', () => {
  const { p, a, b, c, d, x, y, z } = sharedShop();
  const sources = bundleSources(p, new Set([c.id, a.id]));
  assert.deepEqual(sources.selected, [a, c], 'project order, not ticking order');
  assert.deepEqual(sources.components, [x, y, z], 'X without its variant X2, then both components of C');
  assert.equal(sources.price, 200);

  const ten = createPackage(p, 30, Array.from({ length: 9 }, () => createProduct(p, item(6159))), { name: 'Nine' });
  const dangling = clone(b);
  dangling.id = 'dangling';
  dangling.s[18] = '4242';
  p.packages.push(dangling);
  const refusals = [
    [[a.id], MSG.fewOffers],
    [[], MSG.fewOffers],
    [[ten.id, c.id], MSG.tooMany],              // 9 + 2 components
    [[ten.id, a.id], null],                      // 9 + 1 is allowed
    [[a.id, d.id], MSG.tabs],                    // tabs, even if they shared a profile
    [[a.id, 'dangling'], /references product 1000:4242, which does not exist/],
  ];
  for (const [ids, message] of refusals) {
    if (message === null) assert.equal(bundleSources(p, ids).components.length, 10);
    else assert.throws(() => bundleSources(p, ids), typeof message === 'string' ? { message } : message, ids.join());
  }
});

test('the new bundle copies every column of each component but group, number and price, and leaves the sources alone', () => {
  const { p, a, c, x, y, z } = sharedShop();
  x.s[4] = '13';
  x.c[3] = '5';
  x.comment = 'hand-written comment';
  const before = clone(p);
  const { components } = bundleSources(p, [a.id, c.id]);
  const next = clone(p);
  const { pkg, products } = addBundle(next, {
    components, category: a.s[0], name: 'Trio', price: '250',
  }, itemIndex(catalog));
  assertProject(next);
  assert.deepEqual(p, before);
  assert.equal(products.length, 3);
  products.forEach((row, i) => {
    const source = components[i];
    const group = row.s[0];
    assert.deepEqual([row.c[0], row.c[6]], [group, row.s[1]]);
    assert.notEqual(row.s[1], source.s[1], 'a new number');
    assert.ok(!next.products.some((other) => other !== row && other.s[0] === group), 'a group of its own');
    const keep = (values, skip) => values.filter((v, k) => !skip.includes(k));
    assert.deepEqual(keep(row.s, [0, 1, 2]), keep(source.s, [0, 1, 2]));
    assert.deepEqual(keep(row.c, [0, 5, 6]), keep(source.c, [0, 5, 6]));
    assert.deepEqual([row.s[2], row.c[5], row.comment], ['0', '0', source.comment]);
  });
  assert.deepEqual([pkg.s[0], pkg.s[5], pkg.c[3]], ['30', '250', 'Trio']);
  assert.deepEqual(pkg.s.slice(8, 11), products.map((row) => row.s[0]));
  const errors = (project) => validate(project, catalog).filter((issue) => issue.level === 'error').length;
  assert.equal(errors(next), errors(p), 'the bundle adds no error');
  // An item the catalog lacks is copied under its own code and name.
  y.s[3] = '4242';
  y.c[1] = 'Unknown thing';
  const copy = clone(p);
  const made = addBundle(copy, { components: bundleSources(p, [a.id, c.id]).components, category: '30', name: 'X', price: '1' }, itemIndex(catalog));
  assert.deepEqual([made.products[1].s[3], made.products[1].c[1]], ['4242', 'Unknown thing']);
});

test('the bundle dialog input: a writable name and a price of digits up to the limit', () => {
  assert.deepEqual(readBundleInput('  Trio ', '0250'), { name: 'Trio', price: '250' });
  assert.deepEqual(readBundleInput('Max', '2147483647'), { name: 'Max', price: '2147483647' });
  for (const [name, price] of [['', '1'], ['   ', '1'], ['a@b', '1'], ['a\nb', '1'], ['a\tb', '1'],
    ['Trio', ''], ['Trio', '-1'], ['Trio', '1.5'], ['Trio', '2147483648'], ['Trio', '1e3']]) {
    assert.throws(() => readBundleInput(name, price), { message: 'Invalid name or price.' }, `${JSON.stringify(name)} ${price}`);
  }
});

test('currency profiles: every tab needs three codes 0-65535 and a writable label; offers are stamped again', () => {
  const { p, a, d } = sharedShop();
  const values = (over = {}) => ({
    'server-0': '601', 'client-0': '602', 'kind-0': '7', 'label-0': '  Gold  ',
    'server-1': '509', 'client-1': '509', 'kind-1': '3', 'label-1': 'W Coin (P)',
    'server-2': '0', 'client-2': '0', 'kind-2': '5', 'label-2': 'Goblin Point',
    ...over,
  });
  for (const over of [{ 'server-0': '' }, { 'client-1': '65536' }, { 'kind-2': '1.5' }, { 'kind-2': '-1' },
    { 'label-0': '   ' }, { 'label-1': 'W@C' }, { 'label-2': 'Go\nblin' }, { 'label-2': 'Go\tblin' }]) {
    assert.throws(() => editedProfiles(p.currencies, values(over)), { message: INVALID_PROFILE }, JSON.stringify(over));
  }
  const unmapped = clone(p.currencies);
  Object.assign(unmapped[2], { unmapped: true, server: undefined, client: undefined, kind: undefined, label: '' });
  assert.throws(() => editedProfiles(unmapped, values({ 'server-2': '', 'client-2': '', 'kind-2': '', 'label-2': '' })), { message: INVALID_PROFILE });

  const profiles = editedProfiles(unmapped, values());
  assert.deepEqual(profiles[0], { ...p.currencies[0], server: 601, client: 602, kind: 7, label: 'Gold', unmapped: false });
  assert.equal(profiles[2].unmapped, false);
  const next = clone(p);
  next.currencies = profiles;
  restampPackages(next);
  const stamped = next.packages.find((pkg) => pkg.id === a.id);
  assert.deepEqual([stamped.s[4], stamped.c[25], stamped.c[21], stamped.c[14], stamped.c[15], stamped.s[5]],
    ['601', '602', '7', 'Gold', 'Gold', '100']);
  assert.deepEqual(next.packages.find((pkg) => pkg.id === d.id).c, p.packages.find((pkg) => pkg.id === d.id).c, 'the other tab keeps its values');

  // An offer whose category is missing stops the whole change, naming the offer.
  next.packages[0].s[0] = '99';
  assert.throws(() => restampPackages(next), { message: `Offer #${next.packages[0].s[2]} “Kris”: Select a valid category.` });
});
