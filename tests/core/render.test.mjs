import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { FILES, MAKER_URL, PACKAGE_FIELDS, PRODUCT_FIELDS } from '../../web/core/layout.mjs';
import { decodeBytes, encodeText } from '../../web/core/encoding.mjs';
import { clone, newProject, uid } from '../../web/core/project.mjs';
import { cutLines, importShop } from '../../web/core/shopimport.mjs';
import { exportFiles, renderFile } from '../../web/core/shoprender.mjs';
import { fixtureShop, productC, productS } from '../fixtures/shop/shop.mjs';

const pieces = (text) => cutLines(text).map(([raw, eol]) => raw + eol);

/** Lines of `after` that differ from `before`, as { index: piece }; both must have as many lines. */
function changedLines(before, after) {
  const a = pieces(before);
  const b = pieces(after);
  assert.equal(b.length, a.length, 'line count');
  return Object.fromEntries(b.flatMap((piece, i) => (piece === a[i] ? [] : [[i, piece]])));
}

const imported = () => importShop(fixtureShop());
const original = (name) => decodeBytes(fixtureShop()[name]).text;
const lineOf = (p, name, id) => p.docs[name].lines.findIndex((l) => l.id === id);

describe('generated files', () => {
  test('a new project renders headers, "end", the six category lines, CR LF, UTF-8 without mark', () => {
    const p = newProject();
    const header = (fields) => `// Moravent Kramo Studio | ${MAKER_URL}\r\n//${fields.join('\t')}\r\n`;
    assert.ok(MAKER_URL.startsWith('https://'));
    assert.equal(renderFile(p, 'CashShopProduct.txt'), `${header(PRODUCT_FIELDS)}end\r\n`);
    assert.equal(renderFile(p, 'CashShopPackage.txt'), `${header(PACKAGE_FIELDS)}end\r\n`);
    assert.match(renderFile(p, 'CashShopProduct.txt'), /^\/\/ Moravent Kramo Studio \| \S+\r\n\/\/ID\tNumber\t/);
    const files = exportFiles(p);
    assert.deepEqual(Object.keys(files), FILES);
    assert.equal(files['IBSProduct.txt'].length, 0);
    assert.equal(files['IBSPackage.txt'].length, 0);
    assert.equal(new TextDecoder().decode(files['IBSCategory.txt']), [
      '10@WCoin C@200@201@10@1@1', '30@Special@200@201@10@1@0', '15@WCoin C2@200@201@15@2@1',
      '31@Special@200@201@15@1@0', '20@Goblin Points@200@201@20@3@1', '32@Special@200@201@20@1@0',
    ].map((l) => `${l}\r\n`).join(''));
    assert.deepEqual([...files['CashShopProduct.txt'].subarray(0, 3)], [...new TextEncoder().encode('// ')]);
  });

  test('rows in canonical form; a row without comment has no trailing TAB; the result imports again', () => {
    const p = newProject();
    p.products.push({ id: uid(), s: productS(), c: productC(), comment: 'Jewel of Bless' });
    p.products.push({ id: uid(), s: productS('1001'), c: productC('1001'), comment: '' });
    assert.equal(renderFile(p, 'CashShopProduct.txt').split('\r\n').slice(2, 5).join('|'),
      `${productS().join('\t')}\t// Jewel of Bless|${productS('1001').join('\t')}|end`);
    assert.equal(renderFile(p, 'IBSProduct.txt'), `${productC().join('@')}\r\n${productC('1001').join('@')}\r\n`);
    const again = importShop(exportFiles(p));
    assert.deepEqual(again.products.map((r) => [r.s, r.c, r.comment]), p.products.map((r) => [r.s, r.c, r.comment]));
  });
});

