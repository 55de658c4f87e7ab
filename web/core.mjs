// The shop model's public surface. Every module under core/ is pure: no DOM,
// no network, no timers, so the same code runs in the page and under node --test.
export * from './core/errors.mjs';     // the message of anything thrown
export * from './core/layout.mjs';     // file names, column layouts, currencies
export * from './core/project.mjs';    // project document and project file
export * from './core/sharing.mjs';    // changes that copy only the rows they write
export * from './core/bounds.mjs';     // the size bounds a shop passes through
export * from './core/archive.mjs';    // shop files out of a zip archive, under a hard cap
export * from './core/encoding.mjs';   // text encodings of the game files
export * from './core/shopimport.mjs'; // reading the five game files
export * from './core/importfaults.mjs'; // the fault list of a refused import
export * from './core/shoprender.mjs'; // writing the five game files
export * from './core/references.mjs'; // packages' references to products; variants and users of a group
export * from './core/offers.mjs';     // creating and changing products and packages
export * from './core/delivery.mjs';   // delivery facts of a product
export * from './core/copies.mjs';     // new variants, duplicated offers
export * from './core/packagelayout.mjs'; // the 27- and 28-column package files
export * from './core/durations.mjs';  // durations of timed products and their client units
export * from './core/offerform.mjs';  // the offer form: values shown, what Apply writes
export * from './core/offeredits.mjs'; // removing offers, variants, components; resetting options
export * from './core/bulk.mjs';       // bulk price change and new bundles
export * from './core/tabs.mjs';       // main tabs and categories
export * from './core/options.mjs';    // item option labels and capabilities
export * from './core/checks.mjs';     // structural checks
export * from './core/catalog.mjs';    // catalog import from server configuration files
export * from './core/catalogfit.mjs'; // how many products disagree with the catalog in use
// Readers shared with the client: the one reader of a column's number, the
// one item-code index (the first item of a code wins, as a search of the
// catalog's items finds it), and the row lookups the editing rules use.
export {
  readNumber, itemIndex, productKey, productsByKey, firstCategoryRows, isMainTab, hasControlOrAt,
} from './core/shoprows.mjs';
