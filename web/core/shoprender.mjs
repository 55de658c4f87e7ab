// Writing the five shop files from a project. An imported file changes only
// where the user changed something: unchanged rows are written exactly as
// read, a changed row on its own line with only its changed values (and
// comment) replaced, deleted rows vanish with their terminator, new rows go
// in front of the first end marker. Rows that stood after an end marker stay
// there.
import {
  FILES, FILE_ROWS, MAKER_URL, PRODUCT_FIELDS, isServerFile, packageColumns, PACKAGE_LAYOUTS,
} from './layout.mjs';
import { byteOrderMark, encodeText } from './encoding.mjs';
import { assertProject } from './project.mjs';
import { isEndMarker } from './shopimport.mjs';

const CRLF = '\r\n';

/** Canonical line text: server values joined by TAB with "// comment"; client values joined by "@". */
export function canonicalRow(name, values, comment = '') {
  if (!isServerFile(name)) return values.join('@');
  const text = values.join('\t');
  return comment ? `${text}\t// ${comment}` : text;
}

/** The comment a row writes on its line: server files only; an absent comment is empty. */
const rowComment = (name, row) => (isServerFile(name) ? row.comment || '' : '');

/**
 * The two header lines of a generated server file; the package header names
 * the columns of the given package layout (27 or 28, default 28).
 */
export function serverHeader(name, columns = 28) {
  const fields = name === 'CashShopProduct.txt' ? PRODUCT_FIELDS : PACKAGE_LAYOUTS[columns === 27 ? 27 : 28].fields;
  return [`// Moravent Kramo Studio | ${MAKER_URL}`, `//${fields.join('\t')}`];
}

/** The rows of a file as it would be written: internal ID, values and (server files) comment, in project order. */
export function currentRecords(p, name) {
  const { list, side } = FILE_ROWS[name];
  return (p[list] || []).map((row) => ({ id: row.id, values: row[side], comment: rowComment(name, row) }));
}

function renderGenerated(name, records, columns) {
  const texts = records.map((r) => canonicalRow(name, r.values, r.comment));
  const lines = isServerFile(name) ? [...serverHeader(name, columns), ...texts, 'end'] : texts;
  return lines.map((line) => line + CRLF).join('');
}

function sameValues(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i += 1) if (a[i] !== b[i]) return false;
  return true;
}

const BLANKS_AT_END = /[ \t]+$/;
const VALUE = /[^ \t]+/g;

/**
 * A changed server row written on its own line as the operator left it: each
 * changed value replaces the old value's characters where they stand, the
 * blanks between the columns stay, and so does the comment unless the row's
 * comment changed (then its text is replaced after the "//"). Null when the
 * line does not hold the values it was read with (never for an imported
 * line), so the caller writes the canonical text instead.
 */
function patchServerLine(line, values, comment) {
  const { raw, fields } = line;
  if (values.length !== fields.length) return null;
  const cut = raw.indexOf('//');
  const body = cut < 0 ? raw : raw.slice(0, cut);
  let tail = cut < 0 ? '' : raw.slice(cut);
  const out = [];
  let at = 0;
  let i = 0;
  for (const match of body.matchAll(VALUE)) {
    if (i >= fields.length || match[0] !== fields[i]) return null;
    out.push(body.slice(at, match.index), values[i]);
    at = match.index + match[0].length;
    i += 1;
  }
  if (i !== fields.length) return null;
  let head = out.join('') + body.slice(at);
  const old = line.comment || '';
  if (comment !== old) {
    if (!comment) {
      head = head.replace(BLANKS_AT_END, '');
      tail = '';
    } else if (!tail) {
      head = `${head.replace(BLANKS_AT_END, '')}\t// ${comment}`;
    } else {
      const text = tail.slice(2);
      const lead = /^\s*/.exec(text)[0];
      const trail = old ? /\s*$/.exec(text)[0] : '';
      tail = `//${lead || ' '}${comment}${trail}`;
    }
  }
  return head + tail;
}

/** Internal IDs of the data lines from position `from` on. */
function idsFrom(lines, from) {
  const ids = new Set();
  for (let i = from; i < lines.length; i += 1) if (lines[i].id !== undefined) ids.add(lines[i].id);
  return ids;
}

