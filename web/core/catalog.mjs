// Catalog import: builds a new item catalog from a server's own configuration
// files, starting from the catalog in force and replacing only the tables whose
// file was given. Each kind of file comes in the XML layout (Item.xml,
// ItemOption.xml, SocketItemType.xml, SetItemType.xml, SetItemOption.xml) or in
// the TXT layout older servers use (Item.txt, ItemOption.txt, SocketItemType.txt,
// SetItemType.txt, SetItemOption.txt, read by catalogtxt.mjs); 380ItemType.txt
// and ItemStack.txt are TXT only. Pure: the XML parser is the platform's
// DOMParser, or the one passed in (node has none).
import { CLASS_CODES } from './itemclasses.mjs';
import { iconKind, kindPicture } from './iconkinds.mjs';
import {
  readItemTxt, readOptionRulesTxt, readSetTypesTxt, readSetNamesTxt, readSocketTypesTxt, readItemStackTxt,
} from './catalogtxt.mjs';

export { CLASS_CODES };

// Recognised kinds of files in processing order, each with its file names by
// layout. Only ItemOption.xml may be given several times (the longest path is
// used); any other second file of a kind refuses the import.
const KINDS = [
  { key: 'items', label: 'Item', xml: readItems, txt: readItemsTxt },
  { key: 'stacks', label: 'ItemStack', txt: readStacks },
  { key: 'options', label: 'ItemOption', xml: readOptions, txt: readOptionsTxt, several: 'xml' },
  { key: 'sockets', label: 'SocketItemType', xml: readSockets, txt: (file) => tableOf(readSocketTypesTxt(file)) },
  { key: 'ancients', label: 'SetItemType', xml: readAncients, txt: (file) => tableOf(readSetTypesTxt(file)) },
  { key: 'sets', label: 'SetItemOption', xml: readSets, txt: (file) => tableOf(readSetNamesTxt(file)) },
  { key: 'item380', label: '380ItemType', txt: readItem380 },
];
for (const kind of KINDS) kind.names = ['xml', 'txt'].filter((layout) => kind[layout]).map((layout) => `${kind.label}.${layout}`);

const baseName = (name) => name.slice(Math.max(name.lastIndexOf('/'), name.lastIndexOf('\\')) + 1);
const layoutOf = (name) => name.slice(name.lastIndexOf('.') + 1).toLowerCase();
const grouping = new Intl.NumberFormat('en-US');
const count = (n, one, many = `${one}s`) => `${grouping.format(n)} ${n === 1 ? one : many}`;

/** The kind of configuration file a name (or path) is, by its base name in any letter case; null for any other file. */
export function catalogFileKind(name) {
  const own = baseName(String(name)).toLowerCase();
  return KINDS.find((kind) => kind.names.some((n) => n.toLowerCase() === own))?.label ?? null;
}

/**
 * Which of the picked files (names or paths) the import reads, and every other
 * one with the reason it is passed over: { read: [name], ignored: [{name, reason}] }.
 */
export function sortCatalogFiles(names) {
  const read = [];
  const ignored = [];
  for (const name of names) {
    if (catalogFileKind(name)) {
      read.push(name);
      continue;
    }
    const own = baseName(String(name));
    const stem = own.includes('.') ? own.slice(0, own.lastIndexOf('.')).toLowerCase() : own.toLowerCase();
    const kind = KINDS.find((k) => k.label.toLowerCase() === stem);
    ignored.push({
      name,
      reason: kind ? `only ${kind.names.join(' and ')} ${kind.names.length > 1 ? 'are' : 'is'} read` : 'not one of the item files the catalog is built from',
    });
  }
  return { read, ignored };
}

/**
 * importCatalog(files, base[, { DOMParser, strictOptionNames }]) → { catalog, warnings, read, ignored }
 * files: [{ name, text }] with already decoded texts; base: the working catalog.
 * `read` lists each file used with what it gave ({ name, detail }), `ignored`
 * each given file passed over with the reason ({ name, reason }).
 * Throws an Error with the user-facing message on the first refusal.
 */
