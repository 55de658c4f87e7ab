// The Validation list's pure part: where each issue is, the level and file
// filters, and paging, on a real-shaped imported shop with faults put in and
// on a generated shop with thousands of issues.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import {
  PACKAGE_LAYOUTS, clone, createProduct, importShop, validate,
} from '../../web/core.mjs';
import { fixtureSet } from '../fixtures/shop/shop.mjs';
import { bigShopTexts } from '../../bench/lib/bigshop.mjs';
import {
  FILE_FILTERS, PAGE_SIZE, issueGroup, issuePage, moveCursor, selectIssues, whereText,
} from '../../web/app/views/checks/entries.mjs';

const CATALOG = null; // the catalog rules are not what this list is about

/** The 27-column fixture shop with faults in a product, an offer, a category and a tab, and one new product. */
function faultyShop() {
  const p = clone(importShop(fixtureSet('server27'), { name: 'Faults' }));
  const bless = p.products.find((row) => row.c[1] === 'Jewel of Bless');
  bless.c[5] = '999'; // client price differs from the server's
  const bundle = p.packages.find((row) => row.c[3] === 'Jewel bundle');
  const layout = PACKAGE_LAYOUTS[27];
  bundle.s[layout.base + 1] = '10016'; // second reference points at no product
  bundle.s[layout.number + 1] = '0';
  p.categories.find((row) => row.c[1] === 'Buffs').c[1] = 'Buffs@';
  p.categories.find((row) => row.c[1] === 'Goblin Points').c[5] = 'x'; // display order no number
  createProduct(p, { code: 7181, name: 'Jewel of Bless' }, { group: 2000 }); // made in the editor: on no line of any file
  return p;
}

describe('where an issue is', () => {
  const p = faultyShop();
  const issues = validate(p, CATALOG);
  const find = (start) => {
    const issue = issues.find((i) => i.msg.startsWith(start));
    assert.ok(issue, `an issue starting “${start}”`);
    return issue;
  };

  test('imported rows give file and line in each of their files, then their name and key', () => {
    const cases = [
      ['Product price differs between client and server.',
        'CashShopProduct.txt line 8 · IBSProduct.txt line 2 · product “Jewel of Bless” 1000:1000', 'products'],
      ['Missing reference: 10016:0.',
        'CashShopPackage.txt line 8 · IBSPackage.txt line 3 · offer “Jewel bundle” 31:102', 'packages'],
      ['Category: @ and raw newlines are not allowed.',
        'IBSCategory.txt line 3 · category “Buffs@” 32', 'categories'],
      ['Product unused by any package; preserved on export: Jewel of Bless',
        'product “Jewel of Bless” 2000:1002', 'products'],
      ['Category field 5: x is not an integer', 'IBSCategory.txt line 6 · tab “Goblin Points” 20', 'categories'],
    ];
    for (const [start, where, group] of cases) {
      const issue = find(start);
      assert.equal(whereText(p, issue), where, start);
      assert.equal(issueGroup(p, issue), group, start);
    }
  });

  test('an issue of the whole shop names no row; a file that cannot be written counts as that file', () => {
    const empty = clone(p);
    empty.packages = [];
    const [shopIssue] = validate(empty, CATALOG);
    assert.equal(shopIssue.msg, 'The shop is empty. Add a product or explicitly allow an empty export.');
    assert.equal(whereText(empty, shopIssue), '');
    assert.equal(issueGroup(empty, shopIssue), 'shop');
    assert.equal(issueGroup(p, { level: 'error', msg: 'IBSProduct.txt: “Ω” cannot be written in windows-1252.', entity: null }), 'products');
  });

  test('long names are cut to keep the entry on one line', () => {
    const long = clone(p);
    long.products.find((row) => row.c[1] === 'Jewel of Bless').c[1] = 'x'.repeat(300);
    const issue = validate(long, CATALOG).find((i) => i.msg === 'Product price differs between client and server.');
    assert.match(whereText(long, issue), /product “x{59}…” 1000:1000$/);
  });
});

describe('filters and pages of a large list', () => {
  const p = importShop(bigShopTexts({ products: 2400, packages: 2400, categories: 30 }), { name: 'Generated' });
  // Errors the generator does not make: a client price differing on some products.
  const q = clone(p);
  for (let i = 0; i < q.products.length; i += 7) q.products[i].c[5] = '1';
  const issues = validate(q, CATALOG);
  const errors = issues.filter((i) => i.level === 'error').length;
  const warnings = issues.length - errors;

  test('level and file filters keep each issue exactly once, in check order', () => {
    assert.ok(errors > PAGE_SIZE && warnings > PAGE_SIZE, `${errors} errors, ${warnings} warnings`);
    assert.equal(selectIssues(q, issues, 'error').length, errors);
    assert.equal(selectIssues(q, issues, 'warning').length, warnings);
    const byFile = FILE_FILTERS.map((f) => selectIssues(q, issues, '', f.value));
    assert.equal(byFile.reduce((sum, picked) => sum + picked.length, 0), issues.length);
    assert.deepEqual(byFile.flat().sort((a, b) => a - b), issues.map((_, i) => i));
    for (const picked of byFile) assert.deepEqual(picked, [...picked].sort((a, b) => a - b));
    const productErrors = selectIssues(q, issues, 'error', 'products');
    assert.ok(productErrors.length > 0 && productErrors.every((i) => issues[i].level === 'error'
      && issues[i].msg === 'Product price differs between client and server.'));
  });

  test('pages hold the filtered entries in order; a page past the end shows the last one', () => {
    const picked = selectIssues(q, issues, 'warning', '');
    const lastPage = Math.ceil(picked.length / PAGE_SIZE) - 1;
    const cases = [
      [0, 1, Math.min(PAGE_SIZE, picked.length)],
      [1, PAGE_SIZE + 1, Math.min(2 * PAGE_SIZE, picked.length)],
      [lastPage + 5, lastPage * PAGE_SIZE + 1, picked.length],
    ];
    for (const [page, first, last] of cases) {
      const shown = issuePage(q, issues, { level: 'warning', page });
      assert.deepEqual([shown.first, shown.last, shown.count], [first, last, picked.length], `page ${page}`);
      assert.deepEqual(shown.entries.map((e) => e.index), picked.slice(first - 1, last));
      assert.ok(shown.entries.every((e) => e.where.length > 0 && e.issue === issues[e.index]));
    }
    const none = issuePage(q, issues, { level: 'error', file: 'categories' });
    assert.deepEqual([none.count, none.entries.length, none.first], [0, 0, 0]);
  });
});

test('keys move the list cursor within a page and on across pages', () => {
  // 25 entries, 10 to a page: pages 0-9, 10-19, 20-24.
  const cases = [
    ['ArrowDown', 3, 4], ['ArrowDown', 9, 10], ['ArrowDown', 24, null],
    ['ArrowUp', 10, 9], ['ArrowUp', 0, null],
    ['Home', 14, 10], ['End', 14, 19], ['End', 21, 24],
    ['PageDown', 3, 13], ['PageDown', 17, 24], ['PageDown', 22, null],
    ['PageUp', 13, 3], ['PageUp', 4, null],
    ['a', 3, null], ['ArrowDown', -1, null],
  ];
  for (const [key, at, to] of cases) assert.equal(moveCursor(key, at, 25, 10), to, `${key} from ${at}`);
});