describe('single edits of an imported shop', () => {
  // Each case changes one row and names the lines that must change, with their new text.
  const cases = [
    // A changed value replaces the old one where it stands: the spacing and the comment stay.
    ['price of a space-aligned product', (p) => { const r = p.products[1]; r.s[2] = '1500'; r.c[5] = '1500'; return r; }, (r) => ({
      'CashShopProduct.txt': '1001  1000  1500  7182  0  0  0  0  0  0  0  0  255  255  255  255  255  1  0   // Jewel of Soul\r\n',
      'IBSProduct.txt': `${r.c.join('@')}\r\n`,
    })],
    ['a duration in a column aligned by spaces', (p) => { const r = p.products[2]; r.s[18] = '86400'; return r; }, () => ({
      'CashShopProduct.txt': '1002    1000    300     6699    0       0       0       0       0       0       0       0       255     255     255     255     255     0       86400 // Seal of Wealth 7 days\r\n',
    })],
    ['price of the product on the last line without terminator', (p) => { const r = p.products[4]; r.s[2] = '1'; r.c[5] = '1'; return r; }, (r) => ({
      'CashShopProduct.txt': '1003\t1000\t1\t6736\t0\t0\t0\t0\t0\t0\t0\t0\t255\t255\t255\t255\t255\t1\t0\r\n',
      'IBSProduct.txt': r.c.join('@'),
    })],
    ['a new comment replaces only the comment text', (p) => { const r = p.products[1]; r.comment = 'Soul'; return r; }, () => ({
      'CashShopProduct.txt': '1001  1000  120  7182  0  0  0  0  0  0  0  0  255  255  255  255  255  1  0   // Soul\r\n',
    })],
    ['a comment on a row that had none goes after a TAB and "// "', (p) => { const r = p.products[4]; r.comment = 'Panda'; return r; }, () => ({
      'CashShopProduct.txt': '1003\t1000\t5000\t6736\t0\t0\t0\t0\t0\t0\t0\t0\t255\t255\t255\t255\t255\t1\t0\t// Panda\r\n',
    })],
    ['an emptied comment leaves with its "//"', (p) => { const r = p.products[1]; r.comment = ''; return r; }, () => ({
      'CashShopProduct.txt': '1001  1000  120  7182  0  0  0  0  0  0  0  0  255  255  255  255  255  1  0\r\n',
    })],
    ['renaming an offer changes only its server comment', (p) => { const r = p.packages[0]; r.comment = 'Blessing'; return r; }, (r) => ({
      'CashShopPackage.txt': `${r.s.join('\t')}\t// Blessing\r\n`,
    })],
    ['a category name', (p) => { const r = p.categories[1]; r.c[1] = 'Gems'; return r; }, () => ({
      'IBSCategory.txt': '31@Gems@200@201@10@1@0\n',
    })],
  ];
  for (const [label, edit, expected] of cases) {
    test(label, () => {
      const p = imported();
      const q = clone(p);
      const row = edit(q);
      const want = expected(row);
      for (const name of FILES) {
        const changes = changedLines(original(name), renderFile(q, name));
        const at = lineOf(q, name, row.id);
        assert.deepEqual(changes, want[name] === undefined ? {} : { [at]: want[name] }, name);
      }
    });
  }

  test('deleting a row removes exactly its lines; comment lines around stay', () => {
    const q = imported();
    const [gone] = q.products.splice(2, 1);
    for (const name of ['CashShopProduct.txt', 'IBSProduct.txt']) {
      const before = pieces(original(name));
      const at = lineOf(q, name, gone.id);
      assert.deepEqual(pieces(renderFile(q, name)), before.filter((_, i) => i !== at), name);
    }
    assert.match(renderFile(q, 'CashShopProduct.txt'), /; seal variants share group 1002\r\n1002 +1001/);
  });

  test('a new row goes in front of "end", or after a last line without terminator', () => {
    const q = imported();
    const row = { id: uid(), s: productS('2000'), c: productC('2000'), comment: 'New' };
    q.products.push(row);
    const server = pieces(original('CashShopProduct.txt'));
    const end = server.indexOf('end\r\n');
    server.splice(end, 0, `${row.s.join('\t')}\t// New\r\n`);
    assert.deepEqual(pieces(renderFile(q, 'CashShopProduct.txt')), server);
    const client = original('IBSProduct.txt');
    assert.equal(renderFile(q, 'IBSProduct.txt'), `${client}\r\n${row.c.join('@')}\r\n`);
    // Files that did not change stay exactly as read.
    for (const name of ['CashShopPackage.txt', 'IBSPackage.txt', 'IBSCategory.txt']) assert.equal(renderFile(q, name), original(name));
  });

  test('"end" without terminator keeps none; new rows use the file\'s newline', () => {
    const line = (g) => productC(g).join('@');
    const files = fixtureShop();
    files['IBSProduct.txt'] = `${line('1000')}\n${line('1001')}\r\n${line('1002')}\r${line('1003')}\nEnd`;
    files['CashShopProduct.txt'] = ['1000', '1001', '1002', '1003'].map((g) => `${productS(g).join(' ')}\n`).join('');
    files['CashShopPackage.txt'] = new Uint8Array(0);
    files['IBSPackage.txt'] = new Uint8Array(0);
    const q = importShop(files);
    q.products.push({ id: uid(), s: productS('5'), c: productC('5'), comment: '' });
    assert.equal(renderFile(q, 'IBSProduct.txt'), `${line('1000')}\n${line('1001')}\r\n${line('1002')}\r${line('1003')}\n${line('5')}\r\nEnd`);
    assert.equal(renderFile(q, 'CashShopProduct.txt'), `${files['CashShopProduct.txt']}${productS('5').join('\t')}\n`);
  });

  // The last line has no terminator; whether the new row needs a newline first
  // depends on what was written for that line, not on the line as read.
  const openLastLine = [
    ['deleted', (q) => q.products.splice(1, 1), (line) => `${line('1000')}\r\n${line('5')}\r\n`],
    ['changed', (q) => { q.products[1].c[1] = 'Renamed'; }, (line) => `${line('1000')}\r\n${productC('1001', '1000', 'Renamed').join('@')}\r\n${line('5')}\r\n`],
  ];
  for (const [label, edit, expected] of openLastLine) {
    test(`a new row after a ${label} last line without terminator`, () => {
      const line = (g) => productC(g).join('@');
      const q = importShop({
        ...fixtureShop(),
        'CashShopProduct.txt': `${productS('1000').join('\t')}\r\n${productS('1001').join('\t')}\r\n`,
        'IBSProduct.txt': `${line('1000')}\r\n${line('1001')}`,
        'CashShopPackage.txt': new Uint8Array(0),
        'IBSPackage.txt': new Uint8Array(0),
      });
      edit(q);
      q.products.push({ id: uid(), s: productS('5'), c: productC('5'), comment: '' });
      assert.equal(renderFile(q, 'IBSProduct.txt'), expected(line));
    });
  }
});

