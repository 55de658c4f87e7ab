// The offer inspector's pure parts: what Apply writes for each field (as the
// columns that change, and nothing else), where it stops and with which
// message, the option lists it offers for an item, and its removals.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { clone } from '../../web/core/project.mjs';
import { addVariant } from '../../web/core/copies.mjs';
import { convertPackageLayout } from '../../web/core/packagelayout.mjs';
import { createPackage, createProduct, updatePackage, updateProduct } from '../../web/core/offers.mjs';
import { getReferences } from '../../web/core/references.mjs';
import {
  PERMANENT_DURATION, applyPlan, storedValues,
} from '../../web/core/offerform.mjs';
import { optionChoices } from '../../web/app/views/shop/inspector/choices.mjs';
import {
  BASE_VARIANT, LAST_COMPONENT, deleteOffer, removeComponent, removeVariant, resetOptions,
} from '../../web/core/offeredits.mjs';
import { catalog, item, shopWith } from '../fixtures/rules/shop.mjs';

/**
 * A shop with the three kinds of offer the inspector edits: a single-product
 * offer (Kris, group 1000) with a second variant, a permanent Jewel of Bless
 * offer, and a bundle of Rapier and a timed Bolt (category 31, another tab).
 */
function shop() {
  const { p, made } = shopWith([[0], [7181]]);
  const variant = addVariant(p, made[0].product);
  const rapier = createProduct(p, item(2));
  const bolt = createProduct(p, item(2055));
  updateProduct(bolt, { duration: 86400, mode: 'time' });
  const bundle = createPackage(p, 31, [rapier, bolt], { name: 'Duo', price: 700 });
  return {
    p,
    single: { pkg: made[0].pkg, product: made[0].product, bundle: false, base: true },
    variant: { pkg: made[0].pkg, product: variant, bundle: false, base: false },
    jewel: { pkg: made[1].pkg, product: made[1].product, bundle: false, base: true },
    member: { pkg: bundle, product: bolt, bundle: true, base: false },
  };
}

/** Column changes of a row: "s3" or "c5" (and "comment") -> new text. */
function changed(before, after) {
  const out = {};
  for (const side of ['s', 'c']) {
    after[side].forEach((text, i) => { if (text !== before[side][i]) out[`${side}${i}`] = text; });
  }
  if (after.comment !== before.comment) out.comment = after.comment;
  return out;
}

/**
 * Applies form edits the way Apply does: the shown values with `edits` over
 * them, the plan, then the model's operations on copies of the two rows.
 * Returns the changed columns of the product and of the package.
 */
function apply(p, ctx, edits, { giftColumn = true } = {}) {
  const values = { ...storedValues(ctx.pkg, ctx.product, ctx), ...edits };
  for (const [name, value] of Object.entries(edits)) if (value === undefined) delete values[name];
  const plan = applyPlan(values, { ...ctx, giftColumn });
  const product = clone(ctx.product);
  const pkg = clone(ctx.pkg);
  const trial = { ...p, packages: p.packages.map((row) => (row === ctx.pkg ? pkg : row)) };
  updateProduct(product, plan.product);
  updatePackage(trial, pkg, plan.package);
  return { product: changed(ctx.product, product), package: changed(ctx.pkg, pkg) };
}