// Reads the rows themselves rather than `currentRecords`: on a 60,000-row shop
// this runs after every change, and one object less per row is felt.
function renderImported(name, doc, rows) {
  const { side } = FILE_ROWS[name];
  const server = isServerFile(name);
  const { lines } = doc;
  // Rows not yet written, by internal ID; a row leaves the map once written.
  const pending = new Map();
  for (const row of rows) pending.set(row.id, row);
  const out = [];
  // Whether the text so far ends inside a line (a last line without terminator).
  let endsOpen = false;
  let newRowsWritten = false;
  // New rows are those without a line of their own; `later` holds the rows
  // whose lines are still to come (after an end marker), which stay there.
  const writeNewRows = (later) => {
    for (const row of rows) {
      if (!pending.has(row.id) || later.has(row.id)) continue;
      pending.delete(row.id);
      if (endsOpen) out.push(doc.newline);
      out.push(canonicalRow(name, row[side], rowComment(name, row)), doc.newline);
      endsOpen = false;
    }
    newRowsWritten = true;
  };
  for (let i = 0; i < lines.length; i += 1) {
    const line = lines[i];
    let text = line.raw;
    if (line.id === undefined) {
      if (!newRowsWritten && isEndMarker(text)) writeNewRows(idsFrom(lines, i + 1));
    } else {
      const row = pending.get(line.id);
      if (!row) continue; // deleted
      const comment = rowComment(name, row);
      if (!sameValues(row[side], line.fields) || comment !== (line.comment || '')) {
        // Client values are the pieces between "@" exactly as read, so their
        // canonical text is the line with the changed pieces replaced.
        text = (server ? patchServerLine(line, row[side], comment) : null) ?? canonicalRow(name, row[side], comment);
      }
      pending.delete(row.id);
    }
    out.push(text, line.eol);
    if (line.eol !== '') endsOpen = false;
    else if (text !== '') endsOpen = !/[\r\n]$/.test(text);
  }
  if (!newRowsWritten) writeNewRows(new Set());
  return out.join('');
}

/** The complete text of one of the five files for the project `p` (the project is not tested). */
export function renderFile(p, name) {
  const doc = p.docs?.[name];
  return doc
    ? renderImported(name, doc, p[FILE_ROWS[name].list] || [])
    : renderGenerated(name, currentRecords(p, name), packageColumns(p));
}

/**
 * Encoding and byte-order marks of a file as exported: the project's override,
 * else the file's own encoding, else the project default; marks only where
 * the imported file had them. `lead` are bytes written before the encoded
 * text: the further marks of a file that began with its mark more than once,
 * and the UTF-8 mark of a file that was read in its own code page after it.
 */
export function exportEncoding(p, name) {
  const doc = p.docs?.[name];
  const encoding = p.settings?.encodingOverride || doc?.encoding || p.settings?.encoding || 'utf-8';
  const bom = Boolean(doc?.bom);
  let lead = null;
  if (bom) {
    const mark = byteOrderMark(encoding);
    const extra = Number.isInteger(doc.extraBoms) && doc.extraBoms > 0 ? doc.extraBoms : 0;
    if (mark.length === 0 && encoding === doc.encoding) lead = byteOrderMark('utf-8');
    else if (mark.length > 0 && extra > 0) lead = new Uint8Array(mark.length * extra).map((_, i) => mark[i % mark.length]);
  }
  return { encoding, bom, lead };
}

/** The bytes of one file exactly as an export writes it (the project is not tested). */
export function exportFile(p, name) {
  const { encoding, bom, lead } = exportEncoding(p, name);
  const body = encodeText(renderFile(p, name), encoding, bom);
  if (!lead) return body;
  const out = new Uint8Array(lead.length + body.length);
  out.set(lead, 0);
  out.set(body, lead.length);
  return out;
}

/** File name -> bytes for all five files, in file order; the first file that cannot be encoded stops the call. */
export function exportFiles(p) {
  assertProject(p);
  const files = {};
  for (const name of FILES) files[name] = exportFile(p, name);
  return files;
}
