// A refused import lists every fault of every file at once; its message stays
// the message of the first test that failed.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { importShop } from '../../web/core/shopimport.mjs';
import {
  FAULT_LIMIT, FAULT_TEXT_LIMIT, faultMessage, faultReport, groupFaults,
} from '../../web/core/importfaults.mjs';
import {
  CATEGORY_LINES, exampleShop, fixtureSet, packageC, packageS, productC, productS,
} from '../fixtures/shop/shop.mjs';

const crlf = (...rows) => rows.map((r) => `${r}\r\n`).join('');

function refusal(files) {
  try {
    importShop(files);
  } catch (error) {
    return error;
  }
  assert.fail('the import was not refused');
}

const brief = (error) => error.faults.map((f) => [f.file, f.line, faultMessage(f)]);

describe('every fault of every file', () => {
  test('several files and kinds, in the order the tests run; the message is the first fault\'s', () => {
    const error = refusal({
      ...exampleShop(),
      'CashShopProduct.txt': crlf('// head', productS().join('\t'), `${productS('1001').join('\t')}\t0`, productS('1002').join(' '), productS('1002').join(' ')),
      'CashShopPackage.txt': crlf(packageS().join('\t'), packageS('30', 'x').join('\t')),
      'IBSProduct.txt': crlf(productC().join('@'), productC('1002').join('@'), productC('7', '7').join('@')),
      'IBSCategory.txt': crlf(...CATEGORY_LINES, '30@Again@200@201@10@2@0', 'x@Bad@200@201@10@3@0'),
      'IBSPackage.txt': Uint8Array.of(0x31, 0x00),
    });
    assert.equal(error.message, 'CashShopProduct.txt, line 3: 20 columns; this profile accepts 19. Import stopped; no rows were dropped. This file requires a dedicated format adapter.');
    assert.deepEqual(brief(error), [
      ['CashShopProduct.txt', 3, '20 columns; this profile accepts 19. Import stopped; no rows were dropped. This file requires a dedicated format adapter.'],
      ['CashShopPackage.txt', 2, 'invalid numeric value.'],
      ['IBSPackage.txt', 0, 'Binary or encrypted file: import decrypted TXT files, not BMD/MPR.'],
      ['IBSCategory.txt', 4, 'ID invalid.'],
      // The product files are paired although another file failed: only the
      // line that did not fit is left out, and its partner is not reported.
      ['CashShopProduct.txt', 5, 'duplicate identifier (1002:1000); import stopped without data loss. It is first used at line 4.'],
      ['IBSCategory.txt', 3, 'duplicate identifier (30); import stopped without data loss. It is first used at line 2.'],
    ]);
    assert.equal(error.moreFaults, false);
    assert.equal(error.faults[0].text, `${productS('1001').join('\t')}\t0`);
  });

  test('an unpaired row names the unpaired row of the other file that differs from it in one part', () => {
    const cases = [
      ['a package in another category', {
        'CashShopPackage.txt': crlf(packageS().join('\t'), packageS('66', '696').join('\t')),
        'IBSPackage.txt': crlf(packageC().join('@'), packageC('65', '696').join('@')),
      }, [
        ['CashShopPackage.txt', 2, 'IBSPackage: missing package 66:696. The schema must be verified, not guessed. IBSPackage has 65:696 at line 2; the category differs.'],
        ['IBSPackage.txt', 2, 'IBSPackage: package 65:696 has no matching server record. Import stopped. CashShopPackage has 66:696 at line 2; the category differs.'],
      ]],
      ['a product in another group', {
        'CashShopProduct.txt': crlf(productS().join('\t'), productS('1000', '1001').join('\t')),
        'IBSProduct.txt': crlf(productC().join('@'), productC('1007', '1001').join('@')),
      }, [
        ['CashShopProduct.txt', 2, 'IBSProduct: missing product 1000:1001. Unknown links are not fabricated automatically. IBSProduct has 1007:1001 at line 2; the group differs.'],
        ['IBSProduct.txt', 2, 'IBSProduct: product 1007:1001 has no matching server record. Import stopped to avoid losing it. CashShopProduct has 1000:1001 at line 2; the group differs.'],
      ]],
      ['the only other unpaired product of the group', {
        'CashShopProduct.txt': crlf(productS().join('\t'), productS('1000', '1001').join('\t')),
        'IBSProduct.txt': crlf(productC().join('@'), productC('1000', '1009').join('@')),
      }, [
        ['CashShopProduct.txt', 2, 'IBSProduct: missing product 1000:1001. Unknown links are not fabricated automatically. IBSProduct has 1000:1009 at line 2; the number differs.'],
        ['IBSProduct.txt', 2, 'IBSProduct: product 1000:1009 has no matching server record. Import stopped to avoid losing it. CashShopProduct has 1000:1001 at line 2; the number differs.'],
      ]],
    ];
    for (const [label, files, expected] of cases) {
      const error = refusal({ ...exampleShop(), ...files });
      assert.deepEqual(error.faults.map((f) => [f.file, f.line, f.message]), expected, label);
    }
  });

  test('pairing faults: a server row without client row, client rows without server rows', () => {
    const error = refusal({
      ...exampleShop(),
      'CashShopProduct.txt': crlf(productS().join('\t'), productS('1000', '1001').join('\t')),
      'IBSProduct.txt': crlf(productC('7', '7').join('@'), productC().join('@'), productC('8', '8').join('@')),
    });
    assert.equal(error.message, 'IBSProduct: missing product 1000:1001. Unknown links are not fabricated automatically.');
    assert.deepEqual(brief(error), [
      ['CashShopProduct.txt', 2, 'IBSProduct: missing product 1000:1001. Unknown links are not fabricated automatically.'],
      ['IBSProduct.txt', 1, 'IBSProduct: product 7:7 has no matching server record. Import stopped to avoid losing it.'],
      ['IBSProduct.txt', 3, 'IBSProduct: product 8:8 has no matching server record. Import stopped to avoid losing it.'],
    ]);
    // Left-over client rows alone: the message counts them, as a single refusal always did.
    const leftovers = refusal({ ...exampleShop(), 'IBSPackage.txt': crlf(packageC().join('@'), packageC('1').join('@'), packageC('2').join('@')) });
    assert.equal(leftovers.message, 'IBSPackage contains 2 packages without matching server records. Import stopped.');
    assert.deepEqual(leftovers.faults.map((f) => f.line), [2, 3]);
  });

  test('a client file with repeated keys lists each repeat', () => {
    const error = refusal(fixtureSet('server27', { 'IBSProduct.txt': 'IBSProduct.repeated.txt' }));
    assert.deepEqual(brief(error), [
      ['IBSProduct.txt', 8, 'duplicate identifier (1000:1000); import stopped without data loss. It is first used at line 2.'],
      ['IBSProduct.txt', 9, 'duplicate identifier (1002:1001); import stopped without data loss. It is first used at line 4.'],
      ['IBSProduct.txt', 10, 'duplicate identifier (1000:1000); import stopped without data loss. It is first used at line 2.'],
    ]);
  });

  test('missing files are all named', () => {
    const files = exampleShop();
    delete files['IBSProduct.txt'];
    files['IBSCategory.txt'] = '';
    const error = refusal(files);
    assert.equal(error.message, 'Missing IBSProduct.txt. Import all five files together.');
    assert.deepEqual(error.faults.map((f) => [f.file, f.line]), [['IBSProduct.txt', 0], ['IBSCategory.txt', 0]]);
  });

  test(`the list stops at ${FAULT_LIMIT}; long line texts are cut`, () => {
    const bad = `${'9'.repeat(300)}\t1`;
    const error = refusal({ ...exampleShop(), 'CashShopProduct.txt': crlf(...Array(FAULT_LIMIT + 100).fill(bad)) });
    assert.equal(error.faults.length, FAULT_LIMIT);
    assert.equal(error.moreFaults, true);
    assert.equal(error.faults[FAULT_LIMIT - 1].line, FAULT_LIMIT);
    assert.equal(error.faults[0].text.length, FAULT_TEXT_LIMIT);
    assert.ok(error.faults[0].text.endsWith('…'));
  });
});