describe('Apply writes each field to its columns and nothing else', () => {
  const s = shop();
  const cases = [
    ['the form as shown', 'single', {}, {}, {}],
    ['the form as shown, a variant', 'variant', {}, {}, {}],
    ['the form as shown, a bundle', 'member', {}, {}, {}],
    ['price of a single offer', 'single', { price: '250' }, { s2: '250', c5: '250' }, { s5: '250', c5: '250' }],
    ['price of a variant that is not the base', 'variant', { price: '250' }, { s2: '250', c5: '250' }, {}],
    ['price of a bundle', 'member', { price: '0999' }, {}, { s5: '999', c5: '999' }],
    ['upgrades and options', 'single',
      { level: '7', option: '3', luck: true, skill: true, item380: true, ex1: true, ex4: true, ancient: '5', harmony: '12' },
      { s4: '7', s5: '1', s6: '1', s7: '3', s8: '5', s9: '5', s10: '12', s11: '1' }, {}],
    ['sockets and Qtd', 'single', { socket0: '254', socket1: '17', durability: '9' }, { s12: '254', s13: '17', s17: '9' }, {}],
    ['display quantity of a permanent product', 'jewel', { quantity: '005' }, { c3: '5' }, {}],
    ['permanent becomes timed', 'jewel', { mode: 'time', duration: '604800' },
      { s18: '604800', c2: 'Duration', c3: '604800', c4: 'Sec.', c15: '140', c16: '386' }, {}],
    ['a timed product gets another duration; its display quantity is ignored', 'member', { duration: '172800', quantity: '' },
      { s18: '172800', c3: '172800' }, {}],
    ['timed becomes permanent with a display quantity', 'member', { mode: 'quantity', duration: '0', quantity: '3' },
      { s18: '0', c2: 'Quantity', c3: '3', c4: 'EA', c15: '138', c16: '680' }, {}],
    ['names are trimmed and also the lines\u2019 comments', 'single', { productName: '  Kris +7 ', packageName: ' Starter ' },
      { c1: 'Kris +7', comment: 'Kris +7' }, { c3: 'Starter', comment: 'Starter' }],
    ['description lines, order and bonus', 'single', { description: 'Line one\nLine two', order: '9', bonus: '3' },
      {}, { c6: 'Line one#Line two', c1: '9', s6: '3' }],
    ['gifting', 'single', { gift: true }, {}, { s7: '1', c9: '184' }],
    ['another category: moved, re-stamped, and the form\u2019s display order kept', 'single', { category: '31' },
      {}, { s0: '31', c0: '31', s4: '509', c25: '509', c21: '3', c14: 'W Coin (P)', c15: 'W Coin (P)' }],
    ['another category and a display order entered: the order entered wins', 'single', { category: '31', order: '7' },
      {}, { s0: '31', c0: '31', s4: '509', c25: '509', c21: '3', c14: 'W Coin (P)', c15: 'W Coin (P)', c1: '7' }],
  ];
  for (const [name, which, edits, product, pkg] of cases) {
    test(name, () => assert.deepEqual(apply(s.p, s[which], edits), { product, package: pkg }));
  }

  test('an Excellent bit without a box in the form is kept; only the boxes changed are written', () => {
    const p = shopWith([[100]]);
    const ctx = { pkg: p.made[0].pkg, product: p.made[0].product, bundle: false, base: true };
    ctx.product.s[8] = '63';
    // Item 100 offers boxes for masks 1 and 2 only: the form has no other.
    const boxes = { ex4: undefined, ex8: undefined, ex16: undefined, ex32: undefined };
    assert.deepEqual(apply(p.p, ctx, boxes).product, {});
    assert.deepEqual(apply(p.p, ctx, { ...boxes, ex1: false }).product, { s8: '62' });
  });

  test('a permanent product imported with a duration gets the 0 entered', () => {
    const p = shopWith([[7181]]);
    const ctx = { pkg: p.made[0].pkg, product: p.made[0].product, bundle: false, base: true };
    ctx.product.s[18] = '3600';
    assert.deepEqual(apply(p.p, ctx, { duration: '0' }).product, { s18: '0' });
  });

  test('in the 27-column layout gifting is never written', () => {
    const p = shopWith([[7181]]);
    convertPackageLayout(p.p, 27);
    const ctx = { pkg: p.made[0].pkg, product: p.made[0].product, bundle: false, base: true };
    assert.deepEqual(apply(p.p, ctx, { gift: true }, { giftColumn: false }), { product: {}, package: {} });
  });
});

describe('Apply stops before any change', () => {
  const s = shop();
  const cases = [
    ['an empty price', 'single', { price: '' }, 'Field price must be a non-negative integer.'],
    ['the first bad field in reading order wins', 'single', { price: '', bonus: 'x', socket3: '-1', level: '2.5' },
      'Field level must be a non-negative integer.'],
    ['duration is read first', 'single', { duration: '', level: '' }, 'Field duration must be a non-negative integer.'],
    ['Qtd before the type check', 'jewel', { durability: '', duration: '3600' }, 'Field durability must be a non-negative integer.'],
    ['a permanent product with a duration', 'jewel', { duration: '3600' }, PERMANENT_DURATION],
    ['the type check before the display quantity', 'jewel', { duration: '3600', quantity: '' }, PERMANENT_DURATION],
    ['display quantity of a permanent product', 'jewel', { quantity: '1e2' }, 'Field quantity must be a non-negative integer.'],
    ['order after price', 'single', { order: ' 4', bonus: '' }, 'Field order must be a non-negative integer.'],
  ];
  for (const [name, which, edits, message] of cases) {
    test(name, () => assert.throws(() => apply(s.p, s[which], edits), { message }));
  }
});

