// Products, packages and variants: the operations that create, change and copy
// offers while keeping each row's server half and client half in step.
//
// Every operation changes the project in place; a refusal is a thrown error
// whose message the client shows unchanged. Callers run operations on a
// working copy, so a refusal after a partial change never reaches the user.
// Short names for the column tables: P / K the server product / package line,
// CP / CK the client product / package line.
// Package columns CATEGORY to BONUS are the same in both package layouts;
// "isGift" and the reference slots are found by the row's own layout.
import {
  CATEGORY_COL, IBS_PACKAGE_COL as CK, IBS_PRODUCT_COL as CP, PACKAGE_COL as K, PACKAGE_LAYOUTS,
  PRODUCT_COL as P, REFERENCE_SLOTS as SLOTS, SOCKET_COUNT, packageColumns, packageLayoutOf,
} from './layout.mjs';
import { clone, uid } from './project.mjs';
import {
  categoryById, copyableSlots, findItem, isMainTab, keepOrWrite, listNumbers, nextAbove, packagesIn, paymentFields,
  placePackage, productKey, productsByKey, profileByRoot, readNumber, sameList, sameNumber, stampCurrency,
} from './shoprows.mjs';
import { SECONDS_UNIT, timedAmount } from './durations.mjs';

// Product option columns written by updateProduct, by value name.
// The duration is not among them: it is written with the client amount that tells it.
const PRODUCT_VALUE_COLUMNS = [
  ['level', P.LEVEL], ['skill', P.SKILL], ['luck', P.LUCK], ['option', P.OPTION], ['excellent', P.EXCELLENT],
  ['ancient', P.ANCIENT], ['harmony', P.HARMONY], ['item380', P.ITEM380], ['durability', P.QTD],
];

const given = (v) => v !== undefined;
const refList = (values) => values.map((v) => `${v}|`).join('');

/** The tab profile of a category's main tab (a main tab's own profile), or undefined. */
export function getCurrency(p, categoryId) {
  const row = categoryById(p, categoryId);
  return row ? profileByRoot(p, readNumber(row.c[CATEGORY_COL.PARENT])) : undefined;
}

/**
 * The used slots of a package in slot order, as numbers. A slot is used when
 * its group or its number is not 0; an empty slot between used ones is skipped.
 */
export function getReferences(pkg) {
  const { base, number: numbers } = packageLayoutOf(pkg.s);
  const refs = [];
  for (let i = 0; i < SLOTS; i += 1) {
    const group = readNumber(pkg.s[base + i]);
    const number = readNumber(pkg.s[numbers + i]);
    if (group !== 0 || number !== 0) refs.push({ group, number });
  }
  return refs;
}

/** The product rows of a package's references; references without a product are left out. */
export function packageProducts(p, pkg) {
  const byKey = productsByKey(p.products);
  return getReferences(pkg).map((r) => byKey.get(productKey(r.group, r.number))).filter(Boolean);
}

/** Every product of the product's group, in project order, the product itself included. */
export function productVariants(p, product) {
  const group = readNumber(product.s[P.GROUP]);
  return p.products.filter((row) => row === product || readNumber(row.s[P.GROUP]) === group);
}

/** Every package with a reference to the product's group, whatever the number. */
export function productUsage(p, product) {
  const group = readNumber(product.s[P.GROUP]);
  return p.packages.filter((pkg) => getReferences(pkg).some((r) => r.group === group));
}

const nextGroup = (p) => nextAbove(p.products.map((row) => row.s[P.GROUP]), 1000);
const nextNumber = (p) => nextAbove(p.products.map((row) => row.s[P.NUMBER]), 1000);
const nextMain = (p) => nextAbove(p.packages.map((pkg) => pkg.s[K.MAIN]), 100);
const nextOrder = (packages) => nextAbove(packages.map((pkg) => pkg.c[CK.ORDER]), 1);

/**
 * A new product for a catalog item, appended to the project. The group is the
 * given one or a new one; the number is always new. The item may be a full
 * catalog record or just {code, name}.
 */
export function createProduct(p, item, { group, price = 100 } = {}) {
  if (!item) throw new Error('Select an item from the catalog.');
  const g = String(given(group) && group !== null ? group : nextGroup(p));
  const n = String(nextNumber(p));
  const code = String(item.code);
  const name = String(item.name ?? '');
  const qtd = Number(item.durability) || Number(item.magicDurability) || 0;
  const cost = String(price);
  const row = {
    id: uid(),
    s: [g, n, cost, code, '0', '0', '0', '0', '0', '0', '0', '0',
      '255', '255', '255', '255', '255', String(qtd), '0'],
    c: [g, name, 'Quantity', '1', 'EA', cost, n, '142', '145', '1', '144', '673', '518',
      code, '10', '138', '680'],
    comment: name,
  };
  p.products.push(row);
  return row;
}

