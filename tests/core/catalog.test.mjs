// Catalog import from server configuration files: what each file replaces,
// what is carried over from the catalog in force, and every refusal.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { DOMParser } from '@xmldom/xmldom';
import { importCatalog, bareAmpersandIndexes } from '../../web/core/catalog.mjs';

const SET = new URL('../fixtures/catalog/set/', import.meta.url).pathname;

// A folder pick: every file with its path inside the chosen folder.
function pickFolder(root, dir = root) {
  return readdirSync(dir).sort().flatMap((entry) => {
    const path = join(dir, entry);
    return statSync(path).isDirectory()
      ? pickFolder(root, path)
      : [{ name: relative(root, path), text: readFileSync(path, 'utf8') }];
  });
}

const run = (files, base = BASE) => importCatalog(files, base, { DOMParser });
const file = (name, text) => ({ name, text });
const only = (name) => pickFolder(SET).filter((f) => f.name.endsWith(name));

// The catalog in force before an import: icons for codes 0 and 7181, and one of each table.
const BASE = Object.freeze({
  version: 1,
  source: 'built-in',
  items: [
    { code: 0, section: 0, index: 0, name: 'Old Kris', image: 'assets/0.webp' },
    { code: 1, section: 0, index: 1, name: 'Short Sword' },
    { code: 7181, section: 14, index: 13, name: 'Jewel of Bless', image: 'assets/7181.webp' },
  ],
  sections: [{ id: 0, name: 'Swords' }],
  options: { 0: [{ type: 0, index: 0, value: 0, mask: -1, name: 'Skill' }] },
  ancients: { 0: [5, 0, 0] },
  sets: { 5: { name: 'Old', id: 5 } },
  sockets: { 0: 2 },
  item380: [1],
  seeds: [{ Index: '0', Element: '1', Level: '0', Rate: '30', Name: 'Seed' }],
  overlapSource: 'built-in Item.xml (not a live-server check)',
});

test('a whole configuration set replaces every table and carries version and seeds', () => {
  const files = pickFolder(SET);
  const before = structuredClone(BASE);
  const { catalog, warnings } = run(files);

  assert.deepEqual(warnings, []);
  assert.deepEqual(BASE, before, 'the base catalog is left as it was');
  assert.equal(catalog.version, 1);
  assert.deepEqual(catalog.seeds, BASE.seeds);
  assert.equal(catalog.source, files.map((f) => f.name).join(' • '));
  assert.equal(catalog.overlapSource, 'Imported Item.xml: Item/Item.xml (not a live-server check)');

  // Direct children only: sections below ItemList, items below a section; empty sections kept.
  assert.deepEqual(catalog.sections, [
    { id: 0, name: 'Swords' }, { id: 1, name: '1' }, { id: 14, name: 'Jewels & Misc' },
  ]);
  assert.deepEqual(catalog.items, [
    {
      code: 0, section: 0, index: 0, name: 'Kris', durability: 20, magicDurability: 0, skill: 0, option: 1,
      width: 1, height: 2, kindA: 1, kindB: 1, classes: ['DW', 'DK', 'GC', 'CS'], itemOverlap: 0, image: 'assets/0.webp',
    },
    {
      code: 3, section: 0, index: 3, name: '3', durability: 27, magicDurability: 0, skill: 20, option: 0,
      width: 1, height: 1, kindA: 0, kindB: 0, classes: ['MG'], itemOverlap: null, image: 'assets/kind-sword.webp',
    },
    {
      code: 7181, section: 14, index: 13, name: 'Jewel of Bless', durability: 0, magicDurability: 0, skill: 0, option: 0,
      width: 1, height: 1, kindA: 0, kindB: 0, classes: [], itemOverlap: 50, image: 'assets/7181.webp',
    },
  ]);

  // The longer ItemOption.xml path wins; Type before Index; options at any depth; a later list replaces.
  assert.deepEqual(catalog.options, {
    0: [
      { type: 0, index: 0, value: 0, mask: -1, name: 'Skill' },
      { type: 1, index: 84, value: 5, mask: -1, name: 'Luck + Critical Option' },
      { type: 2, index: 80, value: 4, mask: -1, name: 'Additional Dmg +%d' },
      { type: 7, index: 94, value: 2, mask: 8, name: '%s increases by %d%%' },
    ],
    3: [],
    7181: [{ type: 4, index: 2, value: 2, mask: 1, name: 'The later list wins' }],
  });
  assert.deepEqual(catalog.sockets, { 26: 3, 2580: 2 });
  assert.deepEqual(catalog.ancients, { 2: [21, 0, 0], 6664: [1, 62, 73] });
  assert.deepEqual(catalog.sets, { 1: { name: "Warrior's", id: 1 }, 21: { name: "Ceto's", id: 21 }, 22: { name: '', id: 22 } });
  assert.deepEqual(catalog.item380, [22, 23]);
});

