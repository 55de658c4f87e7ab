// The fixed profile of the five shop files: names, column counts, server column
// names, the default main tabs and the size limits of a project. Everything
// here is frozen so that no caller can change the profile by accident.

/** Freezes a value and everything in it; a part already frozen is taken as frozen whole. */
export function freezeDeep(value) {
  if (value && typeof value === 'object' && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const inner of Object.values(value)) freezeDeep(inner);
  }
  return value;
}

// The maker's web address, written into the header of generated server files
// and shown by the client. A build setting: change it here and nowhere else.
export const MAKER_URL = 'https://moravent.example';

// The five game files in their fixed order: import, export, checks and views
// all walk them in this order.
export const FILES = freezeDeep([
  'CashShopProduct.txt',
  'CashShopPackage.txt',
  'IBSProduct.txt',
  'IBSPackage.txt',
  'IBSCategory.txt',
]);

// Number of columns of every file of the accepted profile.
export const SHAPES = freezeDeep({
  'CashShopProduct.txt': 19,
  'CashShopPackage.txt': 28,
  'IBSProduct.txt': 17,
  'IBSPackage.txt': 27,
  'IBSCategory.txt': 7,
});

// Where the rows of each file live in the project: the row list and the side
// (`s` for server values, `c` for client values).
export const FILE_ROWS = freezeDeep({
  'CashShopProduct.txt': { list: 'products', side: 's' },
  'CashShopPackage.txt': { list: 'packages', side: 's' },
  'IBSProduct.txt': { list: 'products', side: 'c' },
  'IBSPackage.txt': { list: 'packages', side: 'c' },
  'IBSCategory.txt': { list: 'categories', side: 'c' },
});

/** Server files (name begins with "Cash") use white-space columns and "//" comments. */
export const isServerFile = (name) => String(name).startsWith('Cash');

// Column names of CashShopProduct.txt, as written in generated headers.
export const PRODUCT_FIELDS = freezeDeep([
  'ID', 'Number', 'Value', 'Item', 'Level', 'Skill', 'Luck', 'Option', 'ExOpt',
  'AncOp', 'JOH', 'Oexe', 'Socket1', 'Socket2', 'Socket3', 'Socket4', 'Socket5',
  'Qtd / Durability', 'Duration',
]);

const numbered = (prefix) => Array.from({ length: 10 }, (_, i) => `${prefix}${i + 1}`);

// Column names of CashShopPackage.txt.
export const PACKAGE_FIELDS = freezeDeep([
  'Category', 'ID', 'Main', 'Item', 'Coin', 'Price', 'Bonus', 'isGift',
  ...numbered('PBase'), ...numbered('PMain'),
]);

// Column positions, named once for the whole model. A row keeps the values of
// its server line in `s` and those of its client line in `c`; each table below
// names the columns of one file.

// CashShopProduct.txt (product `s`).
export const PRODUCT_COL = freezeDeep({
  GROUP: 0, NUMBER: 1, PRICE: 2, ITEM: 3, LEVEL: 4, SKILL: 5, LUCK: 6, OPTION: 7,
  EXCELLENT: 8, ANCIENT: 9, HARMONY: 10, ITEM380: 11, SOCKET1: 12, QTD: 17, DURATION: 18,
});
export const SOCKET_COUNT = 5;
// The bits of "ExOpt": one per excellent option.
export const EXCELLENT_MASKS = freezeDeep([1, 2, 4, 8, 16, 32]);
// The largest value of a numeric column (prices, identifiers, durations).
export const INT_MAX = 2147483647;

// CashShopPackage.txt (package `s`) in its 28-column layout: slot i (from 0)
// of the references lives in BASE1 + i (group) and NUMBER1 + i (product
// number). GIFT, BASE1 and NUMBER1 move in the 27-column layout below: take
// them from `packageLayoutOf(row.s)`; columns CATEGORY to BONUS are the same.
export const PACKAGE_COL = freezeDeep({
  CATEGORY: 0, ID: 1, MAIN: 2, ITEM: 3, COIN: 4, PRICE: 5, BONUS: 6, GIFT: 7, BASE1: 8, NUMBER1: 18,
});
export const REFERENCE_SLOTS = 10;

