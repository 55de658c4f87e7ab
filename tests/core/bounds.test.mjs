// The size bounds a shop passes through: measured exactly, agreeing with the
// host's, and tested before a project is accepted.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import {
  GAME_FILES_LIMIT, MiB, PROJECT_FILE_LIMIT, SHOP_FILES_LIMIT, WORKSPACE_LIMIT,
  assertExportable, assertStorable, jsonSizes, megabytes, projectSizes,
} from '../../web/core/bounds.mjs';
import { projectJSON } from '../../web/core/project.mjs';
import { importShop } from '../../web/core/shopimport.mjs';
import { exampleShop, fixtureShop } from '../fixtures/shop/shop.mjs';

const utf8 = (text) => Buffer.byteLength(text, 'utf8');

describe('sizes of JSON text', () => {
  test('are the UTF-8 bytes JSON.stringify writes, compact and indented', () => {
    const values = [
      {}, [], 0, -0, 1.5e-7, 1e21, NaN, -Infinity, true, false, null, '',
      'plain text 123 ~',
      'quote " backslash \\ controls \b\f\n\r\t \u0001 \u001f del \u007f',
      'é € 😀 lone \ud800 and \udfff, pair \ud83d\ude00, U+2028 \u2028',
      { a: undefined, b: () => 1, c: Symbol('x'), d: [undefined, () => 2, NaN] },
      { 'key "é"': { x: [], y: {}, z: [[[]], [{}]] } },
      [1, 'a', { b: [2, { c: 'd' }] }],
      { at: new Date(0), nested: { at: new Date(86400000) } },
    ];
    for (const value of values) {
      assert.deepEqual(jsonSizes(value), {
        compact: utf8(JSON.stringify(value)),
        indented: utf8(JSON.stringify(value, null, 2)),
      }, JSON.stringify(value));
    }
  });

  test('of an imported shop: the workspace as the page posts it, the project file as it is written', () => {
    for (const files of [fixtureShop(), exampleShop()]) {
      const p = importShop(files);
      p.notes = 'Notes with <markup> & "quotes"\nand an é';
      assert.deepEqual(projectSizes(p), { workspace: utf8(JSON.stringify(p)), file: utf8(projectJSON(p)) });
      delete p.updatedAt;
      assert.deepEqual(projectSizes(p), { workspace: utf8(JSON.stringify(p)), file: utf8(projectJSON(p)) });
    }
  });
});

describe('the bounds chain', () => {
  // The host's figures, read from its source as the build does.
  const host = Object.fromEntries([...readFileSync(new URL('../../host/bounds.h', import.meta.url), 'utf8')
    .matchAll(/constexpr size_t (\w+) = ([^;]+);/g)].map(([, name, expr]) => [name, expr]));
  const hostValue = (name) => {
    const expr = host[name].replace(/\b(k\w+|MiB)\b/g, (ref) => `(${hostValue(ref)})`);
    return Function(`return ${expr}`)(); // integers and + - * / only
  };
  const longestRevision = '9223372036854775807';
  const longestString = 2 ** 29 - 24; // the longest text a browser holds

  test('client and host agree, and each bound leaves room for the next', () => {
    const autosaveBody = WORKSPACE_LIMIT + `{"revision":${longestRevision},"project":}`.length;
    const base64 = (bytes) => Math.ceil(bytes / 3) * 4;
    const exportBody = WORKSPACE_LIMIT + base64(GAME_FILES_LIMIT) + 5 * 4 + 1000;
    const chain = [
      ['the workspace limit is the host\'s project bound', WORKSPACE_LIMIT === hostValue('kProjectMax')],
      ['the export limit is the host\'s game files bound', GAME_FILES_LIMIT === hostValue('kGameFilesMax')],
      ['an autosave of the largest project fits the request body limit', autosaveBody <= hostValue('kBodyLimit')],
      ['an export of the largest project and files fits its body limit', exportBody <= hostValue('kExportBodyLimit')],
      ['the largest import fits an export, even written back in UTF-16', 2 * SHOP_FILES_LIMIT <= GAME_FILES_LIMIT],
      ['a project file at its limit can be read as one text', PROJECT_FILE_LIMIT < longestString],
      ['a project file has room for the indentation of a workspace at its limit', PROJECT_FILE_LIMIT >= WORKSPACE_LIMIT + 150 * MiB],
    ];
    for (const [what, holds] of chain) assert.ok(holds, what);
  });

  test('an import that needs exactly the workspace limit is accepted; one byte more is refused', () => {
    // A comment line kept from the category file makes the project exactly as large as wanted.
    const base = exampleShop();
    const withComment = (length) => importShop({ ...base, 'IBSCategory.txt': `// ${'x'.repeat(length)}\r\n${base['IBSCategory.txt']}` });
    const padding = WORKSPACE_LIMIT - projectSizes(withComment(0)).workspace;
    const largest = withComment(padding);
    assert.equal(projectSizes(largest).workspace, WORKSPACE_LIMIT);
    assert.equal(assertStorable(largest), largest);
    assert.throws(() => assertStorable(withComment(padding + 1)),
      { message: 'This shop would need 256.1 MB in the workspace; the limit is 256 MB.' });
  });

  test('a project whose project file would be too large is refused, naming it', () => {
    // Short values on lines of their own: indentation makes the file far larger.
    const p = importShop(exampleShop());
    p.notes = Array(40).fill(Array(1000).fill(''));
    const { workspace, file } = projectSizes(p);
    assert.ok(file > 2 * workspace);
    assert.equal(assertStorable(p, { workspace, file }), p);
    assert.throws(() => assertStorable(p, { workspace, file: file - 1 }), /^Error: This shop's project file would need [\d.]+ MB; the limit is [\d.]+ MB\.$/);
    assert.throws(() => assertStorable(p, { workspace: workspace - 1, file }), /^Error: This shop would need/);
  });

  test('the game files of an export fit together up to their limit', () => {
    const files = { a: new Uint8Array(GAME_FILES_LIMIT - 1), b: new Uint8Array(1) };
    assert.equal(assertExportable(files), files);
    files.b = new Uint8Array(2);
    assert.throws(() => assertExportable(files), { message: 'The export files would need 128.1 MB; the limit is 128 MB.' });
  });

  test('sizes in messages are whole limits and sizes rounded up to a tenth', () => {
    const cases = [[256 * MiB, '256'], [256 * MiB + 1, '256.1'], [0.05 * MiB, '0.1'], [1, '0.1'], [1.25 * MiB, '1.3']];
    for (const [bytes, text] of cases) assert.equal(megabytes(bytes), text, String(bytes));
  });
});
