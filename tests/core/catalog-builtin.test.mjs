// The committed built-in catalog (web/catalog.json): the option rules it gives
// telling items, its own consistency, and its icons. The reference configuration
// set it is generated from is not part of the project; when it is present next to
// the project, the generator must reproduce the committed file exactly.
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

test('the generator reproduces the committed catalog from the reference set', { skip: !hasReferenceSet(DEFAULT_CONFIG) && 'no reference set next to the project' }, () => {
  assert.ok(buildCatalog(DEFAULT_CONFIG).text === text, 'node catalog/generate.mjs would change web/catalog.json');
});

test('importing the configuration files of the whole built-in catalog gives its tables back', () => {
  const files = configFilesOf(catalog);
  const { catalog: back, warnings } = importCatalog(files, catalog, { DOMParser });
  assert.deepEqual(warnings, []);
  assert.equal(back.source, files.map((f) => f.name).join(' • '));
  assert.deepEqual({ ...back, source: '', overlapSource: '' }, { ...catalog, source: '', overlapSource: '' });
});
