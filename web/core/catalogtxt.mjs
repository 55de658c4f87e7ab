// The TXT layouts of a server's item folder, read onto the same catalog tables
// as their XML counterparts (catalog.mjs): Item.txt (items and sections),
// ItemOption.txt (option lists), SetItemType.txt (ancient sets),
// SetItemOption.txt (set names), SocketItemType.txt (socket counts),
// ItemStack.txt (stack sizes) and the socket seeds of SocketItemOption.txt.
// Pure: text in, tables out. Every refusal names the file, the line and what
// was expected, so that the operator can correct the file.
import {
  words, lines, commentWords, isEnd, readBlocks, intField, codeOf,
} from './txttable.mjs';
import { CLASS_CODES } from './itemclasses.mjs';
import { optionName, unnamedOption } from './optionnames.mjs';

// A new product takes its item's name, and a product name holds at most 100
// characters (as the inspector takes it): a longer item name is refused here
// rather than cut later.
export const ITEM_NAME_LIMIT = 100;

const lower = (s) => s.toLowerCase();
const grouping = new Intl.NumberFormat('en-US');
const count = (n) => grouping.format(n);

// ---- Item.txt ----------------------------------------------------------------------

// The first column of an item section: the item's index in its section.
const INDEX_COLUMNS = ['Index', 'Type', 'ItemIndex'];

// The item attributes and the header names that give them, compared without
// letter case. The first name is the one Item.xml uses. Columns the catalog
// does not read (Slot, Level, damage, requirements...) are passed over.
const NUMBER_COLUMNS = {
  durability: ['Durability', 'Dur'],
  magicDurability: ['MagicDurability', 'MagicDur'],
  skill: ['Skill'],
  option: ['Option', 'HaveOption'],
  width: ['Width', 'X'],
  height: ['Height', 'Y'],
  kindA: ['KindA'],
  kindB: ['KindB'],
  itemOverlap: ['ItemOverlap', 'Overlap'],
};

// Older names of class columns, read when the class's own name is absent.
const CLASS_ALIASES = { DW: ['SM'], DK: ['BK'], FE: ['ELF'], SU: ['SUM'] };

const EXPECTED_HEADER = 'a comment line naming the columns, the item index first and "Name" among them '
  + '(such as "//Index Slot Skill Width Height Serial Option Drop Name ... DW DK FE")';

/**
 * Where each attribute stands in the rows of a section with this header, or
 * a refusal naming the header's line. The header must name the item index
 * first and a Name column; a read attribute named twice is ambiguous.
 */
function columnPlan(header, file, section) {
  const names = header.names.map(lower);
  const where = `${file}, line ${header.line}: the header of section ${section}`;
  const found = `found "//${header.names.join(' ')}"`;
  if (!INDEX_COLUMNS.map(lower).includes(names[0]) || !names.includes('name')) {
    throw new Error(`${where} is not an item list: expected ${EXPECTED_HEADER}; ${found}.`);
  }
  const used = new Set([0]);
  // The position of the first of the names present (-1 when none is), and the name as the header spells it.
  const at = (aliases, label) => {
    for (const alias of aliases.map(lower)) {
      const first = names.indexOf(alias);
      if (first < 0) continue;
      if (names.indexOf(alias, first + 1) >= 0) {
        throw new Error(`${where} names ${label} twice: expected each read column once; ${found}.`);
      }
      used.add(first);
      return [first, header.names[first]];
    }
    return [-1, ''];
  };
  const plan = {
    count: names.length,
    name: at(['Name'], '"Name"')[0],
    numbers: Object.entries(NUMBER_COLUMNS).map(([key, aliases]) => [key, ...at(aliases, `"${aliases[0]}"`)]),
    classes: CLASS_CODES.map((code) => [code, at([code, ...(CLASS_ALIASES[code] ?? [])], `the class ${code}`)[0]]).filter(([, i]) => i >= 0),
  };
  plan.notRead = header.names.filter((_, i) => !used.has(i));
  return plan;
}

/** The header of a section: the comment line before its first row that names the item index first, else its last comment line. */
function chooseHeader(comments) {
  const indexNames = INDEX_COLUMNS.map(lower);
  return comments.findLast((c) => indexNames.includes(lower(c.names[0]))) ?? comments.at(-1) ?? null;
}

/**
 * Item.txt: sections of item rows. A section is a line holding only its number,
 * a comment line naming the columns, the rows (the item index first, the name in
 * double quotes, values separated by blanks or tabs; a "//" comment may follow)
 * and a line "end". Each row becomes the item record that Item.xml gives:
 * code = 512 × section + index, the attributes by their column names, missing
 * numbers 0 (width and height 1), itemOverlap null without such a column, the
 * classes whose column holds a number above 0. Section names are those of the
 * catalog in force (the file has none), else the section number.
 *
 * Returns { items, sections, notRead: column names passed over, overlap: whether
 * any section names a stack size column }.
 */