describe('option lists from the catalog', () => {
  const product = (code, columns = {}) => {
    const row = createProduct(shopWith([]).p, item(code) ?? { code, name: `Item ${code}` });
    for (const [i, text] of Object.entries(columns)) row.s[i] = text;
    return row;
  };
  const boxes = (choices) => choices.excellent.map((ex) => `${ex.mask}${ex.disabled ? ' disabled' : ''}: ${ex.label}`);

  test('an item with a full option list', () => {
    const choices = optionChoices(catalog, undefined, product(0));
    assert.deepEqual(choices.additional.rows.slice(0, 4).map((r) => r[1]),
      ['No additional option', 'Rank 1 \u00b7 Additional Dmg +4', 'Rank 2 \u00b7 Additional Dmg +8', 'Rank 3 \u00b7 Additional Dmg +12']);
    assert.deepEqual(boxes(choices), ['1: Excellent Damage rate +1%', '2: Attack speed +1', '4: DMG +level/20',
      '8: DMG increases by 2%', '16: Life after hunting (Life/8)', '32: Mana after hunting (Mana/8)']);
    assert.deepEqual([choices.luck.disabled, choices.skill.disabled, choices.item380.disabled], [false, false, true]);
  });

  test('generic Excellent boxes: usable without an option list, disabled unless set with an empty one', () => {
    assert.deepEqual(boxes(optionChoices(catalog, undefined, product(7181))).slice(0, 2),
      ['1: Excellent option 1 (ExOpt bit 1)', '2: Excellent option 2 (ExOpt bit 2)']);
    assert.deepEqual(boxes(optionChoices(catalog, undefined, product(6666, { 8: '4' }))), [
      '1 disabled: Excellent option 1 (ExOpt bit 1)', '2 disabled: Excellent option 2 (ExOpt bit 2)',
      '4: Excellent option 3 (ExOpt bit 4)', '8 disabled: Excellent option 4 (ExOpt bit 8)',
      '16 disabled: Excellent option 5 (ExOpt bit 16)', '32 disabled: Excellent option 6 (ExOpt bit 32)']);
    assert.equal(optionChoices(catalog, undefined, product(7181)).additional.rows[2][1], 'Rank 2 \u00b7 code 2');
  });

  test('a box the item does not allow is disabled unless it is set', () => {
    const empty = optionChoices(catalog, undefined, product(6666, { 5: '1' }));
    assert.deepEqual([empty.skill.disabled, empty.luck.disabled], [false, true]);
    assert.equal(optionChoices(catalog, undefined, product(22)).item380.disabled, false);
  });

  test('ancient entries per set slot, with set names, and a stored code kept', () => {
    const rows = (code, columns) => optionChoices(catalog, undefined, product(code, columns)).ancient;
    assert.deepEqual(rows(2).rows.map((r) => r.join(' ')), ['0 No Ancient option', "5 Ceto's \u00b7 code 5", "9 Ceto's \u00b7 code 9"]);
    assert.deepEqual(rows(6664).rows.map((r) => r[0]), ['0', '5', '9', '6', '10', '7', '11']);
    assert.equal(rows(6664).rows[3][1], 'Set 62 \u00b7 code 6');
    const kept = rows(2, { 9: '4' });
    assert.deepEqual([kept.rows.at(-1), kept.selected], [['4', 'Imported \u00b7 code 4'], '4']);
    assert.equal(rows(2, { 9: '05' }).selected, '5', 'codes compare by value');
  });

  test('socket counts reach the larger of the allowed count and the open slots', () => {
    const counts = (code, columns) => optionChoices(catalog, undefined, product(code, columns)).sockets.map((r) => r[0]).join(',');
    assert.equal(counts(26), '0,1,2,3');
    assert.equal(counts(0), '0');
    assert.equal(counts(0, { 12: '254', 13: '7', 14: '254', 15: '254' }), '0,1,2,3,4');
  });

  test('a level the list lacks is kept, not replaced by +0', () => {
    const level = optionChoices(catalog, undefined, product(0, { 4: '16' })).level;
    assert.deepEqual([level.rows.length, level.selected], [17, '16']);
  });
});

