// The Export files view: the exact text of each of the five game files as the
// export writes it, with its encoding, byte size and line count, and the
// download of one file's export bytes.
import {
  FILES, renderFile, exportFiles, exportEncoding, messageOf, packageColumns, profileText,
} from '../../../core.mjs';
import { project } from '../../session/project.mjs';
import { head, btn, esc, fmt } from '../../kit/markup.mjs';
import { download, bytesOf } from '../../flows/common.mjs';
import { registerView, render } from '../../registry.mjs';

export const PREVIEW_LINES = 500;

const hasBom = (b) => Boolean(b) && ((b[0] === 0xef && b[1] === 0xbb && b[2] === 0xbf)
  || (b[0] === 0xff && b[1] === 0xfe) || (b[0] === 0xfe && b[1] === 0xff));

/**
 * The file's line count and its first `limit` lines (without terminators) in
 * one pass. CR LF, LF and a lone CR end a line; a final terminator starts no
 * further line, and an empty text has no lines.
 */
export function scanLines(text, limit = PREVIEW_LINES) {
  const head = [];
  const ends = /\r\n|\n|\r/g;
  let count = 0;
  let start = 0;
  for (let m = ends.exec(text); m; m = ends.exec(text)) {
    if (count < limit) head.push(text.slice(start, m.index));
    count += 1;
    start = m.index + m[0].length;
  }
  if (start < text.length) {
    if (count < limit) head.push(text.slice(start));
    count += 1;
  }
  return { count, head };
}

// The file on screen: this view's own choice.
let shownFile = FILES[0];

export function renderFiles() {
  const p = project();
  const name = shownFile;
  let text = '';
  let bytes = null;
  let failure = '';
  try {
    text = renderFile(p, name);
    bytes = bytesOf(exportFiles(p), name);
  } catch (error) {
    failure = messageOf(error);
    bytes = null;
  }
  const { count, head: shown } = scanLines(text);
  const tabs = FILES.map((file) => `<button type="button" class="button secondary${file === name ? ' active' : ''}" `
    + `data-action="file-tab" data-file="${esc(file)}"${file === name ? ' aria-current="true"' : ''}>${esc(file)}</button>`).join('');
  const meta = [
    esc(exportEncoding(p, name).encoding) + (hasBom(bytes) ? ' · BOM' : ''),
    `${fmt(bytes ? bytes.length : 0)} bytes`,
    `${fmt(count)} lines`,
  ].join(' · ');
  const origin = p.docs?.[name] ? 'Imported file, structure preserved' : 'File generated from the default profile';
  return head('EXACT FILE PREVIEW', 'See exactly what gets exported.',
    'Unchanged imported rows retain their original text, comments and separators.',
    btn('Download this TXT', 'download-txt'))
    + `<p class="hint file-profile">Profile <b>${esc(profileText(p))}</b>`
    + (packageColumns(p) === 27 ? ': CashShopPackage.txt in 27 columns, without “isGift”.</p>' : '.</p>')
    + '<section class="panel">'
    + `<div class="panel-head file-tabs">${tabs}</div>`
    + `<div class="code-meta spread"><span class="file-meta">${meta}</span><span class="file-origin">${origin}</span></div>`
    + (failure ? `<div class="banner danger file-failure" role="alert">${esc(failure)}</div>` : '')
    // A scrolling region: reachable by Tab so that the keyboard scrolls it, named for what it shows.
    + `<pre class="code" tabindex="0" role="region" aria-label="Preview of ${esc(name)}">${esc(shown.join('\n'))}</pre>`
    + (count > PREVIEW_LINES
      ? '<p class="hint">The preview shows the first 500 lines. Export and TXT download include the complete file.</p>'
      : '')
    + '</section>'
    + '<div class="banner closing-note"><b>Saving a project ≠ exporting game files.</b> The .mvkramo file contains '
    + 'the editable project and configuration. The game uses the five exported TXT files in the Client and Server folders.</div>';
}

registerView({
  key: 'files',
  title: 'Export files',
  icon: 'files',
  render: renderFiles,
  actions: {
    'file-tab': (event, element) => {
      if (!FILES.includes(element.dataset.file)) return;
      shownFile = element.dataset.file;
      render();
    },
    'download-txt': () => download(bytesOf(exportFiles(project()), shownFile), shownFile, 'application/octet-stream'),
  },
});