export function readItemTxt(file, base) {
  const baseNames = new Map((base?.sections ?? []).map((s) => [s.id, s.name]));
  const items = [];
  const sections = [];
  const seenSections = new Map(); // section number -> line
  const seenCodes = new Map(); // item code -> line
  const notRead = new Set();
  let overlap = false;
  let open = null; // { number, line, comments, plan }
  const all = lines(file.text);

  const missingEnd = (lineNo, what) => new Error(`${file.name}, line ${lineNo}: section ${open.number} (line ${open.line}) has no "end"; expected "end" ${what}.`);

  for (let i = 0; i < all.length; i += 1) {
    const line = all[i];
    const n = i + 1;
    const w = words(line);
    if (w.length === 0) {
      if (open && !open.plan) {
        const names = commentWords(line);
        if (names && names.length > 1) open.comments.push({ names, line: n });
      }
      continue;
    }
    const lone = w.length === 1 && /^\d+$/.test(w[0]);
    if (!open) {
      if (!lone) {
        throw new Error(`${file.name}, line ${n}: expected a section number (a line holding only the number), found "${line.trim().slice(0, 60)}".`);
      }
      const number = Number(w[0]);
      if (!Number.isSafeInteger(number)) throw new Error(`${file.name}, line ${n}: section ${w[0]} is not a section number.`);
      if (seenSections.has(number)) {
        throw new Error(`${file.name}, line ${n}: section ${number} was already given on line ${seenSections.get(number)}; expected each section once.`);
      }
      seenSections.set(number, n);
      sections.push({ id: number, name: baseNames.get(number) || String(number) });
      open = { number, line: n, comments: [], plan: null };
      continue;
    }
    if (isEnd(w)) {
      open = null;
      continue;
    }
    if (!open.plan) {
      const header = chooseHeader(open.comments);
      if (!header) {
        throw new Error(`${file.name}, line ${n}: section ${open.number} (line ${open.line}) has no header; expected ${EXPECTED_HEADER} after the section number.`);
      }
      open.plan = columnPlan(header, file.name, open.number);
      open.plan.headerLine = header.line;
      for (const name of open.plan.notRead) notRead.add(name);
      if (open.plan.numbers.some(([key, at]) => key === 'itemOverlap' && at >= 0)) overlap = true;
    }
    const { plan } = open;
    if (lone && plan.count > 1) throw missingEnd(n, 'before the next section');
    if (w.length !== plan.count) {
      throw new Error(`${file.name}, line ${n}: the row has ${w.length} values; expected ${plan.count}, as the header of section ${open.number} (line ${plan.headerLine}) names.`);
    }
    w.line = n;
    items.push(itemRow(w, open.number, plan, file.name, seenCodes));
  }
  if (open) throw missingEnd(all.length, 'after its last row');
  if (items.length === 0) {
    throw new Error(`${file.name}: no items found; expected sections of a section number, ${EXPECTED_HEADER}, item rows and "end".`);
  }
  return { items, sections, notRead: [...notRead], overlap };
}

function itemRow(row, section, plan, file, seenCodes) {
  const index = intField(row, 0, file, 'the item index');
  const code = codeOf(section, index, file, row.line);
  if (seenCodes.has(code)) {
    throw new Error(`${file}, line ${row.line}: item ${section}:${index} (code ${code}) is already on line ${seenCodes.get(code)}; expected each item once.`);
  }
  seenCodes.set(code, row.line);
  const name = row[plan.name];
  if (name.length > ITEM_NAME_LIMIT) {
    throw new Error(`${file}, line ${row.line}: the name of item ${section}:${index} has ${count(name.length)} characters; at most ${ITEM_NAME_LIMIT} are accepted.`);
  }
  const num = {};
  for (const [key, at, label] of plan.numbers) num[key] = at < 0 ? null : intField(row, at, file, label);
  return {
    code,
    section,
    index,
    name: name || String(code),
    durability: num.durability ?? 0,
    magicDurability: num.magicDurability ?? 0,
    skill: num.skill ?? 0,
    option: num.option ?? 0,
    width: num.width || 1,
    height: num.height || 1,
    kindA: num.kindA ?? 0,
    kindB: num.kindB ?? 0,
    // A class column that is not a number is simply not "above 0", as in Item.xml.
    classes: plan.classes.filter(([, at]) => Number(row[at]) > 0).map(([code_]) => code_),
    itemOverlap: num.itemOverlap,
  };
}

// ---- ItemOption.txt ---------------------------------------------------------------

const OPTION_COLUMNS = 'Index OptionIndex OptionValue ItemMinIndex ItemMaxIndex ItemOption1 ItemOption2 ItemOption3 ItemNewOption';