export function importCatalog(files, base, { DOMParser: Parser = globalThis.DOMParser, strictOptionNames = false } = {}) {
  const catalog = structuredClone(base ?? {});
  const given = files.filter((f) => /\.(xml|txt)$/i.test(f.name));
  const byKind = KINDS.map((kind) => ({
    kind,
    files: given.filter((f) => kind.names.some((n) => n.toLowerCase() === baseName(f.name).toLowerCase())),
  }));
  if (byKind.every((k) => k.files.length === 0)) throw new Error('No compatible configuration files found.');

  const ctx = {
    base: base ?? {}, Parser, catalog, strictOptionNames, warnings: [],
  };
  const read = [];
  const ignored = given.filter((f) => !catalogFileKind(f.name)).map((f) => ({ name: f.name, reason: 'not one of the item files the catalog is built from' }));
  const used = {};
  for (const { kind, files: found } of byKind) {
    if (found.length === 0) continue;
    const file = chooseFile(kind, found);
    for (const other of found) if (other !== file) ignored.push({ name: other.name, reason: `another ${baseName(file.name)} is used: ${file.name}` });
    const { table, detail } = kind[layoutOf(file.name)](file, ctx);
    Object.assign(catalog, table);
    read.push({ name: file.name, detail });
    used[kind.key] = file;
  }

  const warnings = [];
  if (used.items && !used.options) {
    warnings.push(layoutOf(used.items.name) === 'xml'
      ? 'You replaced Item.xml without ItemOption.xml. Option rules were retained from the previous catalog.'
      : 'You replaced Item.txt without ItemOption.txt or ItemOption.xml. Option rules were retained from the previous catalog.');
  }
  if (used.items && !used.stacks && !ctx.stackColumn && layoutOf(used.items.name) === 'txt') {
    warnings.push(`${used.items.name} names no stack sizes and no ItemStack.txt was given: the new catalog declares no stack sizes.`);
  }
  warnings.push(...ctx.warnings);
  catalog.source = given.map((f) => f.name).join(' • ');
  return {
    catalog, warnings, read, ignored,
  };
}

/**
 * The one file of a kind. Several ItemOption.xml: the longest name (path) wins,
 * the first on equal length. Any other second file refuses the import: two of
 * the same name with the message for that name, two layouts naming both files.
 */
function chooseFile(kind, found) {
  const several = found.filter((f) => layoutOf(f.name) === kind.several);
  if (found.length > 1 && several.length === found.length) {
    return found.reduce((best, f) => (f.name.length > best.name.length ? f : best));
  }
  if (found.length > 1) {
    const layouts = new Set(found.map((f) => layoutOf(f.name)));
    if (layouts.size === 1) throw new Error(`Multiple ${kind.names.find((n) => layoutOf(n) === [...layouts][0])}. Select a single configuration set.`);
    const [a, b] = [found.find((f) => layoutOf(f.name) === 'xml'), found.find((f) => layoutOf(f.name) === 'txt')];
    throw new Error(`Multiple ${kind.label} files: ${a.name} and ${b.name}. Select a single configuration set.`);
  }
  return found[0];
}

// Tables keyed by text from the files are built as maps and handed out as
// objects made by Object.fromEntries, which only ever defines own entries: a
// key such as "__proto__" is then an entry like any other and never reaches
// the object's prototype.
const table = () => new Map();
const entries = (map) => Object.fromEntries(map);

// A TXT reader's one table (a map) as the catalog's table, and what it gave.
const DETAILS = {
  sockets: (n) => `socket counts for ${count(n, 'item')}`,
  ancients: (n) => `ancient sets for ${count(n, 'item')}`,
  sets: (n) => count(n, 'set name'),
};
function tableOf(result) {
  const [key, map] = Object.entries(result)[0];
  return { table: { [key]: entries(map) }, detail: DETAILS[key](map.size) };
}

/**
 * The picture of an imported item: the one the catalog in force has for its
 * code, else the pictogram of its kind (the kinds the build draws the built-in
 * icons from).
 */
function withPicture(item, images) {
  item.image = images.get(item.code) ?? kindPicture(iconKind(item));
  return item;
}

const imagesOf = (base) => new Map((base.items ?? []).filter((it) => it.image).map((it) => [it.code, it.image]));

// ---- XML text and parsing ------------------------------------------------------

/**
 * Positions of "&" that start no entity or character reference, outside comments,
 * CDATA sections and processing instructions. Such an ampersand makes a file not
 * well-formed, yet some parsers (xmldom among them) accept it silently, so it is
 * looked for here to give every platform the same verdict.
 */
