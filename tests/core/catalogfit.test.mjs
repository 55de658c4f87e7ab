// How many products of a shop disagree with the catalog in use: every catalog
// rule of the checks is told apart from the other issues, products are
// counted once, and "many" has both a count and a share.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { validate } from '../../web/core/checks.mjs';
import { catalogDisagreement, catalogRuleOf, LARGE_DISAGREEMENT } from '../../web/core/catalogfit.mjs';
import { PRODUCT_COL } from '../../web/core/layout.mjs';
import { catalog, shopWith } from '../fixtures/rules/shop.mjs';

test('each catalog rule of the checks is told apart from every other issue', () => {
  // One product per rule, each breaking only that rule of the catalog.
  const { p, made } = shopWith([[0], [0], [0], [0], [0], [0], [0], [0], [0]]);
  const faults = [
    ['missing', (s) => { s[PRODUCT_COL.ITEM] = '9999'; }],
    ['skill', (s) => { s[PRODUCT_COL.ITEM] = '6159'; s[PRODUCT_COL.SKILL] = '1'; }],
    ['luck', (s) => { s[PRODUCT_COL.ITEM] = '6159'; s[PRODUCT_COL.LUCK] = '1'; }],
    ['additional', (s) => { s[PRODUCT_COL.ITEM] = '6666'; s[PRODUCT_COL.OPTION] = '1'; }],
    ['item380', (s) => { s[PRODUCT_COL.ITEM380] = '1'; }],
    ['sockets', (s) => { s[PRODUCT_COL.SOCKET1] = '254'; }],
    ['ancient', (s) => { s[PRODUCT_COL.ANCIENT] = '5'; }],
    ['excellent', (s) => { s[PRODUCT_COL.EXCELLENT] = '64'; }],
  ];
  faults.forEach(([, fault], i) => {
    const row = made[i].product;
    fault(row.s);
    row.c[13] = row.s[PRODUCT_COL.ITEM];
  });
  const issues = validate(p, catalog);
  const byRule = issues.filter((issue) => catalogRuleOf(issue)).map((issue) => [catalogRuleOf(issue), issue.entity]);
  assert.deepEqual(byRule, faults.map(([rule], i) => [rule, made[i].product.id]));
  assert.ok(issues.some((issue) => !catalogRuleOf(issue)), 'other issues (the raw socket seed warning) are not counted');

  const fit = catalogDisagreement(p, catalog, issues);
  assert.deepEqual({ ...fit, rules: undefined }, {
    products: 9, disagreeing: 8, errors: 7, missing: 1, rules: undefined, large: false,
  });
  assert.deepEqual(Object.values(fit.rules), [1, 1, 1, 1, 1, 1, 1, 1]);
  assert.equal(catalogDisagreement(p, null, issues).disagreeing, 0, 'without a catalog no catalog rule ran');
});

test('many disagreeing products: at least the count and at least the share of the shop', async (t) => {
  const shop = (products, disagreeing, findings = 1) => {
    const p = { products: Array.from({ length: products }, (_, i) => ({ id: `p${i}` })) };
    const issues = p.products.slice(0, disagreeing).flatMap((row) => Array.from({ length: findings }, () => ({
      level: 'error', msg: 'Luck is not allowed for Kris in the loaded catalog.', entity: row.id, field: '',
    })));
    return catalogDisagreement(p, catalog, issues);
  };
  const { products: least, share } = LARGE_DISAGREEMENT;
  const cases = [
    ['one short of the count', least - 1, least - 1, false],
    ['the count in a small shop', least, least, true],
    ['the count, but below the share', Math.ceil(least / share) + 1, least, false],
    ['the count at exactly the share', Math.round(least / share), least, true],
  ];
  for (const [what, products, disagreeing, large] of cases) {
    await t.test(what, () => assert.equal(shop(products, disagreeing).large, large));
  }
  await t.test('a product with several findings counts once', () => {
    const fit = shop(20, 3, 4);
    assert.deepEqual([fit.disagreeing, fit.errors, fit.rules.luck], [3, 12, 12]);
  });
});
