import { test } from 'node:test';
import assert from 'node:assert/strict';
import { CURRENCIES } from '../../web/core/layout.mjs';
import { clone, newProject } from '../../web/core/project.mjs';
import { createPackage, createProduct } from '../../web/core/offers.mjs';
import {
  CATEGORY_NAME_LIMIT, addCategory, addRubric, assignRubricPayment, categoryName, deleteCategory,
  deleteRubric, duplicateCategory, hasPaymentProfile, moveCategory, moveCategoryToRubric,
  moveOffersToCategory, moveRubric, orderedCategories, orderedRubrics, renameCategory, renameRubric,
} from '../../web/core/tabs.mjs';
import { category, item, shopWith, tab } from '../fixtures/rules/shop.mjs';

const PAYMENT = 'Choose a valid payment profile. The tab name does not determine the currency charged.';
const WCC = CURRENCIES[0];
const ids = (rows) => rows.map((row) => Number(row.c[0]));

test('payment profile completeness', () => {
  const cases = [
    [WCC, true],
    [{ server: 0, client: 0, kind: 0, label: 'x' }, true],
    [{ ...WCC, unmapped: true }, false],
    [{ ...WCC, server: null }, false],
    [{ ...WCC, client: 65536 }, false],
    [{ ...WCC, kind: 1.5 }, false],
    [{ ...WCC, kind: '2' }, false],
    [{ ...WCC, label: '   ' }, false],
    [{ ...WCC, label: 'W@C' }, false],
    [{ ...WCC, label: 'W\tC' }, false],
    [{ ...WCC, label: 'W\u007fC' }, false],
    [null, false],
    [undefined, false],
  ];
  for (const [rec, want] of cases) assert.equal(hasPaymentProfile(rec), want, JSON.stringify(rec));
});

test('names are trimmed and limited to 15 code points', () => {
  const required = 'A name is required and cannot contain @ or control characters.';
  const tooLong = 'Tab and category names are limited to 15 characters in this editor.';
  assert.equal(CATEGORY_NAME_LIMIT, 15);
  const cases = [
    ['  Specials  ', 'Specials'],
    ['\u{1F381}'.repeat(15), '\u{1F381}'.repeat(15)],
    [` ${'a'.repeat(15)} `, 'a'.repeat(15)],
    ['a'.repeat(16), tooLong],
    ['\u{1F381}'.repeat(16), tooLong],
    ['   ', required],
    ['A@B', required],
    ['A\nB', required],
    [null, required],
  ];
  for (const [text, want] of cases) {
    if (want === required || want === tooLong) assert.throws(() => categoryName(text), { message: want }, JSON.stringify(text));
    else assert.equal(categoryName(text), want);
  }
});

test('new tabs and categories take the lowest free identifier from 30', () => {
  const p = newProject();
  const added = addRubric(p, 'Extra', WCC, { initialCategory: 'First' });
  const rows = p.categories.slice(-2);
  assert.deepEqual(rows.map((r) => r.c), [
    ['33', 'Extra', '200', '201', '33', '4', '1'],
    ['34', 'First', '200', '201', '33', '1', '0'],
  ]);
  assert.match(added.key, /^rubric-./);
  assert.deepEqual({ ...added, key: 'k' }, { key: 'k', name: 'Extra', root: 33, server: 508, client: 508, kind: 2, label: 'W Coin (C)' });
  assert.equal(p.currencies.at(-1), added);
  deleteCategory(p, category(p, 31).id);
  assert.equal(addCategory(p, 'Again', 'wcc').c[0], '31', 'a freed identifier is reused');
  const byRoot = addCategory(p, 'By root', 33);
  assert.deepEqual([byRoot.c[0], byRoot.c[4], byRoot.c[5]], ['35', '33', '2']);
  // Identifiers below 30 are never handed out, even when free.
  const q = newProject();
  q.categories = q.categories.filter((r) => r.c[0] !== '10');
  assert.equal(addCategory(q, 'Low', 'wcc2').c[0], '33');
  // A blank initial category name means none.
  const before = p.categories.length;
  addRubric(p, 'Solo', WCC, { initialCategory: '  ' });
  assert.equal(p.categories.length, before + 1);
});

test('renaming tabs and categories', () => {
  const p = newProject();
  renameRubric(p, 'gp', ' Goblins ');
  assert.deepEqual([tab(p, 'gp').name, category(p, 20).c[1], tab(p, 'gp').server], ['Goblins', 'Goblins', 0]);
  renameCategory(p, category(p, 32).id, 'Boosts');
  assert.equal(category(p, 32).c[1], 'Boosts');
});