/** The selectable category row for placing offers, or undefined. */
function offerCategory(p, categoryId) {
  const row = categoryById(p, categoryId);
  return row && !isMainTab(row) ? row : undefined;
}

/**
 * A new offer in a category for 1 to 10 products of distinct groups, with the
 * payment profile of the category's main tab. An empty name takes the first
 * product's client name.
 */
export function createPackage(p, categoryId, products, { name, price = 100, description = '' } = {}) {
  if (!Array.isArray(products) || products.length < 1 || products.length > SLOTS) {
    throw new Error('A package can contain between 1 and 10 products.');
  }
  const groups = products.map((row) => readNumber(row.s[P.GROUP]));
  if (new Set(groups).size !== groups.length) {
    throw new Error('Each product in a bundle must have a distinct Group ID.');
  }
  const row = offerCategory(p, categoryId);
  if (!row) throw new Error('Select a category, not a main tab.');
  const profile = paymentFields(profileByRoot(p, readNumber(row.c[CATEGORY_COL.PARENT])));
  const main = String(nextMain(p));
  const order = nextOrder(packagesIn(p, row.c[CATEGORY_COL.ID]));
  const title = name ? String(name) : products[0].c[CP.NAME];
  const cost = String(price);
  const bases = products.map((prod) => prod.s[P.GROUP]);
  const numbers = products.map((prod) => prod.s[P.NUMBER]);
  const pad = (list) => [...list, ...Array(SLOTS - list.length).fill('0')];
  // "isGift" "0" where the package file has that column; client field 9 says 185 (no gift) in both.
  const gift = PACKAGE_LAYOUTS[packageColumns(p)].gift === null ? [] : ['0'];
  const pkg = {
    id: uid(),
    s: ['0', main, main, '1', '0', cost, '0', ...gift, ...pad(bases), ...pad(numbers)],
    c: ['0', '0', main, title, '170', cost, String(description), '', '182', '185', '0', '0',
      '177', '1', '', '', '181', '200', '0', refList(bases), products[0].s[P.ITEM], '0', '1',
      refList(numbers), '0', '0', '669'],
    comment: title,
  };
  placePackage(pkg, row.c[CATEGORY_COL.ID], order, profile);
  p.packages.push(pkg);
  return pkg;
}

/**
 * Moves a package into a category (or keeps it in its own) and stamps the
 * currency columns from that category's tab. A package that changes category
 * gets the next display order there; one that stays keeps its order.
 */
export function setPackageCurrency(p, pkg, categoryId) {
  const row = offerCategory(p, categoryId);
  if (!row) throw new Error('Select a valid category.');
  const profile = paymentFields(profileByRoot(p, readNumber(row.c[CATEGORY_COL.PARENT])));
  if (sameNumber(pkg.s[K.CATEGORY], row.c[CATEGORY_COL.ID])) {
    stampCurrency(pkg, profile);
    return;
  }
  const others = packagesIn(p, row.c[CATEGORY_COL.ID]).filter((other) => other !== pkg);
  if (others.some((other) => sameNumber(other.s[K.MAIN], pkg.s[K.MAIN]))) {
    throw new Error(`Main ID ${pkg.s[K.MAIN]} already exists in the destination category. Move stopped.`);
  }
  placePackage(pkg, row.c[CATEGORY_COL.ID], nextOrder(others), profile);
}

const NO_GIFT_COLUMN = 'This package file has no "isGift" column (27-column layout), so gifting cannot be set. '
  + 'Convert the project to 28 columns under Project & guide if your server reads them.';

/**
 * Gives a row a new name (client field `column`). The row's comment (the
 * trailing comment of its server line) follows the name only where it was
 * the old name: an operator's own note on the line stays.
 */
function rename(row, column, name) {
  const old = String(row.c[column] ?? '');
  row.c[column] = String(name);
  if (String(row.comment ?? '').trim() === old.trim()) row.comment = String(name);
}

/**
 * Applies offer values in a fixed order (later ones win): name, description,
 * price, category, gift, bonus, display order. `price` writes the server and
 * the client price; `serverPrice` and `clientPrice` write one side each. A
 * refused category change leaves name, description and price already
 * written. In the 27-column package layout there is no gift column: a gift
 * value is refused and client field 9 is left as it is.
 */