export function bareAmpersandIndexes(text) {
  const found = [];
  const skip = /<!--[\s\S]*?-->|<!\[CDATA\[[\s\S]*?\]\]>|<\?[\s\S]*?\?>|&(?:[A-Za-z_:][\w.:-]*|#[0-9]+|#x[0-9A-Fa-f]+);|&/g;
  for (const m of text.matchAll(skip)) if (m[0] === '&') found.push(m.index);
  return found;
}

function parseXml({ name, text }, Parser) {
  if (/<!(DOCTYPE|ENTITY)/i.test(text)) throw new Error(`${name}: DTD/ENTITY declarations are not allowed.`);
  if (typeof Parser !== 'function') throw new Error('No XML parser is available to read the configuration files.');
  const invalid = new Error(`${name}: XML invalid.`);
  if (bareAmpersandIndexes(text).length > 0) throw invalid;
  let doc;
  try {
    // Browsers ignore the options object; xmldom reports through onError, which
    // must stop on every finding (it only warns on some faults browsers refuse).
    doc = new Parser({ onError: () => { throw invalid; } }).parseFromString(text, 'text/xml');
  } catch {
    throw invalid;
  }
  // Browsers do not throw: they return a document holding a parsererror element.
  if (!doc || !doc.documentElement || doc.getElementsByTagName('parsererror').length > 0) throw invalid;
  return doc;
}

const elements = (root, tag) => Array.from(root.getElementsByTagName(tag));
const childElements = (el, tag) => Array.from(el.childNodes).filter((n) => n.nodeType === 1 && n.nodeName === tag);
const attr = (el, name) => (el.hasAttribute(name) ? el.getAttribute(name) : null);

/**
 * An attribute as an integer: missing → `missing`; present → the standard number
 * reading (blanks around ignored, empty is 0). A value that is no whole number
 * refuses the file: the catalog must hold integers where its rules compute.
 */
function intAttr(el, name, file, missing = 0) {
  const raw = attr(el, name);
  if (raw === null) return missing;
  const n = Number(raw);
  // Beyond 2^53 a number no longer holds every whole value exactly: an item
  // code built from it would name another item.
  if (!Number.isSafeInteger(n)) {
    throw new Error(`${file}: ${name}="${raw}" (element ${el.nodeName}) is not a whole number. Correct it in the file and import again.`);
  }
  return n;
}

// ---- the six kinds -----------------------------------------------------------------

function readItems(file, { base, Parser }) {
  const doc = parseXml(file, Parser);
  const images = imagesOf(base);
  const sections = [];
  const items = [];
  for (const sec of elements(doc, 'Section').filter((s) => s.parentNode?.nodeName === 'ItemList')) {
    const id = intAttr(sec, 'Index', file.name);
    sections.push({ id, name: attr(sec, 'Name') || String(id) });
    for (const el of childElements(sec, 'Item')) items.push(withPicture(itemRecord(el, id, file.name), images));
  }
  if (items.length === 0) throw new Error('Item.xml: no ItemList/Section/Item entries found.');
  if (new Set(items.map((it) => it.code)).size !== items.length) throw new Error('Item.xml: duplicate item codes.');
  return {
    table: { items, sections, overlapSource: `Imported Item.xml: ${file.name} (not a live-server check)` },
    detail: `${count(items.length, 'item')} in ${count(sections.length, 'section')}`,
  };
}

function readItemsTxt(file, ctx) {
  const images = imagesOf(ctx.base);
  const {
    items, sections, overlap, notRead,
  } = readItemTxt(file, ctx.base);
  ctx.stackColumn = overlap;
  // The columns passed over are named: a misspelt column would otherwise leave its attribute 0 unnoticed.
  return {
    table: { items: items.map((it) => withPicture(it, images)), sections, overlapSource: `Imported Item.txt: ${file.name} (not a live-server check)` },
    detail: `${count(items.length, 'item')} in ${count(sections.length, 'section')}${notRead.length ? `; columns not read: ${notRead.join(', ')}` : ''}`,
  };
}

// ItemStack.txt: the stack size of every item of the new catalog; an item the
// file does not list does not stack (0).
function readStacks(file, { catalog }) {
  const { stacks } = readItemStackTxt(file);
  const items = (catalog.items ?? []).map((it) => ({ ...it, itemOverlap: stacks.get(it.code) ?? 0 }));
  const listed = items.filter((it) => stacks.has(it.code)).length;
  return {
    table: { items, overlapSource: `Imported ItemStack.txt: ${file.name} (not a live-server check)` },
    detail: `stack sizes for ${count(listed, 'item')}`,
  };
}

/**
 * The item code 512 × section + index, refused with the whole-number message
 * when it lies beyond what a number holds exactly.
 */
function itemCode(section, index, file, el, name = 'Index') {
  const code = 512 * section + index;
  if (!Number.isSafeInteger(code)) {
    throw new Error(`${file}: ${name}="${attr(el, name)}" (element ${el.nodeName}) is not a whole number. Correct it in the file and import again.`);
  }
  return code;
}

function itemRecord(el, section, file) {
  const int = (name, missing) => intAttr(el, name, file, missing);
  const index = int('Index');
  const code = itemCode(section, index, file, el);
  return {
    code,
    section,
    index,
    name: attr(el, 'Name') || String(code),
    durability: int('Durability'),
    magicDurability: int('MagicDurability'),
    skill: int('Skill'),
    option: int('Option'),
    width: int('Width') || 1,
    height: int('Height') || 1,
    kindA: int('KindA'),
    kindB: int('KindB'),
    // A class column that is not a number is simply not "above 0".
    classes: CLASS_CODES.filter((c) => Number(attr(el, c)) > 0),
    itemOverlap: int('ItemOverlap', null),
  };
}

function readOptions(file, { Parser }) {
  const doc = parseXml(file, Parser);
  const options = table();
  let items = 0;
  for (const sec of elements(doc, 'Section')) {
    const section = sec.hasAttribute('Type') ? intAttr(sec, 'Type', file.name) : intAttr(sec, 'Index', file.name);
    for (const el of childElements(sec, 'Item')) {
      items++;
      options.set(String(itemCode(section, intAttr(el, 'Index', file.name), file.name, el)), elements(el, 'Option').map((o) => ({
        type: intAttr(o, 'Type', file.name),
        index: intAttr(o, 'Index', file.name),
        value: intAttr(o, 'Value', file.name),
        mask: intAttr(o, 'RequiereNewOption', file.name, -1),
        name: attr(o, 'Name') ?? '',
      })));
    }
  }
  if (items === 0) throw new Error('ItemOption.xml: unsupported format. Use Item/ItemOption - Settings/ItemOption.xml.');
  return { table: { options: entries(options) }, detail: `option lists for ${count(options.size, 'item')}` };
}

// ItemOption.txt: rules over ranges of item codes, expanded over the codes of
// the new catalog's items (those of this import's item file, else of the
// catalog in force).
function readOptionsTxt(file, { catalog, strictOptionNames, warnings }) {
  const codes = (catalog.items ?? []).map((it) => it.code);
  const { options, rules, unnamed } = readOptionRulesTxt(file, codes, { strict: strictOptionNames });
  if (unnamed.length > 0) {
    warnings.push(`${file.name}: no name is known for the option ${unnamed.length === 1 ? 'number' : 'numbers'} ${unnamed.join(', ')}; `
      + `${unnamed.length === 1 ? 'it is' : 'they are'} shown as "Option ${unnamed[0]} +value".`);
  }
  return {
    table: { options: entries(options) },
    detail: `option lists for ${count(options.size, 'item')} from ${count(rules, 'rule')}`,
  };
}

function readSockets(file, { Parser }) {
  const sockets = table();
  for (const el of elements(parseXml(file, Parser), 'Item')) {
    const code = itemCode(intAttr(el, 'Section', file.name), intAttr(el, 'Type', file.name), file.name, el, 'Type');
    sockets.set(String(code), intAttr(el, 'MaxSocket', file.name));
  }
  return { table: { sockets: entries(sockets) }, detail: DETAILS.sockets(sockets.size) };
}

// The Index of SetItemType.xml holds the item code; kept as written, since the
// table is looked up by the code's decimal text. Entries without Index are unreachable and skipped.
function readAncients(file, { Parser }) {
  const ancients = table();
  for (const el of elements(parseXml(file, Parser), 'ItemOptionList')) {
    if (!el.hasAttribute('Index')) continue;
    ancients.set(el.getAttribute('Index'), [0, 1, 2].map((i) => intAttr(el, `OptionIndex${i}`, file.name)));
  }
  return { table: { ancients: entries(ancients) }, detail: DETAILS.ancients(ancients.size) };
}

function readSets(file, { Parser }) {
  const sets = table();
  for (const el of elements(parseXml(file, Parser), 'Option')) {
    if (!el.hasAttribute('Index')) continue;
    sets.set(el.getAttribute('Index'), { name: attr(el, 'Name') ?? '', id: intAttr(el, 'Index', file.name) });
  }
  return { table: { sets: entries(sets) }, detail: DETAILS.sets(sets.size) };
}

function readItem380(file) {
  const item380 = [];
  file.text.split(/\r?\n/).forEach((line, i) => {
    const words = line.trim().split(/\s+/);
    if (words.length >= 2 && /^\d+$/.test(words[0]) && /^\d+$/.test(words[1])) {
      const code = 512 * Number(words[0]) + Number(words[1]);
      if (!Number.isSafeInteger(code)) {
        throw new Error(`${file.name}, line ${i + 1}: "${words[0]} ${words[1]}" is not a whole number. Correct it in the file and import again.`);
      }
      item380.push(code);
    }
  });
  return { table: { item380 }, detail: `${count(item380.length, 'item')} with the 380 option` };
}