/** The rows of a one-block table, each with at least `least` values, or a refusal naming the line and the columns expected. */
function tableRows(file, least, columns) {
  const rows = readBlocks(file.text)[0]?.rows ?? [];
  for (const row of rows) {
    if (row.length < least) {
      throw new Error(`${file.name}, line ${row.line}: the row has ${row.length} values; expected at least ${least} (${columns}).`);
    }
  }
  return rows;
}

/** The first position in the ascending list `codes` whose code is at least `min`. */
function lowerBound(codes, min) {
  let lo = 0;
  let hi = codes.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (codes[mid] < min) lo = mid + 1; else hi = mid;
  }
  return lo;
}

/**
 * ItemOption.txt: Index, OptionIndex, OptionValue, ItemMinIndex, ItemMaxIndex,
 * ItemOption1, ItemOption2, ItemOption3, ItemNewOption. Each row is a rule for
 * every item code from ItemMinIndex to ItemMaxIndex. Mapping per row:
 *   type  = Index (0 skill, 1 luck, 2 additional option, 3 and up excellent and other
 *           options; the ItemOption1-3 flags agree with it wherever they are set)
 *   index = OptionIndex, value = OptionValue
 *   mask  = ItemNewOption when it is a number, else -1 ("*")
 *   name  = ours, by kind and option number (optionnames.mjs); "Option {n} +%d"
 *           for a number without a name (`strict`: refused instead)
 * Rules are expanded over the given item codes only (a range names code numbers,
 * most of which hold no item); a code's list keeps the rows in file order.
 *
 * Returns { options: Map of code text -> option records, rules, unnamed: option numbers without a name }.
 */
export function readOptionRulesTxt(file, itemCodes, { strict = false } = {}) {
  const rows = tableRows(file, 9, OPTION_COLUMNS);
  if (rows.length === 0) throw new Error(`${file.name}: no option rules found; expected rows of ${OPTION_COLUMNS}.`);
  const codes = [...itemCodes].sort((a, b) => a - b);
  const lists = new Map(); // code -> option records, in rule order
  const unnamed = new Set();
  const labels = OPTION_COLUMNS.split(' ');
  for (const row of rows) {
    const [type, index, value, min, max] = [0, 1, 2, 3, 4].map((c) => intField(row, c, file.name, labels[c]));
    const mask = row[8] === '*' ? -1 : intField(row, 8, file.name, labels[8]);
    let name = optionName(type, index);
    if (name === undefined) {
      if (strict) throw new Error(`${file.name}, line ${row.line}: option number ${index} has no name yet: add one to web/core/optionnames.mjs.`);
      unnamed.add(index);
      name = unnamedOption(index);
    }
    const option = {
      type, index, value, mask, name,
    };
    for (let k = lowerBound(codes, min); k < codes.length && codes[k] <= max; k += 1) {
      const code = codes[k];
      if (!lists.has(code)) lists.set(code, []);
      lists.get(code).push({ ...option });
    }
  }
  const options = new Map([...lists].sort((a, b) => a[0] - b[0]).map(([code, list]) => [String(code), list]));
  return { options, rules: rows.length, unnamed: [...unnamed].sort((a, b) => a - b) };
}

// ---- SetItemType.txt, SetItemOption.txt ---------------------------------------------

/**
 * SetItemType.txt: Section, Type, StatType, OptionIndex1, OptionIndex2, OptionIndex3.
 * Key = the item code 512 × Section + Type as decimal text (SetItemType.xml's
 * Index); the three set numbers fill the item's ancient slots 1 to 3. StatType
 * is not carried. A later row of a code replaces the earlier one.
 */
export function readSetTypesTxt(file) {
  const ancients = new Map();
  const labels = ['Section', 'Type', 'StatType', 'OptionIndex1', 'OptionIndex2', 'OptionIndex3'];
  for (const row of tableRows(file, 6, labels.join(' '))) {
    const [section, type, , set1, set2, set3] = [0, 1, 2, 3, 4, 5].map((c) => intField(row, c, file.name, labels[c]));
    ancients.set(String(codeOf(section, type, file.name, row.line)), [set1, set2, set3]);
  }
  return { ancients };
}

/** SetItemOption.txt: Index and the quoted set name; the set's option columns are not carried. */
export function readSetNamesTxt(file) {
  const sets = new Map();
  for (const row of tableRows(file, 2, 'Index "Name" Option1 Value1 ...')) {
    const id = intField(row, 0, file.name, 'Index');
    sets.set(String(id), { name: row[1], id });
  }
  return { sets };
}

// ---- SocketItemType.txt, ItemStack.txt: columns found by their header's names --------

const SECTION_NAMES = ['Section', 'Cat', 'Category', 'ItemSection'];
const ITEM_NAMES = ['Index', 'Type', 'ItemIndex', 'ItemType'];

