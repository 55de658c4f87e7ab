// The catalog import of a server's item folder in the TXT layouts against the
// same data in the XML layouts, in the page (importCatalog with the browser's
// own XML parser), measured in the same run:
//   TXT import (Item.txt of about 900 KB with its option files) <= 2 × the XML import
// The data: the built-in catalog grown with new items (in free codes, each
// with the option list of its section's first item) to the size of a full
// Item.txt, written in both layouts (catalog/config-files.mjs). Both imports
// start from the built-in catalog, as an operator's import does.
//
//   node bench/catalog-txt.mjs        (needs build/kramo-studio; make bench builds it)
import { readFileSync } from 'node:fs';
import { finish, target, megabytes } from './lib/measure.mjs';
import { withStudio } from './lib/studio-page.mjs';
import { configFilesOf, txtConfigFilesOf } from '../catalog/config-files.mjs';

const ITEMS = 7000;
const ROUNDS = 9;

/** The built-in catalog with new items up to `count`. */
function grownCatalog(count) {
  const builtIn = JSON.parse(readFileSync(new URL('../web/catalog.json', import.meta.url), 'utf8'));
  const items = [...builtIn.items];
  const options = { ...builtIn.options };
  const taken = new Set(items.map((item) => item.code));
  const sections = builtIn.sections.map((s) => s.id);
  for (let index = 0; items.length < count && index < 512; index += 1) {
    for (const section of sections) {
      const code = section * 512 + index;
      if (items.length >= count || taken.has(code)) continue;
      const first = builtIn.items.find((item) => item.section === section);
      items.push({
        code, section, index, name: `Imported item ${code}`, durability: 20, magicDurability: 0, skill: 0, option: 1,
        width: 1, height: 2, kindA: 1, kindB: 1, classes: ['DW', 'DK', 'FE'], itemOverlap: 0,
      });
      if (first && builtIn.options[first.code]) options[code] = builtIn.options[first.code];
    }
  }
  items.sort((a, b) => a.code - b.code);
  return { ...builtIn, items, options };
}

/** In the page: each layout imported `rounds` times by turns; the median milliseconds of each, and whether both gave the same catalog. */
async function importBoth({ txt, xml, rounds }) {
  const { importCatalog } = await import('./core.mjs');
  const { activeCatalog } = await import('./app/session/catalog.mjs');
  const base = activeCatalog();
  const times = { txt: [], xml: [] };
  const results = {};
  for (let round = 0; round <= rounds; round += 1) {
    for (const [layout, files] of Object.entries({ txt, xml })) {
      const start = performance.now();
      results[layout] = importCatalog(files, base).catalog;
      const ms = performance.now() - start;
      if (round > 0) times[layout].push(ms);
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
  }
  const strip = (c) => JSON.stringify({ ...c, source: '', overlapSource: '' });
  const middle = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
  return {
    txt: middle(times.txt), xml: middle(times.xml), same: strip(results.txt) === strip(results.xml), items: results.txt.items.length,
  };
}

const catalog = grownCatalog(ITEMS);
const txt = txtConfigFilesOf(catalog);
const xml = configFilesOf(catalog);
const size = (files) => files.reduce((n, f) => n + megabytes(f.text), 0);
console.log(`catalog import, TXT against XML layouts; clock: wall time in the page (performance.now), median of ${ROUNDS} rounds`);
console.log(`  Item.txt ${(megabytes(txt[0].text) * 1000).toFixed(0)} KB, ${catalog.items.length.toLocaleString('en-US')} items; `
  + `TXT files ${size(txt).toFixed(2)} MB, XML files ${size(xml).toFixed(2)} MB`);
await withStudio(async ({ open }) => {
  const page = await open(10);
  const figures = await page.evaluate(importBoth, { txt, xml, rounds: ROUNDS });
  if (!figures.same) throw new Error('The TXT and XML layouts of the same data gave different catalogs.');
  console.log(`  TXT import ${figures.txt.toFixed(1)} ms, XML import ${figures.xml.toFixed(1)} ms (${figures.items.toLocaleString('en-US')} items each, the same catalog)`);
  target('TXT import / XML import of the same data', figures.txt / figures.xml, 2, '×');
  await page.close();
});
finish('catalog TXT import benchmark');