// IBSProduct.txt (product `c`).
export const IBS_PRODUCT_COL = freezeDeep({
  GROUP: 0, NAME: 1, MODE: 2, AMOUNT: 3, UNIT: 4, PRICE: 5, NUMBER: 6, ITEM: 13,
  MODE_CODE: 15, MODE_CODE2: 16,
});

// IBSPackage.txt (package `c`).
export const IBS_PACKAGE_COL = freezeDeep({
  CATEGORY: 0, ORDER: 1, MAIN: 2, NAME: 3, PRICE: 5, DESCRIPTION: 6, GIFT: 9,
  LABEL: 14, LABEL2: 15, GROUPS: 19, FIRST_ITEM: 20, KIND: 21, NUMBERS: 23, CLIENT: 25,
});

// IBSCategory.txt (category `c`).
export const CATEGORY_COL = freezeDeep({ ID: 0, NAME: 1, PARENT: 4, ORDER: 5, MAIN_TAB: 6 });

// CashShopPackage.txt comes in two layouts. The 28-column one above has
// "isGift" in column 7; the older 27-column one, written by the server packages
// of earlier seasons, is the same file without that column. The client files
// are the same in both.
export const PACKAGE_FIELDS_27 = freezeDeep(PACKAGE_FIELDS.filter((name) => name !== 'isGift'));

// The package columns that differ between the layouts: "isGift" (none in 27
// columns), the first group slot ("PBase1") and the first number slot ("PMain1").
export const PACKAGE_LAYOUTS = freezeDeep({
  28: { columns: 28, fields: PACKAGE_FIELDS, gift: PACKAGE_COL.GIFT, base: PACKAGE_COL.BASE1, number: PACKAGE_COL.NUMBER1 },
  27: { columns: 27, fields: PACKAGE_FIELDS_27, gift: null, base: PACKAGE_COL.GIFT, number: PACKAGE_COL.NUMBER1 - 1 },
});

/** The layout of a package server row, told by its own number of values (28 unless it has 27). */
export const packageLayoutOf = (s) => PACKAGE_LAYOUTS[Array.isArray(s) && s.length === 27 ? 27 : 28];

/**
 * The package layout a project records in `settings.packageColumns`: 27 or
 * 28. Projects made before the setting existed lack it and use 28.
 */
export const packageColumns = (p) => (p?.settings?.packageColumns === 27 ? 27 : 28);

/** True when the project's package file has the "isGift" column, so offers can allow gifting. */
export const hasGiftColumn = (p) => packageColumns(p) === 28;

// The file profile as the export manifests and the views name it, by package layout.
export const PROFILE_TEXTS = freezeDeep({
  28: 'MUDevs TXT 19/28 + IBS 17/27/7',
  27: 'MUDevs TXT 19/27 + IBS 17/27/7',
});

/** The profile text of a project's files, e.g. "MUDevs TXT 19/27 + IBS 17/27/7". */
export const profileText = (p) => PROFILE_TEXTS[packageColumns(p)];

// Default main tabs and their payment profiles, in tab display order.
export const CURRENCIES = freezeDeep([
  { key: 'wcc', name: 'WCoin C', root: 10, server: 508, client: 508, kind: 2, label: 'W Coin (C)' },
  { key: 'wcc2', name: 'WCoin C2', root: 15, server: 509, client: 509, kind: 3, label: 'W Coin (P)' },
  { key: 'gp', name: 'Goblin Points', root: 20, server: 0, client: 0, kind: 5, label: 'Goblin Point' },
]);

// Size limits of one project; the game files cannot hold more.
export const MAX_PRODUCTS = 60000;
export const MAX_PACKAGES = 60000;
export const MAX_CATEGORIES = 10000;
export const MAX_ROOT = 65535;
// Text limits: a project name as its forms take it; one value of a game file
// (and a line's comment) as the longest text field of the forms, the offer
// description, takes it. An import refuses longer values, and so does opening
// a project file.
export const MAX_PROJECT_NAME = 90;
export const MAX_TEXT = 2500;
