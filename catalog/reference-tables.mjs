// The reference set's older TXT tables, read by the product's own TXT readers
// (web/core/catalogtxt.mjs, where each layout's mapping is documented):
// ItemOption.txt, SetItemType.txt and SetItemOption.txt go through importCatalog
// exactly as an operator's TXT files do; the socket seeds of
// SocketItemOption.txt, which the import does not read, become the base
// catalog's seed records.
import { readOptionRulesTxt, socketSeeds } from '../web/core/catalogtxt.mjs';

export const TXT_TABLES = {
  options: 'Item/ItemOption.txt',
  setTypes: 'Item/SetItem - Settings/SetItemType.txt',
  setNames: 'Item/SetItem - Settings/SetItemOption.txt',
  seeds: 'Item/Socket - Settings/SocketItemOption.txt',
};

/**
 * The TXT tables as import files, the seed records, and the number of option
 * rules (for the generator's summary). `read(path)` gives a decoded file.
 */
export function referenceTables(read) {
  const files = ['options', 'setTypes', 'setNames'].map((key) => ({ name: TXT_TABLES[key], text: read(TXT_TABLES[key]) }));
  const { rules } = readOptionRulesTxt(files[0], [], { strict: true });
  return { files, seeds: socketSeeds(read(TXT_TABLES.seeds), TXT_TABLES.seeds), rules };
}