export function updatePackage(p, pkg, values = {}) {
  const v = values;
  if (given(v.name)) rename(pkg, CK.NAME, v.name);
  if (given(v.description)) pkg.c[CK.DESCRIPTION] = String(v.description).replace(/\r?\n/g, '#');
  if (given(v.price)) {
    pkg.s[K.PRICE] = String(v.price);
    pkg.c[CK.PRICE] = String(v.price);
  }
  if (given(v.serverPrice)) pkg.s[K.PRICE] = String(v.serverPrice);
  if (given(v.clientPrice)) pkg.c[CK.PRICE] = String(v.clientPrice);
  if (given(v.category)) setPackageCurrency(p, pkg, v.category);
  if (given(v.gift)) {
    const { gift } = packageLayoutOf(pkg.s);
    if (gift === null) throw new Error(NO_GIFT_COLUMN);
    pkg.s[gift] = v.gift ? '1' : '0';
    pkg.c[CK.GIFT] = v.gift ? '184' : '185';
  }
  if (given(v.bonus)) pkg.s[K.BONUS] = String(v.bonus);
  if (given(v.order)) pkg.c[CK.ORDER] = String(v.order);
}

const isTimedRow = (product) => product.c[CP.MODE] === 'Duration';

/** Makes a permanent product timed: the client shows its duration in seconds. */
function makeTimed(product, seconds) {
  const { s, c } = product;
  s[P.DURATION] = String(seconds);
  c[CP.MODE] = 'Duration';
  c[CP.AMOUNT] = s[P.DURATION];
  c[CP.UNIT] = SECONDS_UNIT;
  c[CP.MODE_CODE] = '140';
  c[CP.MODE_CODE2] = '386';
}

/** Makes a product permanent; the display quantity (field 3) stays. Values already in place are kept as written. */
function makePermanent(product) {
  const { s, c } = product;
  keepOrWrite(s, P.DURATION, '0');
  keepOrWrite(c, CP.MODE, 'Quantity');
  keepOrWrite(c, CP.UNIT, 'EA');
  keepOrWrite(c, CP.MODE_CODE, '138');
  keepOrWrite(c, CP.MODE_CODE2, '680');
}

/** A new duration of a timed product, its client amount written the way the row writes it (`timedAmount`). */
function retime(product, seconds) {
  const { amount, unit } = timedAmount(product, seconds);
  product.s[P.DURATION] = String(seconds);
  product.c[CP.AMOUNT] = amount;
  product.c[CP.UNIT] = unit;
}

/**
 * Applies product values in a fixed order: the option columns, sockets, price,
 * name, display quantity, then the duration and the mode. `price` writes the
 * server and the client price; `serverPrice` and `clientPrice` one side each.
 * A mode switch to timed writes the duration (given, else the stored one) in
 * seconds with the unit "Sec."; a switch to permanent sets the duration to 0
 * and keeps the display quantity. A duration alone on a timed product keeps
 * its client convention (`timedAmount`). Nothing is range-checked here; the
 * structural checks report values the game files cannot hold.
 */
export function updateProduct(product, values = {}) {
  const v = values;
  for (const [name, column] of PRODUCT_VALUE_COLUMNS) {
    if (given(v[name])) product.s[column] = String(v[name]);
  }
  if (given(v.sockets)) {
    // Only the slots given are written: a short list never writes "undefined".
    v.sockets.slice(0, SOCKET_COUNT).forEach((value, i) => {
      if (given(value)) product.s[P.SOCKET1 + i] = String(value);
    });
  }
  if (given(v.price)) {
    product.s[P.PRICE] = String(v.price);
    product.c[CP.PRICE] = String(v.price);
  }
  if (given(v.serverPrice)) product.s[P.PRICE] = String(v.serverPrice);
  if (given(v.clientPrice)) product.c[CP.PRICE] = String(v.clientPrice);
  if (given(v.name)) rename(product, CP.NAME, v.name);
  if (given(v.quantity)) product.c[CP.AMOUNT] = String(v.quantity);
  const timed = isTimedRow(product);
  if (given(v.mode) && v.mode !== 'time') {
    makePermanent(product);
  } else if (v.mode === 'time' && !timed) {
    makeTimed(product, given(v.duration) ? v.duration : product.s[P.DURATION]);
  } else if (given(v.duration)) {
    if (timed) retime(product, v.duration);
    else product.s[P.DURATION] = String(v.duration);
  }
}

