// The configuration files that describe a catalog, in the layouts the catalog
// import reads: importing them on top of the same catalog gives its tables back.
// Used to measure the import at full size without the third-party reference set,
// and to check the import against the whole built-in catalog.
import { element, attributes } from './xml-text.mjs';
import { CLASS_CODES } from '../web/core/catalog.mjs';

const section = (code) => Math.floor(code / 512);

/** ItemOption.xml of an option table (item code → option records), one Section per item section. */
export function optionsXml(options) {
  const bySection = new Map();
  for (const [code, list] of Object.entries(options)) {
    const s = section(Number(code));
    if (!bySection.has(s)) bySection.set(s, []);
    const records = list.map((o) => element('Option', { Type: o.type, Index: o.index, Value: o.value, RequiereNewOption: o.mask === -1 ? undefined : o.mask, Name: o.name }));
    bySection.get(s).push(`<Item Index="${Number(code) % 512}">${records.join('')}</Item>`);
  }
  const sections = [...bySection].map(([s, list]) => `<Section Index="${s}">\n${list.join('\n')}\n</Section>`);
  return `<ItemOption>\n${sections.join('\n')}\n</ItemOption>\n`;
}

/** SetItemType.xml of an ancient table (item code → three set numbers). */
export function ancientsXml(ancients) {
  const lists = Object.entries(ancients).map(([code, sets]) => element('ItemOptionList', { Index: code, OptionIndex0: sets[0], OptionIndex1: sets[1], OptionIndex2: sets[2] }));
  return `<SetItemType>\n${lists.join('\n')}\n</SetItemType>\n`;
}

/** SetItemOption.xml of a set table (set number → { name, id }). */
export function setsXml(sets) {
  const options = Object.values(sets).map((s) => element('Option', { Index: s.id, Name: s.name }));
  return `<SetItemOption>\n${options.join('\n')}\n</SetItemOption>\n`;
}

export function configFilesOf(catalog) {
  const items = catalog.sections.map((s) => {
    const own = catalog.items.filter((it) => it.section === s.id).map((it) => element('Item', {
      Index: it.index, Name: it.name, Durability: it.durability, MagicDurability: it.magicDurability, Skill: it.skill,
      Option: it.option, Width: it.width, Height: it.height, KindA: it.kindA, KindB: it.kindB,
      ...Object.fromEntries(CLASS_CODES.map((c) => [c, it.classes.includes(c) ? 1 : 0])),
      ItemOverlap: it.itemOverlap ?? undefined,
    }));
    return `<Section${attributes({ Index: s.id, Name: s.name })}>\n${own.join('\n')}\n</Section>`;
  });
  const sockets = Object.entries(catalog.sockets).map(([code, max]) => element('Item', { Section: section(Number(code)), Type: Number(code) % 512, MaxSocket: max }));
  return [
    { name: 'Item/Item.xml', text: `<?xml version="1.0" encoding="utf-8"?>\n<ItemList>\n${items.join('\n')}\n</ItemList>\n` },
    { name: 'Item/ItemOption - Settings/ItemOption.xml', text: optionsXml(catalog.options) },
    { name: 'Item/Socket - Settings/SocketItemType.xml', text: `<SocketItemType>\n${sockets.join('\n')}\n</SocketItemType>\n` },
    { name: 'Item/SetItem - Settings/SetItemType.xml', text: ancientsXml(catalog.ancients) },
    { name: 'Item/SetItem - Settings/SetItemOption.xml', text: setsXml(catalog.sets) },
    { name: 'Item/380 Items - Setting/380ItemType.txt', text: `//Section Index\n${catalog.item380.map((c) => `${section(c)}\t${c % 512}`).join('\n')}\nend\n` },
  ];
}

// ---- the same tables in the TXT layouts -------------------------------------------

// Two Item.txt headers, used by turns from section to section: the columns of
// weapons (the item index named Type) and of armour (Index, X and Y); the
// columns the catalog does not read are written as 0.
const ITEM_TXT_HEADERS = [
  ['Type', 'Slot', 'Skill', 'Width', 'Height', 'HaveSerial', 'HaveOption', 'DropItem', 'Name', 'Level', 'DamageMin', 'DamageMax',
    'AttackSpeed', 'Durability', 'MagicDurability', 'MagicDamageRate', 'ReqLevel', 'ReqStrength', 'ReqDexterity', 'ReqEnergy',
    'ReqVitality', 'ReqLeadership', 'None', 'KindA', 'KindB', 'ItemOverlap', ...CLASS_CODES],
  ['Index', 'Slot', 'Skill', 'X', 'Y', 'Serial', 'Option', 'Drop', 'Name', 'Level', 'Defense', 'SuccessfulBlocking', 'Durability',
    'MagicDurability', 'ReqLevel', 'ReqStrength', 'ReqDexterity', 'ReqEnergy', 'ReqVitality', 'ReqLeadership', 'KindA', 'KindB',
    'ItemOverlap', ...CLASS_CODES],
];