/**
 * A one-block table whose comment header names its columns: { rows, at } with
 * the position of each wanted column (section may be -1: the item column then
 * holds the item code, or "section,index"). Refused when no comment line before
 * the rows names the item and value columns.
 */
function namedRows(file, valueNames, example) {
  const all = lines(file.text);
  const comments = [];
  const rows = [];
  for (let i = 0; i < all.length; i += 1) {
    const w = words(all[i]);
    if (w.length === 0) {
      if (rows.length === 0) {
        const names = commentWords(all[i]);
        if (names && names.length > 1) comments.push({ names: names.map(lower), line: i + 1 });
      }
      continue;
    }
    if (isEnd(w)) break;
    rows.push(Object.assign(w, { line: i + 1 }));
  }
  const find = (names, wanted) => wanted.map(lower).map((n) => names.indexOf(n)).find((k) => k >= 0) ?? -1;
  for (const header of comments.reverse()) {
    const at = { section: find(header.names, SECTION_NAMES), item: find(header.names, ITEM_NAMES), value: find(header.names, valueNames) };
    if (at.item < 0 || at.value < 0) continue;
    const least = Math.max(at.section, at.item, at.value) + 1;
    for (const row of rows) {
      if (row.length < least) {
        throw new Error(`${file.name}, line ${row.line}: the row has ${row.length} values; expected at least ${least}, as the header (line ${header.line}) names.`);
      }
    }
    return { rows, at };
  }
  throw new Error(`${file.name}: no header naming the columns; expected a comment line such as "${example}" before the rows.`);
}

/** The item code of a row of a named table. */
function rowCode(row, at, file) {
  if (at.section >= 0) return codeOf(intField(row, at.section, file, 'the section'), intField(row, at.item, file, 'the item index'), file, row.line);
  const pair = /^(\d+)[,:](\d+)$/.exec(row[at.item]);
  if (pair) return codeOf(Number(pair[1]), Number(pair[2]), file, row.line);
  return intField(row, at.item, file, 'the item code');
}

/**
 * SocketItemType.txt: the maximum socket count of each listed item, the table
 * SocketItemType.xml gives (key: the item code as decimal text). Columns by the
 * header's names: Section, Index (or Type) and MaxSocket; without a Section
 * column the Index column holds the item code or "section,index".
 */
export function readSocketTypesTxt(file) {
  const { rows, at } = namedRows(file, ['MaxSocket', 'MaxSockets', 'SocketCount', 'Sockets', 'Socket', 'Count'], '//Section Index MaxSocket');
  const sockets = new Map();
  for (const row of rows) sockets.set(String(rowCode(row, at, file.name)), intField(row, at.value, file.name, 'the socket count'));
  return { sockets };
}

/**
 * ItemStack.txt: the stack size of each listed item (ItemOverlap in Item.xml).
 * Columns by the header's names: Section and Index (or an item column holding
 * the code or "section,index"), and MaxStack; other columns (Level...) are not
 * read. An item listed on several rows (per level) gets the largest size.
 * Returns { stacks: Map of item code -> size }.
 */
export function readItemStackTxt(file) {
  const { rows, at } = namedRows(file, ['MaxStack', 'Stack', 'MaxCount', 'StackCount', 'ItemOverlap', 'Overlap', 'Count'], '//Section Index Level MaxStack');
  const stacks = new Map();
  for (const row of rows) {
    const code = rowCode(row, at, file.name);
    const size = intField(row, at.value, file.name, 'the stack size');
    if (size < 0) throw new Error(`${file.name}, line ${row.line}: the stack size ("${row[at.value]}") is below 0; expected 0 or more.`);
    stacks.set(code, Math.max(size, stacks.get(code) ?? 0));
  }
  return { stacks };
}

// ---- SocketItemOption.txt --------------------------------------------------------------

/**
 * SocketItemOption.txt, first block: Index, Type, SubIndex, "Name", Rate, Value1..Value10.
 * Seed record: Index, Element = Type, Level = SubIndex, Rate, Value1..Value10 as
 * written, Value11..Value20 empty (this layout has ten levels), Name. All texts.
 */
export function socketSeeds(text, file) {
  const block = readBlocks(text, { numbered: true }).find((b) => b.number === 0);
  if (!block) throw new Error(`${file}: the seed block 0 is missing.`);
  return block.rows.map((row) => {
    if (row.length !== 15) throw new Error(`${file}, line ${row.line}: a seed row needs 15 columns, found ${row.length}.`);
    const [index, type, subIndex, name, rate, ...values] = row;
    const seed = {
      Index: index, Element: type, Level: subIndex, Rate: rate,
    };
    for (let i = 1; i <= 20; i++) seed[`Value${i}`] = values[i - 1] ?? '';
    seed.Name = name;
    return seed;
  });
}

