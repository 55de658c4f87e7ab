// Pieces shared by the file flows: limits and their messages, giving the page
// a moment between long steps, file names and downloads, and the replacement
// of the open project that import, open and new project share.
import {
  isServerFile, megabytes, PROJECT_FILE_LIMIT, SHOP_FILES_LIMIT,
} from '../../core.mjs';
import { replaceProject } from '../session/project.mjs';
import { leaveGuard, showView } from '../registry.mjs';

const MiB = 1024 * 1024;
// The size bounds of a shop (import, workspace, project file, export) are one
// chain, kept with the model (web/core/bounds.mjs).
export const LIMITS = Object.freeze({
  chosenFile: 256 * MiB,       // one loose file or archive of a shop import
  shopFiles: SHOP_FILES_LIMIT, // accepted game files of one import, together
  archiveEntries: 5,           // matching entries in one archive
  projectFile: PROJECT_FILE_LIMIT, // a .mvkramo file to open
  listedWarnings: 60,          // warnings spelled out in the export dialog
  catalogFiles: 25 * MiB,      // configuration files of one catalog import, together
});

export const MSG = Object.freeze({
  chosenFile: 'The archive exceeds 256 MB. Select the five TXT files directly.',
  shopFiles: 'The TXT files exceed the 48 MB limit.',
  archiveData: 'The archive contains too much decompressed data.',
  archiveSets: 'The archive contains multiple sets of the five files. Select the required set directly.',
  projectFile: `The project exceeds ${megabytes(PROJECT_FILE_LIMIT)} MB.`,
  nameRequired: 'A project name is required.',
  changed: 'The project changed. Validate it again before exporting.',
  catalogFiles: 'Configuration files exceed 25 MB.',
});


/**
 * Lets the browser paint (the status bar above all) and handle input between
 * long steps: after the next frame, or after 50 ms where no frame comes
 * (a hidden window gets no animation frames).
 */
export const yieldToPage = () => new Promise((resolve) => {
  requestAnimationFrame(() => setTimeout(resolve, 0));
  setTimeout(resolve, 50);
});

export const errorsOf = (issues) => issues.filter((issue) => issue.level === 'error');
export const warningsOf = (issues) => issues.filter((issue) => issue.level === 'warning');

/** Path of a game file inside an export: server files under Server/, client files under Client/. */
export const exportPath = (name) => (isServerFile(name) ? 'Server/' : 'Client/') + name;

/** The bytes that exportFiles (file name -> bytes) gives for one file. */
export function bytesOf(files, name) {
  const bytes = files?.[name];
  if (!(bytes instanceof Uint8Array)) throw new Error(`${name}: the export produced no data.`);
  return bytes;
}

/**
 * File name part made from a project name: every code point other than a
 * letter or digit of any script, a blank, ".", "_" or "-" becomes one "_";
 * cut to 80 UTF-16 units without leaving half a surrogate pair behind.
 */
export function safeName(name) {
  let out = String(name ?? '').replace(/[^\p{L}\p{N} ._-]/gu, '_').slice(0, 80);
  if (/[\uD800-\uDBFF]$/.test(out)) out = out.slice(0, -1);
  return out || 'Moravent-Kramo';
}

/**
 * Replaces the project as one undo step, after the unapplied-input guard,
 * and shows the Shop view; false when the user kept unapplied input. The
 * project replaced and the view shown draw once: a drawing runs every check
 * on the whole project, which takes seconds on a shop at the size limits.
 */
export async function replaceAndShowShop(project, label) {
  if (!(await leaveGuard())) return false;
  replaceProject(project, label);
  showView('store');
  return true;
}


export function download(data, name, type = 'application/octet-stream') {
  const url = URL.createObjectURL(new Blob([data], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.style.display = 'none';
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

/** The files chosen in a file input; the input is emptied so that the same file can be chosen again. */
export function takeFiles(input) {
  const files = [...(input.files || [])];
  input.value = '';
  return files;
}

/** A button that opens one of the page's hidden file inputs. */
export const openInput = (id) => () => document.getElementById(id)?.click();