function itemTxtValue(item, column) {
  switch (column) {
    case 'Type': case 'Index': return item.index;
    case 'Name': return `"${item.name}"`;
    case 'Skill': return item.skill;
    case 'Width': case 'X': return item.width;
    case 'Height': case 'Y': return item.height;
    case 'HaveOption': case 'Option': return item.option;
    case 'Durability': return item.durability;
    case 'MagicDurability': return item.magicDurability;
    case 'KindA': return item.kindA;
    case 'KindB': return item.kindB;
    case 'ItemOverlap': return item.itemOverlap ?? 0;
    default: return CLASS_CODES.includes(column) ? Number(item.classes.includes(column)) : 0;
  }
}

/** Item.txt of a catalog's sections and items (every item needs a declared itemOverlap to read back the same). */
export function itemTxt(catalog) {
  const out = ['// Item list written from a catalog'];
  catalog.sections.forEach((s, i) => {
    const header = ITEM_TXT_HEADERS[i % 2];
    out.push(String(s.id), `//${header.join('\t')}`);
    for (const it of catalog.items.filter((item) => item.section === s.id)) {
      out.push(`${header.map((column) => itemTxtValue(it, column)).join('\t')}\t//${it.name}`);
    }
    out.push('end');
  });
  return `${out.join('\r\n')}\r\n`;
}

/**
 * ItemOption.txt of an option table: runs of consecutive item codes (of the
 * catalog's items) with the same list become one rule per option over the run,
 * as the servers write them. Codes without an item are not written.
 */
export function optionRulesTxt(catalog) {
  const rows = ['//Index\tOptionIndex\tOptionValue\tItemMinIndex\tItemMaxIndex\tItemOption1\tItemOption2\tItemOption3\tItemNewOption'];
  const codes = catalog.items.map((it) => it.code).sort((a, b) => a - b);
  const listOf = (code) => catalog.options[code];
  const flag = (o, type) => (o.type === type ? 1 : '*');
  for (let i = 0; i < codes.length;) {
    const list = listOf(codes[i]);
    let j = i;
    const same = list && JSON.stringify(list);
    while (j + 1 < codes.length && list && JSON.stringify(listOf(codes[j + 1])) === same) j += 1;
    for (const o of list ?? []) {
      rows.push([o.type, o.index, o.value, codes[i], codes[j], flag(o, 0), flag(o, 1), flag(o, 2), o.mask === -1 ? '*' : o.mask].join('\t'));
    }
    i = j + 1;
  }
  return `${[...rows, 'end'].join('\n')}\n`;
}

/** The TXT configuration files of a catalog: importing them on top of the same catalog gives its tables back. */
export function txtConfigFilesOf(catalog) {
  const ancients = Object.entries(catalog.ancients).map(([code, sets]) => [section(Number(code)), Number(code) % 512, 0, ...sets].join('\t'));
  const sets = Object.values(catalog.sets).map((s) => `${s.id}\t"${s.name}"\t0\t0`);
  const sockets = Object.entries(catalog.sockets).map(([code, max]) => [section(Number(code)), Number(code) % 512, max].join('\t'));
  return [
    { name: 'Item/Item.txt', text: itemTxt(catalog) },
    { name: 'Item/ItemOption.txt', text: optionRulesTxt(catalog) },
    { name: 'Item/Socket - Settings/SocketItemType.txt', text: `//Section\tIndex\tMaxSocket\n${sockets.join('\n')}\nend\n` },
    { name: 'Item/SetItem - Settings/SetItemType.txt', text: `//Section\tType\tStatType\tOptionIndex1\tOptionIndex2\tOptionIndex3\n${ancients.join('\n')}\nend\n` },
    { name: 'Item/SetItem - Settings/SetItemOption.txt', text: `//Index\tName\tOption1\tValue1\n${sets.join('\n')}\nend\n` },
    { name: 'Item/380 Items - Setting/380ItemType.txt', text: `//Section Index\n${catalog.item380.map((c) => `${section(c)}\t${c % 512}`).join('\n')}\nend\n` },
  ];
}