/** Sets the client display quantity and the server quantity of a permanent product to one value. */
export function setDisplayAndQtd(product, quantity) {
  if (!product || !Array.isArray(product.s) || !Array.isArray(product.c)) {
    throw new Error('Select a product first.');
  }
  const text = String(quantity);
  const n = Number(text);
  if (!/^[0-9]+$/.test(text) || n < 1 || n > 255) {
    throw new Error('Quantity must be an integer from 1 to 255 for this TXT profile.');
  }
  if (product.c[CP.MODE] !== 'Quantity' || readNumber(product.s[P.DURATION]) !== 0) {
    throw new Error('Use this helper only for permanent Quantity products with server duration 0.');
  }
  product.c[CP.AMOUNT] = String(n);
  product.s[P.QTD] = String(n);
  return product;
}

/**
 * The delivery facts of a product and the warnings about multi-unit
 * deliveries. `itemsByCode` is an optional code -> item map of the catalog.
 */
export function deliveryInfo(product, catalog, itemsByCode) {
  const display = readNumber(product.c[CP.AMOUNT]);
  const qtd = readNumber(product.s[P.QTD]);
  const duration = readNumber(product.s[P.DURATION]);
  const timed = product.c[CP.MODE] === 'Duration';
  const code = readNumber(product.s[P.ITEM]);
  const item = catalog ? (itemsByCode ? itemsByCode.get(code) : findItem(catalog, code)) : undefined;
  const declared = item ? item.itemOverlap : undefined;
  const overlap = Number.isInteger(declared) && declared >= 0 ? declared : null;
  const warnings = [];
  if (!timed && display > 1) {
    warnings.push({
      code: 'delivery-unverified',
      message: 'Multiple units are displayed. This is not proof of stack delivery: test a new purchase and relog on the target GameServer.',
    });
    if (display !== qtd) {
      warnings.push({
        code: 'quantity-mismatch',
        message: `Client display quantity (${display}) differs from server Qtd/durability (${qtd}). Review both fields; the editor will not silently synchronize them.`,
      });
    }
    if (overlap === 0 || overlap === 1) {
      warnings.push({
        code: 'catalog-not-stackable',
        message: 'The loaded Item.xml reference does not declare a multi-unit ItemOverlap for this item. Do not assume that Qtd creates extra items.',
      });
    } else if (overlap !== null && (display > overlap || qtd > overlap)) {
      warnings.push({
        code: 'catalog-overlap-limit',
        message: `The requested quantity exceeds ItemOverlap=${overlap} in the loaded catalog. Check the active client/server configuration before publishing.`,
      });
    }
  }
  return { display, qtd, duration, timed, overlap, warnings };
}

/** A copy of a product with a new number in the same group, appended to the project. */
export function addVariant(p, product) {
  if (productUsage(p, product).some((pkg) => getReferences(pkg).length > 1)) {
    throw new Error('Variants are only available for single-product packages.');
  }
  const copy = clone(product);
  copy.id = uid();
  const n = String(nextNumber(p));
  copy.s[P.NUMBER] = n;
  copy.c[CP.NUMBER] = n;
  p.products.push(copy);
  return copy;
}

/**
 * Copies an offer with fresh identifiers for the package and for every product
 * it uses: each referenced group becomes a new group holding copies of all its
 * variants, and the copy's slots point at the copies. An offer that references
 * a missing product is refused before anything changes (`copyableSlots`).
 */
export function duplicatePackage(p, pkg) {
  const snapshot = p.products.slice();
  const slots = copyableSlots(productsByKey(snapshot), pkg);

  const copy = clone(pkg);
  copy.id = uid();
  const main = String(nextMain(p));
  copy.s[K.ID] = main;
  copy.s[K.MAIN] = main;
  copy.c[CK.MAIN] = main;
  copy.c[CK.ORDER] = String(nextOrder(packagesIn(p, pkg.s[K.CATEGORY])));
  copy.c[CK.NAME] = `${copy.c[CK.NAME]} (copy)`;
  copy.comment = copy.c[CK.NAME];

  // New groups and numbers are handed out upwards from the current tops, which
  // is the next-above rule applied after every appended product.
  let group = nextGroup(p) - 1;
  let number = nextNumber(p) - 1;
  const newGroup = new Map();
  const newNumber = new Map();
  for (const ref of slots) {
    if (newGroup.has(ref.group)) continue;
    group += 1;
    newGroup.set(ref.group, group);
    for (const row of snapshot) {
      if (readNumber(row.s[P.GROUP]) !== ref.group) continue;
      number += 1;
      const twin = clone(row);
      twin.id = uid();
      twin.s[P.GROUP] = String(group);
      twin.c[CP.GROUP] = String(group);
      twin.s[P.NUMBER] = String(number);
      twin.c[CP.NUMBER] = String(number);
      const oldKey = productKey(ref.group, readNumber(row.s[P.NUMBER]));
      if (!newNumber.has(oldKey)) newNumber.set(oldKey, number);
      p.products.push(twin);
    }
  }

  const { base, number: numbers } = packageLayoutOf(copy.s);
  for (const ref of slots) {
    copy.s[base + ref.i] = String(newGroup.get(ref.group));
    copy.s[numbers + ref.i] = String(newNumber.get(productKey(ref.group, ref.number)));
  }
  syncReferenceLists(copy);
  p.packages.push(copy);
  return copy;
}