test('ordering and moving tabs', () => {
  const p = newProject();
  category(p, 10).c[5] = '9';
  category(p, 15).c[5] = '5';
  category(p, 20).c[5] = '1';
  p.currencies.push({ key: 'orphan', name: 'Orphan', root: 60, server: 1, client: 1, kind: 1, label: 'O' });
  assert.deepEqual(orderedRubrics(p).map((t) => t.key), ['gp', 'wcc2', 'wcc', 'orphan']);
  assert.equal(moveRubric(p, 'gp', -1), false);
  assert.equal(moveRubric(p, 'orphan', 1), false);
  assert.equal(category(p, 20).c[5], '1', 'nothing renumbered at an end');
  assert.equal(moveRubric(p, 'wcc', -1), true);
  assert.deepEqual(p.currencies.map((t) => t.key), ['gp', 'wcc', 'wcc2', 'orphan']);
  assert.deepEqual([20, 10, 15].map((id) => category(p, id).c[5]), ['1', '2', '3'], 'gaps closed');
  assert.throws(() => moveRubric(p, 'wcc', 2), { message: 'Invalid direction.' });
  assert.throws(() => moveRubric(p, 'gone', 1), { message: 'The main tab no longer exists.' });
});

test('ordering and moving categories within a tab', () => {
  const p = newProject();
  const b = addCategory(p, 'B', 'wcc');
  const c = addCategory(p, 'C', 'wcc');
  category(p, 30).c[5] = '5';
  assert.deepEqual(ids(orderedCategories(p, 10)), [b, c, category(p, 30)].map((r) => Number(r.c[0])));
  assert.deepEqual(ids(orderedCategories(p)), [31, 32, 33, 34, 30]);
  assert.equal(moveCategory(p, c.id, 1), true);
  assert.deepEqual(ids(orderedCategories(p, 10)), [33, 30, 34]);
  assert.deepEqual(orderedCategories(p, 10).map((r) => r.c[5]), ['1', '2', '3']);
  assert.equal(moveCategory(p, b.id, -1), false);
  assert.throws(() => moveCategory(p, b.id, 0), { message: 'Invalid direction.' });
  assert.throws(() => moveCategory(p, category(p, 10).id, 1), { message: 'The category no longer exists.' });
});

test('moving a category to another tab re-stamps its offers', () => {
  const { p, made } = shopWith([[0], [2, 31]]);
  const row = category(p, 30);
  moveCategoryToRubric(p, row.id, 'wcc2');
  assert.deepEqual([row.c[0], row.c[4], row.c[5]], ['30', '15', '2']);
  const { pkg } = made[0];
  assert.deepEqual([pkg.s[0], pkg.s[4], pkg.c[25], pkg.c[21], pkg.c[14], pkg.c[15], pkg.s[5]],
    ['30', '509', '509', '3', 'W Coin (P)', 'W Coin (P)', '100']);
  assert.equal(moveCategoryToRubric(p, row.id, 'wcc2'), row, 'already there: unchanged');
  // Without offers a category may go to a tab that has no profile yet.
  tab(p, 'gp').unmapped = true;
  const empty = addCategory(p, 'Empty', 'wcc');
  moveCategoryToRubric(p, empty.id, 'gp');
  assert.equal(empty.c[4], '20');
  assert.throws(() => moveCategoryToRubric(p, row.id, 'gp'), { message: PAYMENT });
});

test('assigning a payment profile re-stamps every offer of the tab and no other', () => {
  const { p, made } = shopWith([[0], [2], [22, 31]]);
  const second = addCategory(p, 'Second', 'wcc');
  const third = made[1].pkg;
  moveOffersToCategory(p, [third.id], Number(second.c[0]));
  // A category ID that is not a number names no row, even when a row of this
  // tab has an ID that is not a number either.
  p.categories.push({ id: 'odd', c: ['x', 'Odd', '200', '201', '10', '9', '0'] });
  made[2].pkg.s[0] = 'y';
  const other = clone(made[2].pkg);
  tab(p, 'wcc').unmapped = true;
  const source = { server: 700, client: 701, kind: 9, label: 'Ruud', key: 'ignored', root: 999 };
  const result = assignRubricPayment(p, 'wcc', source);
  assert.equal(result, tab(p, 'wcc'));
  assert.deepEqual({ ...result }, { key: 'wcc', name: 'WCoin C', root: 10, server: 700, client: 701, kind: 9, label: 'Ruud' });
  for (const pkg of [made[0].pkg, third]) {
    assert.deepEqual([pkg.s[4], pkg.c[25], pkg.c[21], pkg.c[14], pkg.c[15], pkg.s[5]], ['700', '701', '9', 'Ruud', 'Ruud', '100']);
  }
  assert.deepEqual(made[2].pkg, other);
  // An offer sitting directly in the main-tab row cannot be stamped.
  made[0].pkg.s[0] = '10';
  assert.throws(() => assignRubricPayment(p, 'wcc', WCC), { message: 'Select a valid category.' });
});

