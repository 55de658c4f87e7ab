// The TXT layouts of a server's item folder: a folder of our own in those
// layouts (three Item.txt sections with different columns, every option
// file), the TXT and XML layouts of the whole built-in catalog giving the same
// catalog, mixed layouts in one import, and every refusal.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { DOMParser } from '@xmldom/xmldom';
import { importCatalog, sortCatalogFiles } from '../../web/core/catalog.mjs';
import { configFilesOf, txtConfigFilesOf } from '../../catalog/config-files.mjs';

const FOLDER = new URL('../fixtures/catalog-txt/', import.meta.url).pathname;
const BUILT_IN = JSON.parse(readFileSync(new URL('../../web/catalog.json', import.meta.url), 'utf8'));

const run = (files, base = BUILT_IN) => importCatalog(files, base, { DOMParser });
const file = (name, text) => ({ name, text });
const names = (dir = FOLDER) => readdirSync(dir).sort().flatMap((entry) => (statSync(join(dir, entry)).isDirectory()
  ? names(join(dir, entry)) : [relative(FOLDER, join(dir, entry))]));
const fixture = (name) => file(name, readFileSync(join(FOLDER, name), 'utf8'));

test('a server item folder in the TXT layouts: what each file gives (and which columns it passes over), what is passed over and why', () => {
  const picked = sortCatalogFiles(names());
  assert.deepEqual(picked.ignored, [
    { name: 'Item/Item.bmd', reason: 'only Item.xml and Item.txt are read' },
    { name: 'Item/SocketItemOption.txt', reason: 'not one of the item files the catalog is built from' },
  ]);
  const before = structuredClone(BUILT_IN);
  const {
    catalog, warnings, read, ignored,
  } = run(picked.read.map(fixture));
  assert.deepEqual(BUILT_IN, before, 'the catalog in force is left as it was');
  assert.deepEqual(ignored, []);
  assert.deepEqual(read.map((f) => `${f.name}: ${f.detail}`), [
    'Item/Item.txt: 8 items in 3 sections; columns not read: Slot, HaveSerial, DropItem, Level, DamageMin, DamageMax, AttackSpeed, MagicDamageRate, ReqLevel, ReqStrength, ReqDexterity, ReqEnergy, ReqVitality, ReqLeadership, None, Serial, Drop, Defense, SuccessfulBlocking, Value',
    'Item/ItemStack.txt: stack sizes for 3 items',
    'Item/ItemOption.txt: option lists for 7 items from 8 rules',
    'Item/SocketItemType.txt: socket counts for 2 items',
    'Item/SetItem/SetItemType.txt: ancient sets for 2 items',
    'Item/SetItem/SetItemOption.txt: 2 set names',
    'Item/380ItemType.txt: 2 items with the 380 option',
  ]);
  assert.deepEqual(warnings, ['Item/ItemOption.txt: no name is known for the option number 130; it is shown as "Option 130 +value".']);

  // Sections take the names of the catalog in force (the file has none).
  assert.deepEqual(catalog.sections, [{ id: 0, name: 'Swords' }, { id: 7, name: 'Helms' }, { id: 14, name: 'Jewels & Misc' }]);
  // Each section by its own header: weapons (Type, HaveOption, Width/Height, the
  // classes up to GC), helms (Index, X/Y, no KindA/KindB), jewels (KindA/KindB,
  // no class columns). Stack sizes from ItemStack.txt: the largest of an item's
  // rows, 0 for the items it does not list. New codes show their kind's picture.
  const row = (it) => [it.code, it.name, it.durability, it.skill, it.option, it.width, it.height, it.kindA, it.kindB, it.classes.join(' '), it.itemOverlap, it.image];
  assert.deepEqual(catalog.items.map(row), [
    [0, 'Kris', 20, 0, 1, 1, 2, 0, 0, 'DW DK FE MG DL SU RF GL RW SL', 0, 'assets/0.webp'],
    [1, 'Short Sword', 22, 0, 1, 1, 3, 0, 0, 'DW DK', 0, 'assets/1.webp'],
    [400, 'Custom Blade', 65, 22, 1, 1, 4, 0, 0, 'DK MG RW', 0, 'assets/kind-sword.webp'],
    [3584, 'Bronze Helm', 34, 0, 1, 2, 2, 0, 0, 'DK MG', 0, 'assets/3584.webp'],
    [4084, "Operator's Hood", 60, 0, 1, 2, 2, 0, 0, 'DW', 0, 'assets/kind-helm.webp'],
    [7181, 'Jewel of Bless', 0, 0, 0, 1, 1, 0, 0, '', 50, 'assets/7181.webp'],
    [7182, 'Jewel of Soul', 0, 0, 0, 1, 1, 0, 0, '', 30, 'assets/7182.webp'],
    [7656, "Operator's Token", 0, 0, 0, 1, 1, 13, 4, '', 255, 'assets/kind-jewel.webp'],
  ]);
  assert.equal(catalog.overlapSource, 'Imported ItemStack.txt: Item/ItemStack.txt (not a live-server check)');

  // ItemOption.txt: each rule over the item codes of its range, in file order.
  const lists = Object.fromEntries(Object.entries(catalog.options).map(([code, list]) => [code, list.map((o) => `${o.type}/${o.index}/${o.value}/${o.mask} ${o.name}`)]));
  const skill = '0/0/0/-1 Skill';
  const luck = '1/84/5/-1 Luck + Critical Option';
  assert.deepEqual(lists, {
    0: [skill, luck, '2/80/4/-1 Additional Dmg +%d', '3/92/10/1 Excellent Damage Rate +%d%%'],
    1: [skill, luck, '2/80/4/-1 Additional Dmg +%d', '3/92/10/1 Excellent Damage Rate +%d%%'],
    400: [skill, luck, '3/92/10/1 Excellent Damage Rate +%d%%', '8/130/3/32 Option 130 +%d'],
    3584: [luck],
    4084: [luck],
    7181: [skill, luck],
    7182: [skill, luck],
  });
  assert.deepEqual(catalog.sockets, { 400: 3, 4084: 2 });
  assert.deepEqual(catalog.ancients, { 1: [5, 0, 0], 3584: [5, 6, 0] });
  assert.deepEqual(catalog.sets, { 5: { name: "Operator's", id: 5 }, 6: { name: 'Guard', id: 6 } });
  assert.deepEqual(catalog.item380, [400, 4084]);
  assert.deepEqual([catalog.version, catalog.seeds], [BUILT_IN.version, BUILT_IN.seeds]);
});

