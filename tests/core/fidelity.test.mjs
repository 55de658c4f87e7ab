// Edits of a real-shaped shop change only what the operator changed: each
// inspector field changed alone, and the bulk price change, rewrite exactly
// the characters of the fields they name in the lines of their rows; every
// other line, the column spacing and the operator's comments stay as read.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { FILES } from '../../web/core/layout.mjs';
import { decodeBytes } from '../../web/core/encoding.mjs';
import { clone } from '../../web/core/project.mjs';
import { cutLines, importShop } from '../../web/core/shopimport.mjs';
import { exportFiles, renderFile } from '../../web/core/shoprender.mjs';
import { packageProducts } from '../../web/core/references.mjs';
import { updatePackage, updateProduct } from '../../web/core/offers.mjs';
import { applyPlan, storedValues } from '../../web/core/offerform.mjs';
import { priceChanges, priceValues } from '../../web/core/bulk.mjs';
import { validate } from '../../web/core/checks.mjs';
import { fixtureSet } from '../fixtures/shop/shop.mjs';

const P = 'CashShopProduct.txt';
const K = 'CashShopPackage.txt';
const CP = 'IBSProduct.txt';
const CK = 'IBSPackage.txt';

const files = fixtureSet('fidelity');
const imported = () => importShop(files);
const original = Object.fromEntries(FILES.map((name) => [name, cutLines(decodeBytes(files[name]).text)]));

/** Line `n` (from 1) of an imported file with `from` swapped for `to` once, where it stands. */
function swap(name, n, ...pairs) {
  let text = original[name][n - 1][0];
  for (let i = 0; i < pairs.length; i += 2) {
    assert.equal(text.split(pairs[i]).length, 2, `${name}:${n} holds ${pairs[i]} once`);
    text = text.replace(pairs[i], pairs[i + 1]);
  }
  return [name, n, text];
}

/** The lines of the project's files that differ from the imported ones: [[file, line, text], ...]. */
function changedLines(p) {
  const out = [];
  for (const name of FILES) {
    const after = cutLines(renderFile(p, name));
    assert.equal(after.length, original[name].length, `${name}: line count`);
    after.forEach(([raw, eol], i) => {
      assert.equal(eol, original[name][i][1], `${name}:${i + 1} keeps its terminator`);
      if (raw !== original[name][i][0]) out.push([name, i + 1, raw]);
    });
  }
  return out;
}

/** The offer (by client name) with its product, as the inspector shows it. */
function offer(p, name) {
  const pkg = p.packages.find((row) => row.c[3] === name);
  const [product] = packageProducts(p, pkg);
  return { pkg, product, bundle: false, base: true };
}

/** Apply with the form as drawn and `edits` over it: the model's writes on the project, and the plan's notes. */
function apply(p, name, edits) {
  const ctx = offer(p, name);
  const plan = applyPlan({ ...storedValues(ctx.pkg, ctx.product, ctx), ...edits }, { ...ctx, giftColumn: true });
  updateProduct(ctx.product, plan.product);
  updatePackage(p, ctx.pkg, plan.package);
  return plan.notes;
}

