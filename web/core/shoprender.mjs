// Writing the five shop files from a project. An imported file changes only
// where the user changed something: unchanged rows are written exactly as
// read, changed rows in canonical form on their own line, deleted rows vanish
// with their terminator, new rows go in front of the first end marker.
import {
  FILES, FILE_ROWS, MAKER_URL, PACKAGE_FIELDS, PRODUCT_FIELDS, isServerFile,
} from './layout.mjs';
import { encodeText } from './encoding.mjs';
import { assertProject } from './project.mjs';
import { isEndMarker } from './shopimport.mjs';

const CRLF = '\r\n';

/** The current records of a file: its rows, their values for this file and (server files) comment. */
function currentRecords(p, name) {
  const { list, side } = FILE_ROWS[name];
  const server = isServerFile(name);
  return (p[list] || []).map((row) => ({
    id: row.id,
    values: row[side] || [],
    comment: server ? row.comment || '' : '',
  }));
}

/** Canonical line text: server values joined by TAB with "// comment"; client values joined by "@". */
export function canonicalRow(name, values, comment = '') {
  if (!isServerFile(name)) return values.join('@');
  const text = values.join('\t');
  return comment ? `${text}\t// ${comment}` : text;
}

/** The two header lines of a generated server file. */
export function serverHeader(name) {
  const fields = name === 'CashShopProduct.txt' ? PRODUCT_FIELDS : PACKAGE_FIELDS;
  return [`// Moravent Kramo Studio | ${MAKER_URL}`, `//${fields.join('\t')}`];
}

function renderGenerated(name, records) {
  const rows = records.map((r) => canonicalRow(name, r.values, r.comment));
  const lines = isServerFile(name) ? [...serverHeader(name), ...rows, 'end'] : rows;
  return lines.map((line) => line + CRLF).join('');
}

const sameValues = (a, b) => a.length === b.length && a.every((v, i) => v === b[i]);

function renderImported(name, doc, records) {
  const byId = new Map(records.map((r) => [r.id, r]));
  const written = new Set();
  const out = [];
  let endsOpen = false; // the last piece written does not end with CR or LF
  let newRowsWritten = false;
  const write = (piece) => {
    if (piece === '') return;
    out.push(piece);
    const last = piece.charCodeAt(piece.length - 1);
    endsOpen = last !== 10 && last !== 13;
  };
  const writeNewRows = () => {
    for (const r of records) {
      if (written.has(r.id)) continue;
      if (endsOpen) write(doc.newline);
      write(canonicalRow(name, r.values, r.comment) + doc.newline);
      written.add(r.id);
    }
    newRowsWritten = true;
  };
  for (const line of doc.lines) {
    if (line.id === undefined) {
      if (!newRowsWritten && isEndMarker(line.raw)) writeNewRows();
      write(line.raw + line.eol);
      continue;
    }
    const r = byId.get(line.id);
    if (!r || written.has(r.id)) continue; // deleted, or already moved in front of "end"
    const unchanged = sameValues(r.values, line.fields) && r.comment === (line.comment || '');
    write((unchanged ? line.raw : canonicalRow(name, r.values, r.comment)) + line.eol);
    written.add(r.id);
  }
  if (!newRowsWritten) writeNewRows();
  return out.join('');
}

/** The complete text of one of the five files for the project `p` (the project is not tested). */
export function renderFile(p, name) {
  const doc = p.docs?.[name];
  const records = currentRecords(p, name);
  return doc ? renderImported(name, doc, records) : renderGenerated(name, records);
}

/**
 * Encoding and byte-order mark of a file as exported: the project's override,
 * else the file's own encoding, else the project default; a mark only where
 * the imported file had one.
 */
export function exportEncoding(p, name) {
  const doc = p.docs?.[name];
  const encoding = p.settings?.encodingOverride || doc?.encoding || p.settings?.encoding || 'utf-8';
  return { encoding, bom: Boolean(doc?.bom) };
}

/** File name -> bytes for all five files, in file order; the first file that cannot be encoded stops the call. */
export function exportFiles(p) {
  assertProject(p);
  const files = {};
  for (const name of FILES) {
    const { encoding, bom } = exportEncoding(p, name);
    files[name] = encodeText(renderFile(p, name), encoding, bom);
  }
  return files;
}
