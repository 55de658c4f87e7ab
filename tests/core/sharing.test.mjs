// Changes that copy only what they change: a change on a working project
// leaves the project it started from exactly as it was, and the finished
// project shares every list and row the change did not write.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { freezeRows } from '../../web/core/project.mjs';
import { finishChange, own, workingProject } from '../../web/core/sharing.mjs';
import {
  createPackage, createProduct, setPackageCurrency, updatePackage, updateProduct,
} from '../../web/core/offers.mjs';
import {
  addCategory, assignRubricPayment, moveCategory, moveOffersToCategory, renameCategory,
} from '../../web/core/tabs.mjs';
import { deleteOffer, resetOptions } from '../../web/core/offeredits.mjs';
import { item, shopWith, tab } from '../fixtures/rules/shop.mjs';

/** A frozen shop of four offers in category 30 and one in 31, as the client holds it. */
function frozenShop() {
  const { p } = shopWith([[0], [2], [7181], [26], [22, 31]]);
  return freezeRows(p);
}

/** Runs `change` the way a commit does; returns the new project and a snapshot check of the old one. */
function change(p, edit) {
  const before = JSON.stringify(p);
  const work = workingProject(p);
  const result = edit(work);
  const next = finishChange(work);
  assert.equal(JSON.stringify(p), before, 'the project before is unchanged');
  return { next, result };
}

/** How many rows of each list are new objects (a list the change never read is the old list itself). */
function sharing(p, next) {
  const out = {};
  for (const list of ['products', 'packages', 'categories', 'currencies']) {
    const old = new Set(p[list]);
    out[list] = next[list].filter((row) => !old.has(row)).length;
  }
  return out;
}

test('each operation copies only the rows it writes; the rest is shared, and frozen', () => {
  const cases = [
    ['a price', (p) => updatePackage(p, p.packages[1], { price: 250 }),
      { products: 0, packages: 1, categories: 0, currencies: 0 }],
    ['a product option, owned by the caller', (p) => updateProduct(own(p, 'products', p.products[2]), { level: 7 }),
      { products: 1, packages: 0, categories: 0, currencies: 0 }],
    ['a category name', (p) => renameCategory(p, p.categories[1].id, 'Gems'),
      { products: 0, packages: 0, categories: 1, currencies: 0 }],
    ['a move of two offers', (p) => moveOffersToCategory(p, [p.packages[0].id, p.packages[1].id], 31),
      { products: 0, packages: 2, categories: 0, currencies: 0 }],
    ['a move within its own category stamps only what differs', (p) => setPackageCurrency(p, p.packages[0], 30),
      { products: 0, packages: 0, categories: 0, currencies: 0 }],
    ['a tab profile given again: no offer differs', (p) => assignRubricPayment(p, 'wcc', tab(p, 'wcc')),
      { products: 0, packages: 0, categories: 0, currencies: 1 }],
    ['reordering categories writes the orders that change', (p) => moveCategory(p, addCategory(p, 'B', 'wcc').id, -1),
      { products: 0, packages: 0, categories: 2, currencies: 0 }],
    ['resetting options', (p) => resetOptions(p, p.products[0].id),
      { products: 1, packages: 0, categories: 0, currencies: 0 }],
    ['deleting an offer', (p) => deleteOffer(p, p.packages[3].id),
      { products: 0, packages: 0, categories: 0, currencies: 0 }],
    ['a new offer', (p) => createPackage(p, 30, [createProduct(p, item(7181))]),
      { products: 1, packages: 1, categories: 0, currencies: 0 }],
  ];
  for (const [label, edit, expected] of cases) {
    const p = frozenShop();
    const { next } = change(p, edit);
    assert.deepEqual(sharing(p, next), expected, label);
    for (const list of ['products', 'packages', 'categories', 'currencies']) {
      for (const row of next[list]) assert.ok(Object.isFrozen(row) && (!row.s || Object.isFrozen(row.s)), `${label}: ${list} frozen`);
    }
    assert.deepEqual(Object.keys(next), Object.keys(p), `${label}: same keys in the same order`);
  }
});

test('a write to a shared row without owning it fails, and a working list change stays in the change', () => {
  const p = frozenShop();
  assert.throws(() => { p.packages[0].s[5] = '1'; }, TypeError);
  const work = workingProject(p);
  assert.throws(() => updateProduct(work.products[0], { level: 3 }), TypeError);
  const mine = own(work, 'products', work.products[0]);
  assert.equal(own(work, 'products', mine), mine, 'owned once');
  updateProduct(mine, { level: 3 });
  const next = finishChange(work);
  assert.deepEqual([p.products[0].s[4], next.products[0].s[4]], ['0', '3']);
  assert.equal(next.products[1], p.products[1]);
  assert.equal(next.packages, p.packages, 'a list the change never read is the old list');
});
