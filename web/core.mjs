// The shop model's public surface. Every module under core/ is pure: no DOM,
// no network, no timers, so the same code runs in the page and under node --test.
export * from './core/layout.mjs';     // file names, column layouts, currencies
export * from './core/project.mjs';    // project document and project file
export * from './core/bounds.mjs';     // the size bounds a shop passes through
export * from './core/archive.mjs';    // shop files out of a zip archive, under a hard cap
export * from './core/encoding.mjs';   // text encodings of the game files
export * from './core/shopimport.mjs'; // reading the five game files
export * from './core/importfaults.mjs'; // the fault list of a refused import
export * from './core/shoprender.mjs'; // writing the five game files
export * from './core/offers.mjs';     // products, packages and variants
export * from './core/tabs.mjs';       // main tabs and categories
export * from './core/options.mjs';    // item option labels and capabilities
export * from './core/checks.mjs';     // structural checks
export * from './core/catalog.mjs';    // catalog import from server configuration files
export * from './core/catalogfit.mjs'; // how many products disagree with the catalog in use
// Readers shared with the client: the one reader of a column's number, the
// one item-code index (the first item of a code wins, as a search of the
// catalog's items finds it), and the row lookups the editing rules use.
export {
  readNumber, itemIndex, productKey, productsByKey, firstCategoryRows, isMainTab,
} from './core/shoprows.mjs';
