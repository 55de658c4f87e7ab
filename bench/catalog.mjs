// Catalog import at full size: importCatalog of a whole configuration set against
// one JSON.parse of the resulting catalog text, measured in the same run (clock:
// lib/measure.mjs). The set is the reference configuration set when it lies next
// to the project, else the configuration files written from the committed
// web/catalog.json. No target is set for it; the figure is printed for comparison.
import { readFileSync } from 'node:fs';
import { DOMParser } from '@xmldom/xmldom';
import { importCatalog } from '../web/core/catalog.mjs';
import { referenceImport, hasReferenceSet, DEFAULT_CONFIG } from '../catalog/generate.mjs';
import { configFilesOf } from '../catalog/config-files.mjs';
import { CLOCK, cpuMedians, megabytes } from './lib/measure.mjs';

const ROUNDS = 7;

const builtIn = JSON.parse(readFileSync(new URL('../web/catalog.json', import.meta.url), 'utf8'));
const fromReference = hasReferenceSet(DEFAULT_CONFIG);
const { files, base } = fromReference ? referenceImport(DEFAULT_CONFIG) : { files: configFilesOf(builtIn), base: builtIn };
const { catalog } = importCatalog(files, base, { DOMParser });
const text = JSON.stringify(catalog);

const ms = await cpuMedians({
  importCatalog: () => importCatalog(files, base, { DOMParser }),
  parse: () => JSON.parse(text),
}, ROUNDS);
const size = files.reduce((n, f) => n + megabytes(f.text), 0);
console.log(`catalog import (${fromReference ? 'reference configuration set' : 'files written from web/catalog.json'}: `
  + `${files.length} files, ${size.toFixed(2)} MB, ${catalog.items.length} items); clock: ${CLOCK} of ${ROUNDS}`);
console.log(`  importCatalog  ${ms.importCatalog.toFixed(1)} ms  = ${(ms.importCatalog / ms.parse).toFixed(1)} × JSON.parse of the result (${ms.parse.toFixed(1)} ms, ${megabytes(text).toFixed(2)} MB) (no target)`);
console.log(`  ${Math.round(catalog.items.length / (ms.importCatalog / 1000)).toLocaleString('en-US')} items per CPU second`);
