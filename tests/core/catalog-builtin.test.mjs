// The committed built-in catalog (web/catalog.json): the option rules it gives
// telling items, its own consistency, and its icons. The reference configuration
// set it is generated from is not part of the project; when it is present next to
// the project, the generator must reproduce the committed file exactly, and `make
// test` says so in its last lines when it is not. Everywhere, the generator runs on
// a small set of our own in the same layout (tests/fixtures/catalog/reference).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, existsSync } from 'node:fs';
import { capabilities } from '../../web/core/options.mjs';
import { DOMParser } from '@xmldom/xmldom';
import { importCatalog } from '../../web/core/catalog.mjs';
import { buildCatalog, hasReferenceSet, DEFAULT_CONFIG } from '../../catalog/generate.mjs';
import { configFilesOf } from '../../catalog/config-files.mjs';

const WEB = new URL('../../web/', import.meta.url);
const text = readFileSync(new URL('catalog.json', WEB), 'utf8');
const catalog = JSON.parse(text);

test('item 0 (Kris): skill, luck, an additional option and six excellent options', () => {
  const caps = capabilities(catalog, 0);
  assert.equal(caps.item.name, 'Kris');
  assert.equal(caps.skill, true);
  assert.equal(caps.luck, true);
  assert.equal(caps.add.name, 'Additional Dmg +%d');
  assert.deepEqual(caps.excellent.map((o) => o.mask), [1, 2, 4, 8, 16, 32]);
  assert.deepEqual([caps.socket, caps.item380, caps.ancient], [0, false, [0, 0, 0]]);
});

test('item 6666 takes luck from its Option attribute: the reference set gives it no option list', () => {
  // Documented for the supported season: an empty list, so no luck. The reference
  // ItemOption.txt has no rule for 6666, so the item's own Option 1 decides.
  assert.equal(catalog.options['6666'], undefined);
  const caps = capabilities(catalog, '6666');
  assert.deepEqual([caps.item.option, caps.options, caps.luck, caps.skill], [1, null, true, false]);
});

test('item 6664 (Ring of Ice) has ancient sets, each with a name', () => {
  const { ancient, item } = capabilities(catalog, 6664);
  assert.equal(item.name, 'Ring of Ice');
  assert.deepEqual(ancient, [1, 73, 0]); // the reference SetItemType.txt row "13 8 2 1 73 0"
  assert.equal(catalog.sets['1'].name, "Warrior's");
  assert.ok(catalog.sets['73'].name);
});

test('the catalog is consistent', () => {
  assert.ok(!/[\r\n]/.test(text), 'one line');
  assert.equal(catalog.version, 1);
  assert.equal(catalog.seeds.length, 30);
  const ints = ['code', 'section', 'index', 'durability', 'magicDurability', 'skill', 'option', 'width', 'height', 'kindA', 'kindB'];
  catalog.items.forEach((it, i) => {
    for (const k of ints) assert.ok(Number.isInteger(it[k]), `item ${it.code}: ${k}`);
    assert.equal(it.code, 512 * it.section + it.index);
    assert.ok(it.width >= 1 && it.height >= 1 && it.name);
    if (i > 0) assert.ok(it.code > catalog.items[i - 1].code, 'ascending codes');
  });
  const used = Object.values(catalog.ancients).flat().filter((n) => n !== 0);
  for (const n of used) assert.ok(catalog.sets[String(n)], `set ${n} has an entry`);
  for (const list of Object.values(catalog.options)) {
    for (const o of list) assert.ok([-1, 1, 2, 4, 8, 16, 32].includes(o.mask) && typeof o.name === 'string');
  }
});

test('every image names an icon file that the build drew', () => {
  assert.ok(existsSync(new URL('assets/', WEB)), 'web/assets is missing: run `make web` (or node catalog/build-icons.mjs) first');
  const missing = catalog.items.filter((it) => it.image).filter((it) => it.image !== `assets/${it.code}.webp` || !existsSync(new URL(it.image, WEB)));
  assert.deepEqual(missing.map((it) => it.code), []);
});

