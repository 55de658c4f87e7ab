// Conversion of the reference package's older TXT tables into the XML layouts that
// the catalog import reads (ItemOption.xml, SetItemType.xml, SetItemOption.xml) and
// into the catalog's seed records. The mapping is ours; each function says which
// TXT column gives which field.
import { readBlocks, intField } from './txt-table.mjs';
import { optionName } from './option-names.mjs';
import { ancientsXml, optionsXml, setsXml } from './config-files.mjs';

/**
 * ItemOption.txt: Index, OptionIndex, OptionValue, ItemMinIndex, ItemMaxIndex,
 * ItemOption1, ItemOption2, ItemOption3, ItemNewOption. Each row is a rule for every
 * item code from ItemMinIndex to ItemMaxIndex. Mapping per row:
 *   type  = Index (0 skill, 1 luck, 2 additional option, 3 and up excellent and other
 *           options; the ItemOption1-3 flags agree with it wherever they are set)
 *   index = OptionIndex, value = OptionValue
 *   mask  = ItemNewOption when it is a number, else -1 ("*")
 *   name  = ours, by kind and option number (option-names.mjs)
 * Rules are expanded over the codes that Item.xml defines only (a range names code
 * numbers, most of which hold no item); a code's list keeps the rows in file order.
 */
export function optionRulesToXml(text, itemCodes, file) {
  const rows = readBlocks(text)[0]?.rows ?? [];
  const options = {}; // item code -> option records, in rule order
  for (const row of rows) {
    const [type, index, value, min, max] = [0, 1, 2, 3, 4].map((c) => intField(row, c, file));
    const mask = row[8] === '*' ? -1 : intField(row, 8, file);
    const option = { type, index, value, mask, name: optionName(type, index) };
    for (const code of itemCodes) {
      if (code < min || code > max) continue;
      (options[code] ??= []).push(option);
    }
  }
  return { xml: optionsXml(options), rules: rows.length };
}

/**
 * SetItemType.txt: Section, Type, StatType, OptionIndex1, OptionIndex2, OptionIndex3.
 * Key = 512 × Section + Type (the item code); the three set numbers fill the item's
 * ancient slots 1 to 3 (OptionIndex0..2 of SetItemType.xml). StatType is not carried.
 */
export function setTypesToXml(text, file) {
  const ancients = {};
  for (const row of readBlocks(text)[0]?.rows ?? []) {
    const [section, type, , set1, set2, set3] = [0, 1, 2, 3, 4, 5].map((c) => intField(row, c, file));
    ancients[512 * section + type] = [set1, set2, set3];
  }
  return ancientsXml(ancients);
}

/** SetItemOption.txt: Index and the quoted set name; the set's option columns are not carried. */
export function setNamesToXml(text, file) {
  const sets = {};
  for (const row of readBlocks(text)[0]?.rows ?? []) {
    const id = intField(row, 0, file);
    sets[id] = { name: row[1] ?? '', id };
  }
  return setsXml(sets);
}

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
    const seed = { Index: index, Element: type, Level: subIndex, Rate: rate };
    for (let i = 1; i <= 20; i++) seed[`Value${i}`] = values[i - 1] ?? '';
    seed.Name = name;
    return seed;
  });
}