test('moving offers is all or nothing', () => {
  const { p, made } = shopWith([[0], [2, 31], [22, 32], [26]]);
  const [a, b, c, d] = made.map((m) => m.pkg);
  const count = moveOffersToCategory(p, [c.id, b.id, a.id], 30);
  assert.equal(count, 3);
  assert.deepEqual([a, b, c, d].map((pkg) => [pkg.s[0], pkg.c[1], pkg.s[4]]),
    [['30', '1', '508'], ['30', '3', '508'], ['30', '4', '508'], ['30', '2', '508']],
    'moved offers get the next orders in project order; those already there stay');
  // Two selected offers with one Main, from different categories.
  b.s[2] = '500';
  c.s[2] = '500';
  moveOffersToCategory(p, [b.id], 31);
  const before = clone(p);
  assert.throws(() => moveOffersToCategory(p, [b.id, c.id], 32),
    { message: 'The destination would have two offers with Main ID 500. The move was stopped without applying changes.' });
  assert.throws(() => moveOffersToCategory(p, [c.id], 31),
    { message: 'The destination would have two offers with Main ID 500. The move was stopped without applying changes.' });
  assert.deepEqual(p, before);
});

test('deleting categories and tabs', () => {
  const { p, made } = shopWith([[0], [2]]);
  const row = category(p, 30);
  assert.throws(() => deleteCategory(p, row.id),
    { message: 'The category contains 2 offers. Choose where to move them; they are not deleted automatically.' });
  assert.throws(() => deleteCategory(p, row.id, { moveTo: 30 }),
    { message: 'The category contains 2 offers. Choose where to move them; they are not deleted automatically.' });
  assert.equal(deleteCategory(p, row.id, { moveTo: 31 }), 2);
  assert.equal(category(p, 30), undefined);
  assert.deepEqual(made.map((m) => [m.pkg.s[0], m.pkg.s[4]]), [['31', '509'], ['31', '509']]);
  assert.equal(p.products.length, 2, 'products are never deleted here');
  assert.equal(deleteCategory(p, addCategory(p, 'Empty', 'wcc').id), 0);

  assert.throws(() => deleteRubric(p, 'wcc2'),
    { message: 'The tab contains offers. Move its categories or offers before deleting it. No products were removed.' });
  addCategory(p, 'Extra', 'gp');
  deleteRubric(p, 'gp');
  assert.deepEqual(p.currencies.map((t) => t.key), ['wcc', 'wcc2']);
  assert.deepEqual(ids(p.categories), [10, 15, 31]);
  const single = newProject();
  deleteRubric(single, 'wcc');
  deleteRubric(single, 'wcc2');
  assert.throws(() => deleteRubric(single, 'gp'), { message: 'Keep at least one main tab.' });
});

test('duplicating a category with its offers', () => {
  const { p, made } = shopWith([[0], [2]]);
  const bundle = createPackage(p, 30, [made[0].product, made[1].product], { name: 'Duo' });
  made[0].pkg.c[3] = 'Kris Offer';
  made[0].pkg.comment = 'Kris Offer';
  category(p, 30).c[1] = 'Seventeen chars!!';
  const before = clone(p);
  const copyRow = duplicateCategory(p, category(p, 30).id, { copyOffers: true });
  assert.deepEqual(copyRow.c, ['33', 'Seventeen cha 2', '200', '201', '10', '2', '0']);
  const copies = p.packages.slice(3);
  assert.deepEqual(copies.map((pkg) => [pkg.s[0], pkg.c[0], pkg.c[1], pkg.s[2], pkg.c[3], pkg.comment]), [
    ['33', '33', '1', '103', 'Kris Offer', 'Kris Offer'],
    ['33', '33', '2', '104', 'Rapier', 'Rapier'],
    ['33', '33', '3', '105', 'Duo', 'Duo'],
  ]);
  assert.deepEqual(copies[2].c[19], '1004|1005|', 'the copied bundle uses its own new products');
  assert.equal(p.products.length, 6);
  assert.deepEqual(p.packages.slice(0, 3), before.packages);
  const plain = duplicateCategory(p, category(p, 31).id);
  assert.deepEqual([plain.c[1], plain.c[4]], ['Special 2', '15']);
  assert.equal(p.packages.length, 6);
});

