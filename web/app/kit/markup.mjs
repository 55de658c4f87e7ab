// Markup helpers shared by every view. Views are HTML text rebuilt in full on
// each render, so every value that comes from a project or a file passes `esc`.
import { icon } from './icons.mjs';

export { icon };

export const $ = (selector, root = document) => root.querySelector(selector);

const ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };
export function esc(value) {
  return value == null ? '' : String(value).replace(/[&<>"']/g, (c) => ESCAPES[c]);
}

export const S = (value) => (value == null ? '' : String(value));

const grouping = new Intl.NumberFormat('en-US');
export const fmt = (number) => grouping.format(number);

// Attributes may come as ready markup or as a map of name to value.
export function attrs(extra) {
  if (!extra) return '';
  if (typeof extra === 'string') return ' ' + extra;
  return Object.entries(extra)
    .filter(([, v]) => v !== false && v != null)
    .map(([k, v]) => (v === true ? ` ${k}` : ` ${k}="${esc(v)}"`)).join('');
}

/** A button that names its operation; the label is markup (it may hold an icon). */
export function btn(label, action, cls = 'secondary', attributes) {
  return `<button type="button" class="button ${esc(cls)}" data-action="${esc(action)}"${attrs(attributes)}>${label}</button>`;
}

/** Option elements from rows of [value, label, disabled] (or {value, label, disabled}). */
export function selectOptions(rows, value) {
  return rows.map((row) => {
    const [v, label, disabled] = Array.isArray(row) ? row : [row.value, row.label, row.disabled];
    const selected = S(v) === S(value) ? ' selected' : '';
    return `<option value="${esc(v)}"${selected}${disabled ? ' disabled' : ''}>${esc(label)}</option>`;
  }).join('');
}

export function field(name, label, value, type = 'number', attributes) {
  return `<label class="field"><span>${esc(label)}</span><input name="${esc(name)}" type="${esc(type)}" value="${esc(value)}"${attrs(attributes)}></label>`;
}

// A 53-bit hash of a text (cyrb53): enough to tell one list of options from another.
function textHash(text) {
  let h1 = 0xdeadbeef;
  let h2 = 0x41c6ce57;
  for (let i = 0; i < text.length; i += 1) {
    const c = text.charCodeAt(i);
    h1 = Math.imul(h1 ^ c, 2654435761);
    h2 = Math.imul(h2 ^ c, 1597334677);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507) ^ Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507) ^ Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return (4294967296 * (2097151 & h2) + (h1 >>> 0)).toString(36);
}

/**
 * A list box with many options (hundreds of categories), with an id. When the
 * box of that id in the page already holds exactly these options, its markup
 * leaves them out and carries the chosen value instead (`data-keep-options`,
 * `data-value`): the shell's patch keeps the options in the page and sets the
 * value. Parsing and comparing hundreds of options on every drawing cost more
 * than the rest of the Shop view when an offer was chosen.
 */
export function longSelect(id, rows, value, attributes) {
  const list = selectOptions(rows, null);
  const key = `${list.length.toString(36)}.${textHash(list)}`;
  const open = `<select id="${esc(id)}" data-options="${key}"${attrs(attributes)}`;
  const inPage = typeof document === 'undefined' ? null : document.getElementById(id);
  if (inPage?.tagName === 'SELECT' && inPage.dataset.options === key) {
    return `${open} data-keep-options data-value="${esc(S(value))}"></select>`;
  }
  return `${open}>${selectOptions(rows, value)}</select>`;
}

export function selectField(name, label, rows, value, attributes) {
  return `<label class="field"><span>${esc(label)}</span><select name="${esc(name)}"${attrs(attributes)}>${selectOptions(rows, value)}</select></label>`;
}

/** Page head of a view; the description is markup. */
export function head(eyebrow, title, description, actions = '') {
  return `<div class="page-head"><div><div class="eyebrow">${esc(eyebrow)}</div><h1>${esc(title)}</h1><p>${description}</p></div><div class="row wrap">${actions}</div></div>`;
}