describe('each inspector field changed alone', () => {
  const BLESS = 'Jewel of Bless';
  const VIP = 'VIP 1 (30 days)';
  const SEAL = 'Seal of Wealth';
  const cases = [
    ['the form as drawn, on every offer', null, {}, []],
    ['offer name: the comment is the operator\u2019s, so it stays', BLESS, { packageName: 'Bless deal' },
      [swap(CK, 3, '@Jewel of Bless@', '@Bless deal@')]],
    ['product name: the comment stays', VIP, { productName: 'VIP 1 month' }, [swap(CP, 1, '@VIP 1@', '@VIP 1 month@')]],
    ['description', BLESS, { description: 'Promo price\nToday only' }, [swap(CK, 3, '@Promo price@', '@Promo price#Today only@')]],
    ['the offer price of an offer priced apart', BLESS, { offerPrice: '5' },
      [swap(K, 4, '508   2 ', '508   5 '), swap(CK, 3, '@170@2@', '@170@5@')]],
    ['the variant price of an offer priced apart leaves the offer price', BLESS, { price: '12' },
      [swap(P, 6, '10      7181', '12      7181'), swap(CP, 3, '@EA@10@', '@EA@12@')]],
    ['display quantity', BLESS, { quantity: '5' }, [swap(CP, 3, '@Quantity@1@', '@Quantity@5@')]],
    ['server Qtd', BLESS, { durability: '5' }, [swap(P, 6, '255  1     0', '255  5     0')]],
    ['level', BLESS, { level: '7' }, [swap(P, 6, '7181    0   ', '7181    7   ')]],
    ['a socket', BLESS, { socket0: '254' }, [swap(P, 6, '0   0   255  255', '0   0   254  255')]],
    ['display order', BLESS, { order: '9' }, [swap(CK, 3, '31@3@102', '31@9@102')]],
    ['bonus', BLESS, { bonus: '3' }, [swap(K, 4, '2      0   0   2002', '2      3   0   2002')]],
    ['gifting', BLESS, { gift: true }, [swap(K, 4, '0   0   2002', '0   1   2002'), swap(CK, 3, '@182@185@', '@182@184@')]],
    ['a duration written as seconds with a "Day(s)" label stays so', VIP, { duration: '1209600' },
      [swap(P, 4, '0     2592000     //', '0     1209600     //'), swap(CP, 1, '@2592000@Day(s)@', '@1209600@Day(s)@')]],
    ['a duration written as a count of days stays so', SEAL, { duration: '2592000' },
      [swap(P, 5, '0     604800      //', '0     2592000      //'), swap(CP, 2, '@7@Day@', '@30@Day@')]],
    ['a timed product that turns permanent', SEAL, { mode: 'quantity', duration: '0' },
      [swap(P, 5, '0     604800      //', '0     0      //'),
        swap(CP, 2, '@Duration@7@Day@', '@Quantity@1@EA@', '@140@386', '@138@680')]],
  ];
  for (const [label, name, edits, expected] of cases) {
    test(label, () => {
      const p = imported();
      for (const target of name ? [name] : p.packages.map((pkg) => pkg.c[3])) apply(p, target, edits);
      assert.deepEqual(changedLines(p), expected);
    });
  }

  test('a duration that is not a whole number of the row\u2019s unit is written in seconds, and the note says so', () => {
    const p = imported();
    const notes = apply(p, SEAL, { duration: '90000' });
    assert.deepEqual(changedLines(p), [swap(P, 5, '0     604800      //', '0     90000      //'),
      swap(CP, 2, '@7@Day@', '@90000@Sec.@')]);
    assert.deepEqual(notes, ['The client duration was written as 90000 Sec.: 90000 seconds are not a whole number of \u201cDay\u201d.']);
  });

  test('a description-only change of a timed product in seconds meets no duration error', () => {
    const p = imported();
    apply(p, VIP, { description: 'VIP status' });
    const { pkg, product } = offer(p, VIP);
    assert.deepEqual(validate(p).filter((issue) => issue.entity === pkg.id || issue.entity === product.id), []);
  });
});

test('Prices \u00b1 % changes each side of each price from its own value', () => {
  const p = imported();
  const soul = p.packages.find((row) => row.c[3] === 'Jewel of Soul');
  const changes = priceChanges(p, [soul.id], 50);
  const q = clone(p);
  for (const row of changes.packages) updatePackage(q, q.packages.find((r) => r.id === row.id), priceValues(row));
  for (const row of changes.products) updateProduct(q.products.find((r) => r.id === row.id), priceValues(row));
  assert.deepEqual(changedLines(q), [
    swap(P, 7, '10      7182', '15      7182'),
    swap(K, 5, '508   10 ', '508   15 '),
    swap(CP, 4, '@EA@2@', '@EA@3@'),
    swap(CK, 4, '@170@10@', '@170@15@'),
  ]);
  assert.equal(changes.differing, 1);
  // The disagreement that was there stays, and stays reported.
  assert.deepEqual(validate(q).filter((issue) => issue.level === 'error').map((issue) => issue.msg),
    ['Product price differs between client and server.']);
});

test('the shop exports byte for byte as imported', () => {
  const out = exportFiles(imported());
  for (const name of FILES) assert.deepEqual(out[name], files[name], name);
});