describe('removals', () => {
  /** Kris (group 1000, two variants) in offers A and B; a bundle C of Jewel of Bless (1001) and Ring of Ice (1002). */
  function shared() {
    const { p, made } = shopWith([[0]]);
    const { product: kris, pkg: a } = made[0];
    addVariant(p, kris);
    const b = createPackage(p, 30, [kris], { name: 'Kris again' });
    const jewel = createProduct(p, item(7181));
    const ring = createProduct(p, item(6664));
    const c = createPackage(p, 30, [jewel, ring], { name: 'Pair' });
    return { p, jewel, ring, a, b, c };
  }
  const groups = (p) => [...new Set(p.products.map((row) => row.s[0]))];

  test('deleting an offer keeps products another offer references and removes all variants of the others', () => {
    const s = shared();
    deleteOffer(s.p, s.a.id);
    assert.deepEqual(groups(s.p), ['1000', '1001', '1002'], 'Kris is still in offer B');
    deleteOffer(s.p, s.b.id);
    assert.deepEqual(groups(s.p), ['1001', '1002'], 'both Kris variants go with the last offer');
  });

  test('removing a component rewrites the slots from the front and drops an unused group', () => {
    const s = shared();
    removeComponent(s.p, s.c.id, s.jewel.id);
    assert.deepEqual(getReferences(s.p.packages.find((pkg) => pkg.id === s.c.id)), [{ group: 1002, number: 1003 }]);
    const c = s.p.packages.find((pkg) => pkg.id === s.c.id);
    assert.deepEqual([c.s.slice(8, 11), c.s.slice(18, 21)], [['1002', '0', '0'], ['1003', '0', '0']]);
    assert.deepEqual([c.c[19], c.c[23], c.c[20]], ['1002|', '1003|', '6664']);
    assert.deepEqual(groups(s.p), ['1000', '1002'], 'the jewel was used by no other offer');
    assert.throws(() => removeComponent(s.p, s.c.id, s.ring.id), { message: LAST_COMPONENT });
  });

  test('a component another offer uses stays a product', () => {
    const { p, made } = shopWith([[0], [7181]]);
    const pair = createPackage(p, 30, [made[0].product, made[1].product], { name: 'Pair' });
    removeComponent(p, pair.id, made[0].product.id);
    assert.equal(p.products.length, 2);
    assert.equal(pair.c[20], '7181', 'the first item code follows the new first slot');
  });

  test('variants: the base and another offer\u2019s product are refused, any other goes alone', () => {
    const s = shop();
    const other = createPackage(s.p, 30, [s.variant.product], { name: 'Kris deluxe' });
    assert.throws(() => removeVariant(s.p, s.single.pkg.id, s.single.product.id), { message: BASE_VARIANT });
    assert.throws(() => removeVariant(s.p, s.single.pkg.id, s.variant.product.id),
      { message: 'Variant #1002 is the product of the offer \u201cKris deluxe\u201d. Remove or change that offer first.' });
    s.p.packages = s.p.packages.filter((pkg) => pkg !== other);
    const count = s.p.products.length;
    removeVariant(s.p, s.single.pkg.id, s.variant.product.id);
    assert.equal(s.p.products.length, count - 1);
    assert.equal(s.p.products.includes(s.variant.product), false);
  });

  test('resetting options clears upgrades and options, closes sockets, keeps price, delivery and names', () => {
    const s = shop();
    const row = s.single.product;
    row.s.splice(4, 15, '9', '1', '1', '3', '63', '5', '12', '1', '254', '3', '255', '255', '255', '7', '0');
    const before = clone(row);
    resetOptions(s.p, row.id);
    assert.deepEqual(changed(before, row), {
      s4: '0', s5: '0', s6: '0', s7: '0', s8: '0', s9: '0', s10: '0', s11: '0', s12: '255', s13: '255',
    });
  });
});