test('partial imports build on the catalog in force', async (t) => {
  await t.test('380ItemType.txt alone replaces only the 380 list', () => {
    const text = '0 22\n// comment line\r\n12 3 1\n';
    const { catalog, warnings } = run([file('380ItemType.txt', text)]);
    assert.deepEqual(catalog.item380, [22, 6147]);
    assert.deepEqual(warnings, []);
    assert.deepEqual({ ...catalog, item380: BASE.item380, source: BASE.source }, BASE);
    assert.equal(catalog.source, '380ItemType.txt');
  });

  await t.test('Item.xml alone keeps the option rules, warns, and finds icons by code (new codes: their kind\'s picture)', () => {
    const { catalog, warnings } = run(only('Item/Item.xml'));
    assert.deepEqual(warnings, ['You replaced Item.xml without ItemOption.xml. Option rules were retained from the previous catalog.']);
    assert.deepEqual(catalog.options, BASE.options);
    assert.deepEqual(catalog.items.map((it) => [it.code, it.image]), [[0, 'assets/0.webp'], [3, 'assets/kind-sword.webp'], [7181, 'assets/7181.webp']]);
  });

  await t.test('empty socket, set and 380 files empty their tables', () => {
    const { catalog } = run([
      file('a/SocketItemType.xml', '<SocketItemType/>'),
      file('a/SetItemType.xml', '<SetItemType/>'),
      file('a/SetItemOption.xml', '<SetItemOption/>'),
      file('a/380ItemType.txt', 'end\n'),
    ]);
    assert.deepEqual([catalog.sockets, catalog.ancients, catalog.sets, catalog.item380], [{}, {}, {}, []]);
    assert.deepEqual(catalog.items, BASE.items);
  });
});

test('keys from the files are entries only: "__proto__" is kept like any other and leaves prototypes alone', () => {
  const { catalog } = run([
    file('SetItemType.xml', '<S><ItemOptionList Index="__proto__" OptionIndex0="9"/><ItemOptionList Index="7" OptionIndex0="5"/></S>'),
    file('SetItemOption.xml', '<S><Option Index="3" Name="x"/></S>'),
  ]);
  assert.deepEqual(Object.keys(catalog.ancients), ['7', '__proto__']);
  assert.deepEqual(Object.getOwnPropertyDescriptor(catalog.ancients, '__proto__').value, [9, 0, 0]);
  assert.equal(Object.getPrototypeOf(catalog.ancients), Object.prototype);
  assert.deepEqual(JSON.parse(JSON.stringify(catalog)).ancients.__proto__, [9, 0, 0]);
});

test('file recognition: base names in any letter case, any folder, only .xml and .txt', () => {
  const { catalog } = run([
    file('Server\\Data\\item\\SOCKETITEMTYPE.XML', '<S><Item Section="1" Type="2" MaxSocket="5"/></S>'),
    file('notes.md', 'not read'),
    file('SocketItemType.xml.bak', 'not read'),
    file('readme.txt', 'given but not recognised'),
  ]);
  assert.deepEqual(catalog.sockets, { 514: 5 });
  assert.equal(catalog.source, 'Server\\Data\\item\\SOCKETITEMTYPE.XML • readme.txt');
});

test('ItemOption.xml: the longest path wins, the first of equal length', () => {
  const opt = (name) => `<O><Section Index="0"><Item Index="0"><Option Type="0" Index="0" Value="0" Name="${name}"/></Item></Section></O>`;
  const pick = (files) => run(files).catalog.options[0][0].name;
  assert.equal(pick([file('x/ItemOption - Settings/ItemOption.xml', opt('long')), file('x/ItemOption.xml', opt('short'))]), 'long');
  assert.equal(pick([file('a/ItemOption.xml', opt('first')), file('b/ItemOption.xml', opt('second'))]), 'first');
  // The shorter file is never parsed, so its faults do not matter.
  assert.equal(pick([file('a/ItemOption.xml', '<broken'), file('ab/ItemOption.xml', opt('used'))]), 'used');
});

const ITEM = '<ItemList><Section Index="0"><Item Index="0" Name="A"/></Section></ItemList>';