describe('encoding of exported files', () => {
  test('own encodings give the original bytes', () => {
    const files = exportFiles(imported());
    for (const name of FILES) assert.deepEqual(files[name], fixtureShop()[name], name);
  });

  // An override changes the encoding of all five files, never whether a file has a mark.
  const overrides = [
    ['windows-1250', () => false, [0x2f, 0x2f]],
    ['utf-16le', (doc) => doc.bom, [0xff, 0xfe]],
  ];
  for (const [override, bom, packageStart] of overrides) {
    test(`override ${override}`, () => {
      const p = imported();
      p.settings.encodingOverride = override;
      const files = exportFiles(p);
      for (const name of FILES) {
        assert.deepEqual(files[name], encodeText(renderFile(p, name), override, bom(p.docs[name])), name);
      }
      assert.deepEqual([...files['CashShopPackage.txt'].subarray(0, 2)], packageStart);
    });
  }

  test('an unrepresentable character stops the export at the first such file', () => {
    const p = imported();
    p.products[0].c[1] = 'Łuk';
    p.packages[0].c[3] = 'Łuk'; // UTF-16 file: fine
    assert.throws(() => exportFiles(p), { message: 'Character “Ł” cannot be saved in windows-1252. Change the text or choose a compatible encoding under Project & guide.' });
    p.settings.encodingOverride = 'windows-1250';
    assert.equal(decodeBytes(exportFiles(p)['IBSProduct.txt'], 'windows-1250').text.split('@')[1], 'Łuk');
  });

  test('generated files use the project encoding; exportFiles refuses a broken project', () => {
    const p = newProject();
    p.categories[0].c[1] = 'Śród';
    p.settings.encoding = 'windows-1250';
    assert.deepEqual(exportFiles(p)['IBSCategory.txt'].subarray(0, 8), Uint8Array.from([0x31, 0x30, 0x40, 0x8c, ...encodeText('r\xf3d@', 'windows-1250')]));
    p.version = 2;
    assert.throws(() => exportFiles(p), /Unknown project\./);
  });
});