test('the TXT layouts of the whole built-in catalog give the same catalog as its XML layouts', () => {
  const strip = (c) => ({ ...c, source: '', overlapSource: '' });
  const txt = run(txtConfigFilesOf(BUILT_IN));
  assert.deepEqual(txt.warnings, []);
  assert.deepEqual(strip(txt.catalog), strip(run(configFilesOf(BUILT_IN)).catalog));
  assert.deepEqual(strip(txt.catalog), strip(BUILT_IN));
});

const ITEM_TXT = '0\n//Index Skill Name Durability DW\n0 0 "Kris" 20 1\n5 0 "Blade" 30 0\nend\n';
const ITEM_XML = '<ItemList><Section Index="0" Name="Blades"><Item Index="0" Name="Kris"/><Item Index="5" Name="Blade"/></Section></ItemList>';
const OPTIONS_TXT = '//Index OptionIndex OptionValue ItemMinIndex ItemMaxIndex ItemOption1 ItemOption2 ItemOption3 ItemNewOption\n1 84 5 0 9 * 1 * *\n';

test('layouts mix in one import; partial imports build on the catalog in force', async (t) => {
  await t.test('ItemOption.txt spreads its rules over the codes of the Item.xml given with it', () => {
    const { catalog, warnings } = run([file('a/Item.xml', ITEM_XML), file('b/ItemOption.txt', OPTIONS_TXT)]);
    assert.deepEqual(Object.keys(catalog.options), ['0', '5']);
    assert.deepEqual(warnings, []);
    assert.equal(catalog.overlapSource, 'Imported Item.xml: a/Item.xml (not a live-server check)');
  });

  await t.test('...and over the codes of the catalog in force without an item file', () => {
    const { catalog } = run([file('ItemOption.txt', OPTIONS_TXT)]);
    assert.deepEqual(Object.keys(catalog.options), BUILT_IN.items.filter((it) => it.code <= 9).map((it) => String(it.code)));
    assert.deepEqual(catalog.items, BUILT_IN.items);
  });

  await t.test('Item.txt alone keeps the option rules and says that it declares no stack sizes', () => {
    const { catalog, warnings } = run([file('Item.txt', ITEM_TXT)]);
    assert.deepEqual(warnings, [
      'You replaced Item.txt without ItemOption.txt or ItemOption.xml. Option rules were retained from the previous catalog.',
      'Item.txt names no stack sizes and no ItemStack.txt was given: the new catalog declares no stack sizes.',
    ]);
    assert.deepEqual(catalog.options, BUILT_IN.options);
    assert.deepEqual(catalog.items.map((it) => [it.code, it.classes, it.itemOverlap, it.image]), [[0, ['DW'], null, 'assets/0.webp'], [5, [], null, 'assets/5.webp']]);
    assert.equal(catalog.overlapSource, 'Imported Item.txt: Item.txt (not a live-server check)');
  });

  await t.test('ItemStack.txt alone sets the stack sizes of the items in force; an item code column may hold section,index', () => {
    const { catalog } = run([file('ItemStack.txt', '//ItemIndex MaxStack\n14,13 50\n7182 30\nend\n')]);
    const stacks = catalog.items.filter((it) => it.itemOverlap > 0).map((it) => [it.code, it.itemOverlap]);
    assert.deepEqual(stacks, [[7181, 50], [7182, 30]]);
    assert.equal(catalog.items.length, BUILT_IN.items.length);
  });

  await t.test('a name of exactly the product name limit is taken', () => {
    const name = 'N'.repeat(100);
    assert.equal(run([file('Item.txt', `0\n//Index Name\n0 "${name}"\nend\n`)]).catalog.items[0].name, name);
  });
});

