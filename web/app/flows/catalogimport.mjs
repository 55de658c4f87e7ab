// The catalog import: a server's own configuration files (XML or TXT), picked
// one by one or as a whole Item folder, read into a new catalog on top of the
// one in force, shown with the import's warnings and the files it read and
// passed over, and taken into the project (one undo step) when the user
// confirms.
import {
  decodeBytes, freezeDeep, importCatalog, sortCatalogFiles,
} from '../../core.mjs';
import { commit } from '../session/project.mjs';
import { activeCatalog } from '../session/catalog.mjs';
import { endActivity, showActivity } from '../session/activity.mjs';
import { leaveGuard } from '../registry.mjs';
import { esc, fmt } from '../kit/markup.mjs';
import { toast, modal, closeModal } from '../kit/dialogs.mjs';
import { LIMITS, MSG, yieldToPage } from './common.mjs';

/**
 * The name a picked file goes by: its path inside the picked folder (a folder
 * pick reports the folder's own name in front of it), else its file name.
 */
function pickedName(file) {
  const path = file.webkitRelativePath || '';
  const inside = path.includes('/') ? path.slice(path.indexOf('/') + 1) : path;
  return inside || file.name;
}

/**
 * The picked files the import reads, and every other one with the reason it
 * is passed over: { files, ignored: [{name, reason}] }.
 */
export function recognisedFiles(picked) {
  const names = picked.map(pickedName);
  const { read, ignored } = sortCatalogFiles(names);
  const wanted = new Set(read);
  return { files: picked.filter((file, i) => wanted.has(names[i])), ignored };
}

/** Reads and decodes the recognised files: [{name, text}]. Refuses more than the limit, before and after reading. */
async function readFiles(files) {
  if (files.reduce((sum, file) => sum + file.size, 0) > LIMITS.catalogFiles) throw new Error(MSG.catalogFiles);
  const read = [];
  let total = 0;
  for (const file of files) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    total += bytes.length;
    if (total > LIMITS.catalogFiles) throw new Error(MSG.catalogFiles);
    const name = pickedName(file);
    let text;
    try {
      ({ text } = decodeBytes(bytes));
    } catch (error) {
      throw new Error(`${name}: ${error.message}`);
    }
    read.push({ name, text });
    await yieldToPage();
  }
  return read;
}

// A list of files with what each gave or why it was passed over; the list of
// passed-over files starts closed (a server's item folder holds many).
function fileList(title, entries, open) {
  if (entries.length === 0) return '';
  return `<details class="catalog-files"${open ? ' open' : ''}><summary>${esc(title)} (${fmt(entries.length)})</summary><ul>`
    + entries.map(([name, what]) => `<li><span class="mono">${esc(name)}</span>: ${esc(what)}</li>`).join('')
    + '</ul></details>';
}

function loadedBody({
  catalog, warnings, read, ignored,
}) {
  return `<p><b>${fmt(catalog.items?.length ?? 0)} items</b> in the new catalog. `
    + 'The project and existing offers will not be automatically rewritten.</p>'
    + warnings.map((warning) => `<p class="banner">${esc(warning)}</p>`).join('')
    + fileList('Files read', read.map((f) => [f.name, f.detail]), true)
    + fileList('Files ignored', ignored.map((f) => [f.name, f.reason]), false)
    + '<p class="hint">The new rules are stored in the .mvkramo project. Existing images are matched by item code.</p>';
}

/** Reads the picked configuration files, shows what they give, and takes the new catalog on confirmation. */
export async function importCatalogFiles(list) {
  const picked = [...(list || [])];
  if (!picked.length) return;
  if (!(await leaveGuard())) return;
  showActivity('Reading configuration files…');
  let result;
  try {
    await yieldToPage();
    const { files, ignored } = recognisedFiles(picked);
    result = importCatalog(await readFiles(files), activeCatalog());
    result.ignored = [...ignored, ...result.ignored].sort((a, b) => a.name.localeCompare(b.name, 'en'));
  } finally {
    endActivity();
  }
  const choice = await modal('Configuration loaded', loadedBody(result), [
    { id: 'cancel', label: 'Cancel' },
    { id: 'use', label: 'Use configuration', class: 'primary' },
  ]);
  closeModal();
  if (choice !== 'use') return;
  // The catalog is shared with every later project: frozen, never edited in place.
  const catalog = freezeDeep(result.catalog);
  commit('Import catalog configuration', (p) => { p.catalogOverride = catalog; });
  toast('Catalog and rules updated.');
}
