// Catalog import at full size: importCatalog of a whole configuration set against
// one JSON.parse of the resulting catalog text, measured in the same run.
// The set is the reference configuration set when it lies next to the project,
// else the configuration files written from the committed web/catalog.json.
import { readFileSync } from 'node:fs';
import { DOMParser } from '@xmldom/xmldom';
import { importCatalog } from '../web/core/catalog.mjs';
import { referenceImport, hasReferenceSet, DEFAULT_CONFIG } from '../catalog/generate.mjs';
import { configFilesOf } from '../catalog/config-files.mjs';

const RUNS = 7;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
function time(fn) {
  fn(); // warm-up
  const ms = [];
  for (let i = 0; i < RUNS; i++) {
    const t = performance.now();
    fn();
    ms.push(performance.now() - t);
  }
  return median(ms);
}

const builtIn = JSON.parse(readFileSync(new URL('../web/catalog.json', import.meta.url), 'utf8'));
const fromReference = hasReferenceSet(DEFAULT_CONFIG);
const { files, base } = fromReference ? referenceImport(DEFAULT_CONFIG) : { files: configFilesOf(builtIn), base: builtIn };
const { catalog } = importCatalog(files, base, { DOMParser });
const text = JSON.stringify(catalog);

const importMs = time(() => importCatalog(files, base, { DOMParser }));
const parseMs = time(() => JSON.parse(text));
const bytes = files.reduce((n, f) => n + f.text.length, 0);
console.log(`catalog import (${fromReference ? 'reference configuration set' : 'files written from web/catalog.json'}: `
  + `${files.length} files, ${(bytes / 1e6).toFixed(2)} M characters, ${catalog.items.length} items)`);
console.log(`  importCatalog  ${importMs.toFixed(1)} ms  = ${(importMs / parseMs).toFixed(1)} × JSON.parse of the result (${parseMs.toFixed(1)} ms, ${(text.length / 1e6).toFixed(2)} MB)`);
console.log(`  ${Math.round(catalog.items.length / (importMs / 1000)).toLocaleString('en-US')} items per second`);