/**
 * Why the project cannot go to 27 package columns: the message naming the
 * offers whose "isGift" does not read 0, or '' when there are none (or when
 * the project has no gift column anyway).
 */
export function giftRefusal(p) {
  const { gift } = PACKAGE_LAYOUTS[packageColumns(p)];
  if (gift === null) return '';
  const gifting = p.packages.filter((pkg) => readNumber(pkg.s[gift]) !== 0);
  if (gifting.length === 0) return '';
  return `${gifting.length} ${gifting.length === 1 ? 'offer allows' : 'offers allow'} gifting, `
    + `for example \u201c${gifting[0].c[CK.NAME]}\u201d (${gifting[0].s[K.CATEGORY]}:${gifting[0].s[K.MAIN]}). `
    + 'The 27-column package file has no "isGift" column: clear "Allow gifting" on these offers first, then convert.';
}

/**
 * Converts the project's package layout to 27 or 28 columns, for operators who
 * move to another server: the "isGift" column is dropped from, or put back
 * into, every package row. Going to 28 columns, "isGift" follows client field
 * 9 (184 = gift allowed gives "1", anything else "0"), so both halves agree.
 * Going to 27 columns is refused while an offer allows gifting (its "isGift"
 * does not read 0): that value would be lost. Returns the number of package
 * rows rewritten (0 when the project already has that layout).
 */
export function convertPackageLayout(p, columns) {
  if (columns !== 27 && columns !== 28) throw new Error('A package file has 27 or 28 columns.');
  if (packageColumns(p) === columns) return 0;
  const { gift } = PACKAGE_LAYOUTS[28];
  if (columns === 27) {
    const refusal = giftRefusal(p);
    if (refusal) throw new Error(refusal);
    for (const pkg of p.packages) pkg.s.splice(gift, 1);
  } else {
    for (const pkg of p.packages) pkg.s.splice(gift, 0, readNumber(pkg.c[CK.GIFT]) === 184 ? '1' : '0');
  }
  p.settings = { ...(p.settings && typeof p.settings === 'object' ? p.settings : {}), packageColumns: columns };
  return p.packages.length;
}

/** Writes a client list unless it already lists exactly these numbers in this order. */
function writeList(pkg, column, numbers) {
  if (!sameList(listNumbers(pkg.c[column]), numbers)) pkg.c[column] = refList(numbers);
}

/**
 * Rebuilds the client group and number lists (client fields 19 and 23) from
 * the package's slots; a list that already names the same numbers stays as
 * written.
 */
export function syncReferenceLists(pkg) {
  const refs = getReferences(pkg);
  writeList(pkg, CK.GROUPS, refs.map((r) => r.group));
  writeList(pkg, CK.NUMBERS, refs.map((r) => r.number));
}

/**
 * Writes a product's group and number into the first empty slot of a package
 * (both PBase and PMain reading 0) and rebuilds the client lists; the price
 * and every other column stay. Refuses a package whose ten slots are used.
 */
export function addReference(pkg, product) {
  const { base, number } = packageLayoutOf(pkg.s);
  for (let i = 0; i < SLOTS; i += 1) {
    if (readNumber(pkg.s[base + i]) === 0 && readNumber(pkg.s[number + i]) === 0) {
      pkg.s[base + i] = String(product.s[P.GROUP]);
      pkg.s[number + i] = String(product.s[P.NUMBER]);
      syncReferenceLists(pkg);
      return i;
    }
  }
  throw new Error('A bundle can contain up to 10 components.');
}
