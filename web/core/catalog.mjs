// Catalog import: builds a new item catalog from a server's own configuration
// files (Item.xml, ItemOption.xml, SocketItemType.xml, SetItemType.xml,
// SetItemOption.xml, 380ItemType.txt), starting from the catalog in force and
// replacing only the tables whose file was given. Pure: the XML parser is the
// platform's DOMParser, or the one passed in (node has none).

export const CLASS_CODES = ['DW', 'DK', 'FE', 'MG', 'DL', 'SU', 'RF', 'GL', 'RW', 'SL', 'GC', 'KM', 'LM', 'IK', 'AL', 'CS'];

// Recognised files in processing order. `single`: a second file of the kind refuses the import.
const KINDS = [
  { name: 'Item.xml', single: true, read: readItems },
  { name: 'ItemOption.xml', single: false, read: readOptions },
  { name: 'SocketItemType.xml', single: true, read: readSockets },
  { name: 'SetItemType.xml', single: true, read: readAncients },
  { name: 'SetItemOption.xml', single: true, read: readSets },
  { name: '380ItemType.txt', single: true, read: readItem380 },
];

const baseName = (name) => name.slice(Math.max(name.lastIndexOf('/'), name.lastIndexOf('\\')) + 1);

/**
 * importCatalog(files, base[, { DOMParser }]) → { catalog, warnings }
 * files: [{ name, text }] with already decoded texts; base: the working catalog.
 * Throws an Error with the user-facing message on the first refusal.
 */
export function importCatalog(files, base, { DOMParser: Parser = globalThis.DOMParser } = {}) {
  const catalog = structuredClone(base ?? {});
  const given = files.filter((f) => /\.(xml|txt)$/i.test(f.name));
  const byKind = KINDS.map((kind) => ({
    kind,
    files: given.filter((f) => baseName(f.name).toLowerCase() === kind.name.toLowerCase()),
  }));
  if (byKind.every((k) => k.files.length === 0)) throw new Error('No compatible configuration files found.');

  const ctx = { base: base ?? {}, Parser };
  for (const { kind, files: found } of byKind) {
    if (found.length === 0) continue;
    if (kind.single && found.length > 1) throw new Error(`Multiple ${kind.name}. Select a single configuration set.`);
    Object.assign(catalog, kind.read(chooseFile(found), ctx));
  }

  const warnings = [];
  if (byKind[0].files.length > 0 && byKind[1].files.length === 0) {
    warnings.push('You replaced Item.xml without ItemOption.xml. Option rules were retained from the previous catalog.');
  }
  catalog.source = given.map((f) => f.name).join(' • ');
  return { catalog, warnings };
}

// Several ItemOption.xml: the longest name (path) wins, the first on equal length.
function chooseFile(found) {
  return found.reduce((best, f) => (f.name.length > best.name.length ? f : best));
}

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
  const images = new Map((base.items ?? []).filter((it) => it.image).map((it) => [it.code, it.image]));
  const sections = [];
  const items = [];
  for (const sec of elements(doc, 'Section').filter((s) => s.parentNode?.nodeName === 'ItemList')) {
    const id = intAttr(sec, 'Index', file.name);
    sections.push({ id, name: attr(sec, 'Name') || String(id) });
    for (const el of childElements(sec, 'Item')) items.push(itemRecord(el, id, file.name, images));
  }
  if (items.length === 0) throw new Error('Item.xml: no ItemList/Section/Item entries found.');
  if (new Set(items.map((it) => it.code)).size !== items.length) throw new Error('Item.xml: duplicate item codes.');
  return { items, sections, overlapSource: `Imported Item.xml: ${file.name} (not a live-server check)` };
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

function itemRecord(el, section, file, images) {
  const int = (name, missing) => intAttr(el, name, file, missing);
  const index = int('Index');
  const code = itemCode(section, index, file, el);
  const item = {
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
  if (images.has(code)) item.image = images.get(code);
  return item;
}

// Tables keyed by text from the files are built as maps and handed out as
// objects made by Object.fromEntries, which only ever defines own entries: a
// key such as "__proto__" is then an entry like any other and never reaches
// the object's prototype.
const table = () => new Map();
const entries = (map) => Object.fromEntries(map);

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
  return { options: entries(options) };
}

function readSockets(file, { Parser }) {
  const sockets = table();
  for (const el of elements(parseXml(file, Parser), 'Item')) {
    const code = itemCode(intAttr(el, 'Section', file.name), intAttr(el, 'Type', file.name), file.name, el, 'Type');
    sockets.set(String(code), intAttr(el, 'MaxSocket', file.name));
  }
  return { sockets: entries(sockets) };
}

// The Index of SetItemType.xml holds the item code; kept as written, since the
// table is looked up by the code's decimal text. Entries without Index are unreachable and skipped.
function readAncients(file, { Parser }) {
  const ancients = table();
  for (const el of elements(parseXml(file, Parser), 'ItemOptionList')) {
    if (!el.hasAttribute('Index')) continue;
    ancients.set(el.getAttribute('Index'), [0, 1, 2].map((i) => intAttr(el, `OptionIndex${i}`, file.name)));
  }
  return { ancients: entries(ancients) };
}

function readSets(file, { Parser }) {
  const sets = table();
  for (const el of elements(parseXml(file, Parser), 'Option')) {
    if (!el.hasAttribute('Index')) continue;
    sets.set(el.getAttribute('Index'), { name: attr(el, 'Name') ?? '', id: intAttr(el, 'Index', file.name) });
  }
  return { sets: entries(sets) };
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
  return { item380 };
}