test('refusals', async (t) => {
  const cases = [
    ['no recognised file', [file('Other.xml', '<a/>'), file('x.txt', '')], 'No compatible configuration files found.'],
    ['nothing given', [], 'No compatible configuration files found.'],
    ['a DOCTYPE, even in a valid file', [file('cfg/Item.xml', `<!doctype ItemList>${ITEM}`)], 'cfg/Item.xml: DTD/ENTITY declarations are not allowed.'],
    ['an ENTITY declaration', [file('SetItemOption.xml', '<!ENTITY x "y"><a/>')], 'SetItemOption.xml: DTD/ENTITY declarations are not allowed.'],
    ['mismatched tags', [file('SocketItemType.xml', '<a><b></a>')], 'SocketItemType.xml: XML invalid.'],
    ['an unquoted attribute', [file('SocketItemType.xml', '<a b=c/>')], 'SocketItemType.xml: XML invalid.'],
    ['an empty XML text', [file('SetItemType.xml', '')], 'SetItemType.xml: XML invalid.'],
    ['a bare ampersand in an attribute', [file('Item.xml', ITEM.replace('Name="A"', 'Name="Maces & Scepters"'))], 'Item.xml: XML invalid.'],
    ['two Item.xml', [file('a/Item.xml', ITEM), file('b/item.xml', ITEM)], 'Multiple Item.xml. Select a single configuration set.'],
    ['two SocketItemType.xml', [file('a/SocketItemType.xml', '<a/>'), file('b/SocketItemType.xml', '<a/>')], 'Multiple SocketItemType.xml. Select a single configuration set.'],
    ['two SetItemType.xml', [file('a/SetItemType.xml', '<a/>'), file('b/SetItemType.xml', '<a/>')], 'Multiple SetItemType.xml. Select a single configuration set.'],
    ['two SetItemOption.xml', [file('a/SetItemOption.xml', '<a/>'), file('b/SetItemOption.xml', '<a/>')], 'Multiple SetItemOption.xml. Select a single configuration set.'],
    ['two 380ItemType.txt', [file('a/380ItemType.txt', ''), file('b/380itemtype.TXT', '')], 'Multiple 380ItemType.txt. Select a single configuration set.'],
    ['Item.xml without items', [file('Item.xml', '<ItemList><Section Index="0"/></ItemList>')], 'Item.xml: no ItemList/Section/Item entries found.'],
    ['Item.xml items outside ItemList', [file('Item.xml', '<Items><Section Index="0"><Item Index="0"/></Section></Items>')], 'Item.xml: no ItemList/Section/Item entries found.'],
    ['index 512 of section 0 is index 0 of section 1', [file('Item.xml', '<ItemList><Section Index="0"><Item Index="512"/></Section><Section Index="1"><Item Index="0"/></Section></ItemList>')], 'Item.xml: duplicate item codes.'],
    ['ItemOption.xml without items', [file('ItemOption.xml', '<ItemOption><Section Index="0"/></ItemOption>')], 'ItemOption.xml: unsupported format. Use Item/ItemOption - Settings/ItemOption.xml.'],
    ['a number attribute that is not a number', [file('Item.xml', ITEM.replace('Name="A"', 'Durability="12a"'))], 'Item.xml: Durability="12a" (element Item) is not a whole number. Correct it in the file and import again.'],
    ['a fraction', [file('x/SocketItemType.xml', '<a><Item Section="0" Type="1" MaxSocket="2.5"/></a>')], 'x/SocketItemType.xml: MaxSocket="2.5" (element Item) is not a whole number. Correct it in the file and import again.'],
    ['a number beyond 2^53', [file('Item.xml', ITEM.replace('Index="0" Name', 'Index="9007199254740993" Name'))], 'Item.xml: Index="9007199254740993" (element Item) is not a whole number. Correct it in the file and import again.'],
    ['an item code beyond 2^53', [file('SocketItemType.xml', '<a><Item Section="17592186044416" Type="1" MaxSocket="2"/></a>')], 'SocketItemType.xml: Type="1" (element Item) is not a whole number. Correct it in the file and import again.'],
    ['a 380 code beyond 2^53', [file('380ItemType.txt', '// x\n17592186044416 5\n')], '380ItemType.txt, line 2: "17592186044416 5" is not a whole number. Correct it in the file and import again.'],
  ];
  for (const [what, files, message] of cases) {
    await t.test(what, () => assert.throws(() => run(files), { message }));
  }
});

test('refusals come in processing order: an earlier kind is read before a later duplicate', () => {
  const files = [file('a/380ItemType.txt', ''), file('b/380ItemType.txt', ''), file('Item.xml', '<ItemList/>')];
  assert.throws(() => run(files), { message: 'Item.xml: no ItemList/Section/Item entries found.' });
  // ...and a duplicate of an earlier kind stops the import before any later file is read.
  assert.throws(() => run([file('SocketItemType.xml', '<broken'), file('a/Item.xml', ITEM), file('b/Item.xml', ITEM)]),
    { message: 'Multiple Item.xml. Select a single configuration set.' });
});

test('bare ampersands are found outside comments, CDATA and references only', () => {
  const text = '<?pi a&b?><!-- & --><a n="x & y" m="&amp;&#38;&#x26;&lt;"><![CDATA[ & ]]>&</a>';
  assert.deepEqual(bareAmpersandIndexes(text).map((i) => text.slice(i, i + 3)), ['& y', '&</']);
});