test('the generator reproduces the committed catalog from the reference set', { skip: !hasReferenceSet(DEFAULT_CONFIG) && `NOT CHECKED: no reference set at ${DEFAULT_CONFIG}` }, () => {
  assert.ok(buildCatalog(DEFAULT_CONFIG).text === text, 'node catalog/generate.mjs would change web/catalog.json');
});

test('the generator turns a set in the reference layout into the catalog', () => {
  const log = [];
  const set = new URL('../fixtures/catalog/reference', import.meta.url).pathname;
  const { catalog: made, text: madeText } = buildCatalog(set, (line) => log.push(line));
  assert.equal(buildCatalog(set).text, madeText, 'the same files give the same text');
  assert.deepEqual(JSON.parse(madeText), made);
  // Item.xml: windows-1252 bytes decoded as the client would, the bare "&" repaired and reported.
  assert.deepEqual(made.items.map((it) => [it.code, it.name, it.image]),
    [[0, 'Kris', 'assets/0.webp'], [2, 'Rapier', 'assets/2.webp'], [26, 'Flameberge', 'assets/26.webp'], [7181, 'Moss\u2026 Box', 'assets/7181.webp']]);
  assert.deepEqual(made.sections.map((s) => s.name), ['Swords & Blades', 'Jewels']);
  assert.match(log.join('\n'), /Item\/Item\.xml: not valid UTF-8, decoded as windows-1252/);
  assert.match(log.join('\n'), /line 4: bare "&" written as "&amp;"/);
  assert.match(made.source, /; 1 bare "&" in Item\.xml written as "&amp;"$/);
  // ItemOption.txt: each rule for the defined codes of its range, in file order, with our names.
  const list = (code) => made.options[code]?.map((o) => [o.type, o.index, o.value, o.mask, o.name]);
  const skill = [0, 19, 0, -1, 'Skill'];
  const luck = [1, 84, 0, -1, 'Luck + Critical Option'];
  const add = [2, 80, 4, -1, 'Additional Dmg +%d'];
  const rate = [3, 92, 10, 1, 'Excellent Damage Rate +%d%%'];
  assert.deepEqual(list(0), [skill, luck, add, rate]);
  assert.deepEqual(list(2), [skill, luck, add, rate]);
  assert.deepEqual(list(26), [luck, add, rate, [3, 97, 7, 32, 'Attack Speed +%d']]);
  assert.equal(list(7181), undefined, 'outside every range');
  // The set tables, socket counts, the 380 list and the seeds of block 0 only.
  assert.deepEqual(made.ancients, { 2: [21, 0, 0], 7181: [1, 21, 0] });
  assert.deepEqual(made.sets, { 1: { name: "Warrior's", id: 1 }, 21: { name: "Ceto's", id: 21 } });
  assert.deepEqual([made.sockets, made.item380], [{ 26: 3 }, [2]]);
  assert.deepEqual(made.seeds.map((s) => [s.Index, s.Element, s.Level, s.Rate, s.Value1, s.Value10, s.Value11, s.Value20, s.Name]),
    [['0', '1', '0', '100', '1', '10', '', '', 'Attack increase'], ['1', '2', '1', '50', '11', '20', '', '', 'Defense increase']]);
  // The result is a catalog the client reads back unchanged.
  const { catalog: back, warnings } = importCatalog(configFilesOf(made), made, { DOMParser });
  assert.deepEqual(warnings, []);
  assert.deepEqual({ ...back, source: '', overlapSource: '' }, { ...made, source: '', overlapSource: '' });
});

test('importing the configuration files of the whole built-in catalog gives its tables back', () => {
  const files = configFilesOf(catalog);
  const { catalog: back, warnings } = importCatalog(files, catalog, { DOMParser });
  assert.deepEqual(warnings, []);
  assert.equal(back.source, files.map((f) => f.name).join(' • '));
  assert.deepEqual({ ...back, source: '', overlapSource: '' }, { ...catalog, source: '', overlapSource: '' });
});