describe('the report', () => {
  test('groups by file in file order with counts, line numbers and texts, CR LF', () => {
    const error = refusal({
      ...exampleShop(),
      'IBSCategory.txt': crlf(...CATEGORY_LINES, '30@Again@200@201@10@2@0'),
      'CashShopPackage.txt': crlf('x'),
    });
    assert.deepEqual(groupFaults(error.faults).map((g) => [g.file, g.faults.length]), [['CashShopPackage.txt', 1], ['IBSCategory.txt', 1]]);
    assert.equal(faultReport(error), [
      'Moravent Kramo Studio — shop import refused',
      '',
      'First fault: CashShopPackage.txt, line 1: 1 columns; this profile accepts 27 or 28. Import stopped; no rows were dropped. This file requires a dedicated format adapter.',
      '2 faults in 2 files.',
      'Nothing was imported and the open project is unchanged. Correct these lines in your files, then import all five files again.',
      '',
      'CashShopPackage.txt — 1 fault',
      '  Line 1: 1 columns; this profile accepts 27 or 28. Import stopped; no rows were dropped. This file requires a dedicated format adapter.',
      '    x',
      '',
      'IBSCategory.txt — 1 fault',
      '  Line 3: duplicate identifier (30); import stopped without data loss. It is first used at line 2.',
      '    30@Again@200@201@10@2@0',
      '',
    ].join('\r\n'));
  });

  test('says when the list stopped at the limit; an error without a list reports its message', () => {
    const error = refusal({ ...exampleShop(), 'IBSProduct.txt': crlf(...Array(FAULT_LIMIT + 1).fill('x')) });
    assert.match(faultReport(error), /^500 faults in 1 file \(the import stopped looking after the first 500; more may follow\)\.\r$/m);
    assert.match(faultReport(new Error('Something else.')), /\r\n {2}Something else\.\r\n$/);
  });
});
