// The configuration files that describe a catalog, in the layouts the catalog
// import reads: importing them on top of the same catalog gives its tables back.
// Used to measure the import at full size without the third-party reference set,
// and to check the import against the whole built-in catalog.
import { element, attributes } from './xml-text.mjs';
import { CLASS_CODES } from '../web/core/catalog.mjs';

const section = (code) => Math.floor(code / 512);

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
  const optionSections = new Map();
  for (const [code, list] of Object.entries(catalog.options)) {
    const s = section(Number(code));
    if (!optionSections.has(s)) optionSections.set(s, []);
    const options = list.map((o) => element('Option', { Type: o.type, Index: o.index, Value: o.value, RequiereNewOption: o.mask === -1 ? undefined : o.mask, Name: o.name }));
    optionSections.get(s).push(`<Item Index="${Number(code) % 512}">${options.join('')}</Item>`);
  }
  const options = [...optionSections].map(([s, list]) => `<Section Index="${s}">\n${list.join('\n')}\n</Section>`);
  const sockets = Object.entries(catalog.sockets).map(([code, max]) => element('Item', { Section: section(Number(code)), Type: Number(code) % 512, MaxSocket: max }));
  const ancients = Object.entries(catalog.ancients).map(([code, sets]) => element('ItemOptionList', { Index: code, OptionIndex0: sets[0], OptionIndex1: sets[1], OptionIndex2: sets[2] }));
  const sets = Object.values(catalog.sets).map((s) => element('Option', { Index: s.id, Name: s.name }));
  return [
    { name: 'Item/Item.xml', text: `<?xml version="1.0" encoding="utf-8"?>\n<ItemList>\n${items.join('\n')}\n</ItemList>\n` },
    { name: 'Item/ItemOption - Settings/ItemOption.xml', text: `<ItemOption>\n${options.join('\n')}\n</ItemOption>\n` },
    { name: 'Item/Socket - Settings/SocketItemType.xml', text: `<SocketItemType>\n${sockets.join('\n')}\n</SocketItemType>\n` },
    { name: 'Item/SetItem - Settings/SetItemType.xml', text: `<SetItemType>\n${ancients.join('\n')}\n</SetItemType>\n` },
    { name: 'Item/SetItem - Settings/SetItemOption.xml', text: `<SetItemOption>\n${sets.join('\n')}\n</SetItemOption>\n` },
    { name: 'Item/380 Items - Setting/380ItemType.txt', text: `//Section Index\n${catalog.item380.map((c) => `${section(c)}\t${c % 512}`).join('\n')}\nend\n` },
  ];
}
