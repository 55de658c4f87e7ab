// Builds web/catalog.json, the built-in item catalog, from the reference
// configuration set (default ../shared/reference-config next to the project, or the
// folder KRAMO_REFERENCE_CONFIG names; another folder holding Item/ may be given as
// the first argument).
//
//   node catalog/generate.mjs [reference-config folder]
//
// Every file of the set is read by the same import as an operator's own files,
// the XML ones and the older TXT tables alike (reference-tables.mjs); only the
// socket seeds, which the import does not read, come from their TXT reader
// directly. The output is deterministic: running it again on the same files
// reproduces web/catalog.json byte for byte.
import { readFileSync, writeFileSync, existsSync } from 'node:fs';
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { DOMParser } from '@xmldom/xmldom';
import { importCatalog, bareAmpersandIndexes } from '../web/core/catalog.mjs';
import { decodeBytes } from '../web/core/encoding.mjs';
import { TXT_TABLES, referenceTables } from './reference-tables.mjs';
import { compareWithReferenceFigures } from './telling-rows.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..');
export const DEFAULT_CONFIG = process.env.KRAMO_REFERENCE_CONFIG
  ? resolve(process.env.KRAMO_REFERENCE_CONFIG) : join(ROOT, '..', 'shared', 'reference-config');
const OUT = join(ROOT, 'web', 'catalog.json');

const PATHS = {
  item: 'Item/Item.xml',
  options: TXT_TABLES.options,
  sockets: 'Item/Socket - Settings/SocketItemType.xml',
  seeds: TXT_TABLES.seeds,
  setTypes: TXT_TABLES.setTypes,
  setNames: TXT_TABLES.setNames,
  item380: 'Item/380 Items - Setting/380ItemType.txt',
};

/** Whether a folder holds the reference configuration set. */
export const hasReferenceSet = (config) => existsSync(join(config, PATHS.item));

// Each file decoded as the client decodes it: strict UTF-8, else the fallback code page.
function readFile(config, name, log) {
  const { text, encoding, bom } = decodeBytes(readFileSync(join(config, name)));
  if (encoding !== 'utf-8') log(`  ${name}: not valid UTF-8, decoded as ${encoding} (the client's fallback).`);
  if (bom) log(`  ${name}: byte-order mark dropped.`);
  return text;
}

// Item.xml of the reference set has bare "&" in names, which no XML parser may
// accept. Exactly those are written as "&amp;" here, and each one is reported.
function repairAmpersands(text, name, log) {
  const at = bareAmpersandIndexes(text);
  for (const i of at) {
    const line = text.slice(0, i).split('\n').length;
    const context = text.slice(Math.max(0, i - 20), i + 20).replace(/\s+/g, ' ');
    log(`  ${name}: line ${line}: bare "&" written as "&amp;": …${context}…`);
  }
  let out = text;
  for (const i of [...at].reverse()) out = `${out.slice(0, i)}&amp;${out.slice(i + 1)}`;
  return { text: out, repaired: at.length };
}

/**
 * The files and base catalog that the built-in catalog is imported from: the
 * reference set decoded, Item.xml repaired, the seeds read into the base.
 */
export function referenceImport(config, log = () => {}) {
  const read = (name) => readFile(config, name, log);
  const item = repairAmpersands(read(PATHS.item), PATHS.item, log);
  const tables = referenceTables(read);
  const files = [
    { name: PATHS.item, text: item.text },
    tables.files[0],
    { name: PATHS.sockets, text: read(PATHS.sockets) },
    tables.files[1],
    tables.files[2],
    { name: PATHS.item380, text: read(PATHS.item380) },
  ];
  return {
    files, base: { version: 1, seeds: tables.seeds }, repaired: item.repaired, rules: tables.rules,
  };
}

/** The built-in catalog from the reference set in `config`, and its JSON text as written. */
export function buildCatalog(config, log = () => {}) {
  const { files, base, repaired, rules } = referenceImport(config, log);
  // An option number without one of our names stops the build: the built-in catalog names every option.
  const { catalog: imported, warnings } = importCatalog(files, base, { DOMParser, strictOptionNames: true });
  for (const w of warnings) log(`  warning: ${w}`);

  // Every item gets an icon: the pictogram of its kind (icons/kinds.mjs), drawn by the build.
  const items = imported.items.map((it) => ({ ...it, image: `assets/${it.code}.webp` }));
  for (let i = 1; i < items.length; i++) {
    if (items[i].code <= items[i - 1].code) throw new Error(`Item.xml: items are not in ascending code order at code ${items[i].code}.`);
  }

  // Keys in the order the catalog format lists them.
  const catalog = {
    version: 1,
    source: `Reference configuration set of an earlier season of the supported server package: ${Object.values(PATHS).join(', ')}; `
      + `the TXT tables converted by catalog/reference-tables.mjs; ${repaired} bare "&" in Item.xml written as "&amp;"`,
    items,
    sections: imported.sections,
    options: imported.options,
    ancients: imported.ancients,
    sets: imported.sets,
    sockets: imported.sockets,
    item380: imported.item380,
    seeds: imported.seeds,
    overlapSource: `Reference Item.xml (${PATHS.item} of the reference configuration set) (not a live-server check)`,
  };
  return { catalog, text: JSON.stringify(catalog), rules };
}

function main() {
  const config = resolve(process.argv[2] ?? DEFAULT_CONFIG);
  if (!hasReferenceSet(config)) {
    console.error(`No reference configuration set at ${config} (expected ${PATHS.item} there).`);
    console.error('The committed web/catalog.json stays as it is; give the folder as the first argument.');
    process.exit(1);
  }
  const log = (...a) => console.log(...a);
  log(`Reading ${config}`);
  const { catalog, text, rules } = buildCatalog(config, log);
  const items = catalog.items;
  writeFileSync(OUT, text);

  const records = Object.values(catalog.options).reduce((n, l) => n + l.length, 0);
  log(`Wrote web/catalog.json (${Buffer.byteLength(text)} bytes): ${catalog.sections.length} sections, ${items.length} items `
    + `(${items.filter((it) => it.image).length} with an icon), options for ${Object.keys(catalog.options).length} items `
    + `(${records} records from ${rules} rules, longest list ${Math.max(...Object.values(catalog.options).map((l) => l.length))}), `
    + `${Object.keys(catalog.ancients).length} ancient entries, ${Object.keys(catalog.sets).length} sets, `
    + `${Object.keys(catalog.sockets).length} socket entries, ${catalog.item380.length} codes in the 380 list, ${catalog.seeds.length} seeds.`);
  compareWithReferenceFigures(catalog, log);
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) main();
