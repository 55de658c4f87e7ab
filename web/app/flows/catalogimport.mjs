// The catalog import: a server's own configuration files, picked one by one
// or as a whole Item folder, read into a new catalog on top of the one in
// force, shown with the import's warnings, and taken into the project (one
// undo step) when the user confirms.
import { decodeBytes, freezeDeep, importCatalog } from '../../core.mjs';
import { commit } from '../session/project.mjs';
import { activeCatalog } from '../session/catalog.mjs';
import { endActivity, showActivity } from '../session/activity.mjs';
import { leaveGuard } from '../registry.mjs';
import { esc, fmt } from '../kit/markup.mjs';
import { toast, modal, closeModal } from '../kit/dialogs.mjs';
import { LIMITS, MSG, yieldToPage } from './common.mjs';

// The configuration files the import reads, by their own names in lower case.
const RECOGNISED = new Set([
  'item.xml', 'itemoption.xml', 'setitemtype.xml', 'setitemoption.xml', 'socketitemtype.xml', '380itemtype.txt',
]);

const ownName = (name) => String(name).split(/[\\/]/).pop();

/**
 * The name a picked file goes by: its path inside the picked folder (a folder
 * pick reports the folder's own name in front of it), else its file name.
 */
function pickedName(file) {
  const path = file.webkitRelativePath || '';
  const inside = path.includes('/') ? path.slice(path.indexOf('/') + 1) : path;
  return inside || file.name;
}

/** The picked files the import reads; every other file of a picked folder is passed over. */
export const recognisedFiles = (files) => files.filter((file) => RECOGNISED.has(ownName(file.name).toLowerCase()));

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

function loadedBody(catalog, warnings) {
  return `<p><b>${fmt(catalog.items?.length ?? 0)} items</b> in the new catalog. `
    + 'The project and existing offers will not be automatically rewritten.</p>'
    + warnings.map((warning) => `<p class="banner">${esc(warning)}</p>`).join('')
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
    const files = await readFiles(recognisedFiles(picked));
    result = importCatalog(files, activeCatalog());
  } finally {
    endActivity();
  }
  const choice = await modal('Configuration loaded', loadedBody(result.catalog, result.warnings), [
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
