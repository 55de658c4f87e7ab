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