const section = (header, ...rows) => `0\n//${header}\n${rows.join('\n')}\nend\n`;

test('refusals name the file, the line and what was expected', async (t) => {
  const cases = [
    ['a section without a header', 'Item.txt', '0\n0 "Kris" 20\nend\n',
      'Item.txt, line 2: section 0 (line 1) has no header; expected a comment line naming the columns, the item index first and "Name" among them (such as "//Index Slot Skill Width Height Serial Option Drop Name ... DW DK FE") after the section number.'],
    ['a row with a value too many', 'Data/Item.txt', section('Index Name Durability', '0 "Kris" 20', '1 "Short Sword" 22 7'),
      'Data/Item.txt, line 4: the row has 4 values; expected 3, as the header of section 0 (line 2) names.'],
    ['a name without quotes (blanks split it)', 'Item.txt', section('Index Name Durability', '1 Short Sword 22'),
      'Item.txt, line 3: the row has 4 values; expected 3, as the header of section 0 (line 2) names.'],
    ['no "end" before the next section', 'Item.txt', '0\n//Index Name\n0 "Kris"\n1\n//Index Name\nend\n',
      'Item.txt, line 4: section 0 (line 1) has no "end"; expected "end" before the next section.'],
    ['no "end" at the end of the file', 'Item.txt', '0\n//Index Name\n0 "Kris"\n',
      'Item.txt, line 4: section 0 (line 1) has no "end"; expected "end" after its last row.'],
    ['a header without Name', 'Item.txt', section('Index Skill Durability', '0 0 20'),
      'Item.txt, line 2: the header of section 0 is not an item list: expected a comment line naming the columns, the item index first and "Name" among them (such as "//Index Slot Skill Width Height Serial Option Drop Name ... DW DK FE"); found "//Index Skill Durability".'],
    ['a header that does not start with the item index', 'Item.txt', section('Name Index', '"Kris" 0'),
      'Item.txt, line 2: the header of section 0 is not an item list: expected a comment line naming the columns, the item index first and "Name" among them (such as "//Index Slot Skill Width Height Serial Option Drop Name ... DW DK FE"); found "//Name Index".'],
    ['a read column named twice', 'Item.txt', section('Index Name Skill Skill', '0 "Kris" 0 1'),
      'Item.txt, line 2: the header of section 0 names "Skill" twice: expected each read column once; found "//Index Name Skill Skill".'],
    ['a name longer than a product name may be', 'Item.txt', section('Index Name', `0 "${'N'.repeat(101)}"`),
      'Item.txt, line 3: the name of item 0:0 has 101 characters; at most 100 are accepted.'],
    ['a read value that is not a number', 'Item.txt', section('Index Name Durability', '0 "Kris" 2O'),
      'Item.txt, line 3: Durability ("2O") is not a whole number. Correct it in the file and import again.'],
    ['the same item twice', 'Item.txt', '0\n//Index Name\n512 "A"\nend\n1\n//Index Name\n0 "B"\nend\n',
      'Item.txt, line 7: item 1:0 (code 512) is already on line 3; expected each item once.'],
    ['the same section twice', 'Item.txt', '0\n//Index Name\nend\n0\n',
      'Item.txt, line 4: section 0 was already given on line 1; expected each section once.'],
    ['a row outside a section', 'Item.txt', '//Index Name\n0 "Kris"\n',
      'Item.txt, line 2: expected a section number (a line holding only the number), found "0 "Kris"".'],
    ['no items at all', 'Item.txt', '// nothing here\n',
      'Item.txt: no items found; expected sections of a section number, a comment line naming the columns, the item index first and "Name" among them (such as "//Index Slot Skill Width Height Serial Option Drop Name ... DW DK FE"), item rows and "end".'],
    ['an ItemOption.txt row that is too short', 'ItemOption.txt', '//Index OptionIndex\n1 84 5 0 9 * 1\n',
      'ItemOption.txt, line 2: the row has 7 values; expected at least 9 (Index OptionIndex OptionValue ItemMinIndex ItemMaxIndex ItemOption1 ItemOption2 ItemOption3 ItemNewOption).'],
    ['an ItemOption.txt range that is not a number', 'ItemOption.txt', '1 84 5 0 x * 1 * *\n',
      'ItemOption.txt, line 1: ItemMaxIndex ("x") is not a whole number. Correct it in the file and import again.'],
    ['an ItemOption.txt without rules', 'ItemOption.txt', '//Index OptionIndex\nend\n',
      'ItemOption.txt: no option rules found; expected rows of Index OptionIndex OptionValue ItemMinIndex ItemMaxIndex ItemOption1 ItemOption2 ItemOption3 ItemNewOption.'],
    ['a SetItemType.txt row that is too short', 'SetItemType.txt', '0 2 1 21\n',
      'SetItemType.txt, line 1: the row has 4 values; expected at least 6 (Section Type StatType OptionIndex1 OptionIndex2 OptionIndex3).'],
    ['a SocketItemType.txt without a header', 'SocketItemType.txt', '0 26 3\n',
      'SocketItemType.txt: no header naming the columns; expected a comment line such as "//Section Index MaxSocket" before the rows.'],
    ['an ItemStack.txt whose header names no stack size', 'ItemStack.txt', '//Section Index Level\n14 13 0\n',
      'ItemStack.txt: no header naming the columns; expected a comment line such as "//Section Index Level MaxStack" before the rows.'],
    ['a stack size below 0', 'ItemStack.txt', '//Section Index MaxStack\n14 13 -5\n',
      'ItemStack.txt, line 2: the stack size ("-5") is below 0; expected 0 or more.'],
  ];
  for (const [what, name, text, message] of cases) {
    await t.test(what, () => assert.throws(() => run([file(name, text)]), { message }));
  }

  await t.test('one kind of file from one file: two layouts name both, two of a name as before', () => {
    assert.throws(() => run([file('Item/Item.xml', ITEM_XML), file('Item/Item.txt', ITEM_TXT)]),
      { message: 'Multiple Item files: Item/Item.xml and Item/Item.txt. Select a single configuration set.' });
    assert.throws(() => run([file('a/ItemOption.xml', '<a/>'), file('b/ItemOption.xml', '<a/>'), file('ItemOption.txt', OPTIONS_TXT)]),
      { message: 'Multiple ItemOption files: a/ItemOption.xml and ItemOption.txt. Select a single configuration set.' });
    assert.throws(() => run([file('a/Item.txt', ITEM_TXT), file('b/item.TXT', ITEM_TXT)]),
      { message: 'Multiple Item.txt. Select a single configuration set.' });
  });
});