test('refused tab and category operations', () => {
  const unmap = (p) => { tab(p, 'gp').unmapped = true; };
  const fill = (p, count) => p.categories.push(...Array.from({ length: count },
    (_, i) => ({ id: `x${i}`, c: [String(100 + i), 'F', '200', '201', '10', '1', '0'] })));
  const refusals = [
    ['add a tab with a bad name', (p) => addRubric(p, 'a@b', WCC), 'A name is required and cannot contain @ or control characters.'],
    ['add a tab with a bad first category', (p) => addRubric(p, 'Ok', WCC, { initialCategory: 'x'.repeat(16) }),
      'Tab and category names are limited to 15 characters in this editor.'],
    ['add a tab without profile', (p) => addRubric(p, 'Ok', { ...WCC, label: '' }), PAYMENT],
    ['add a tab beyond the row limit', (p) => addRubric(p, 'Ok', WCC, { initialCategory: 'One' }),
      'The category safety limit has been reached.', (p) => fill(p, 9993)],
    ['add a tab after order 65535', (p) => addRubric(p, 'Ok', WCC),
      'Tab display order exceeds 65535. Reorder the tabs before adding another.', (p) => { category(p, 20).c[5] = '65535'; }],
    ['add a category to a missing tab', (p) => addCategory(p, 'Ok', 'nope'), 'Choose a main tab.'],
    ['add a category by an empty tab argument', (p) => addCategory(p, 'Ok', ''), 'Choose a main tab.'],
    ['add a category at the row limit', (p) => addCategory(p, 'Ok', 'wcc'),
      'The safety limit of 10,000 categories has been reached.', (p) => fill(p, 9994)],
    ['add a category after order 65535', (p) => addCategory(p, 'Ok', 'wcc'),
      'Category display order exceeds 65535. Reorder the list before adding another.', (p) => { category(p, 30).c[5] = '65535'; }],
    ['rename a tab without main-tab row', (p) => renameRubric(p, 'wcc2', 'Ok'),
      'The root IBSCategory row is missing.', (p) => { category(p, 15).c[6] = '0'; }],
    ['rename a missing tab', (p) => renameRubric(p, 'nope', 'Ok'), 'The main tab no longer exists.'],
    ['rename a main tab as a category', (p) => renameCategory(p, category(p, 10).id, 'Ok'), 'The category no longer exists.'],
    ['assign an incomplete profile', (p) => assignRubricPayment(p, 'wcc', { ...WCC, unmapped: true }), PAYMENT],
    ['assign to a missing tab', (p) => assignRubricPayment(p, 'nope', WCC), 'The main tab no longer exists.'],
    ['move a category to a missing tab', (p) => moveCategoryToRubric(p, category(p, 30).id, 'nope'), 'The main tab no longer exists.'],
    ['move a category to a full tab', (p) => moveCategoryToRubric(p, category(p, 30).id, 'wcc2'),
      'Reorder the destination categories first.', (p) => { category(p, 31).c[5] = '65535'; }],
    ['move offers into a main tab', (p) => moveOffersToCategory(p, [p.packages[0].id], 10), 'Choose a destination category.'],
    ['move offers into an unmapped tab', (p) => moveOffersToCategory(p, [p.packages[0].id], 32), PAYMENT, unmap],
    ['move a vanished offer', (p) => moveOffersToCategory(p, [p.packages[0].id, 'gone'], 31), 'A selected offer no longer exists.'],
    ['delete a vanished category', (p) => deleteCategory(p, 'gone'), 'The category no longer exists.'],
    ['delete a category into a main tab', (p) => deleteCategory(p, category(p, 30).id, { moveTo: 15 }), 'Choose a destination category.'],
    ['duplicate a category without tab', (p) => duplicateCategory(p, category(p, 30).id),
      'The parent tab is missing.', (p) => { category(p, 30).c[4] = '77'; }],
    ['duplicate offers into an unmapped tab', (p) => duplicateCategory(p, category(p, 30).id, { copyOffers: true }),
      PAYMENT, (p) => { tab(p, 'wcc').unmapped = true; }],
    // An offer whose product is gone cannot be copied; nothing is created first.
    ['duplicate offers over a missing product', (p) => duplicateCategory(p, category(p, 30).id, { copyOffers: true }),
      'The offer references product 1000:4711, which does not exist. Fix or remove that reference before duplicating the offer.',
      (p) => { p.packages[0].s[18] = '4711'; }],
  ];
  // Each case: the refused call, its message, and what sets up the fault first.
  const { p: original } = shopWith([[0]]);
  for (const [name, run, message, setUp] of refusals) {
    const work = clone(original);
    setUp?.(work);
    const prepared = clone(work);
    assert.throws(() => run(work), { message }, name);
    assert.deepEqual(work, prepared, `${name}: refused before any change`);
  }
});

test('a tab made from a default profile copies it and charges its own currency', () => {
  const p = newProject();
  const added = addRubric(p, 'Copy', CURRENCIES[2]);
  added.label = 'Changed';
  assert.equal(CURRENCIES[2].label, 'Goblin Point');
  const product = createProduct(p, item(0));
  assert.equal(createPackage(p, addCategory(p, 'Cat', added.key).c[0], [product]).c[14], 'Changed');
});
