// A shop at the limits of the file profile, as the five game files: 60,000
// products (in variant pairs), 60,000 packages (every tenth a bundle) and a
// few hundred categories under the three default tabs. Deterministic, so two
// benchmark runs measure the same input. Names and descriptions can be made
// long (`nameLength`, `descriptionLength`), up to the size the import accepts.
import { CURRENCIES, PACKAGE_FIELDS, PRODUCT_FIELDS } from '../../web/core/layout.mjs';

const CRLF = '\r\n';
const serverHead = (fields) => [`// Moravent Kramo Studio | benchmark shop`, `//${fields.join('\t')}`];

// `text` made `length` characters long with a filler that keeps it readable.
const padded = (text, length) => (length > text.length
  ? text + ' ' + 'Lorem ipsum dolor sit amet '.repeat(Math.ceil(length / 27)).slice(0, length - text.length - 1)
  : text);

function productAt(i, nameLength = 0) {
  const group = 1000 + Math.floor(i / 2);
  const number = 1000 + (i % 2);
  const item = (i % 16) * 512 + (i % 50);
  const price = 100 + (i % 900);
  return { group, number, item, price, name: padded(`Item ${i}`, nameLength) };
}

/**
 * The five files as texts (CR LF, server files with header and "end").
 * Options: products, packages, categories (category rows besides the three
 * main tabs), nameLength (of product and offer names, also the server lines'
 * comments), categoryNameLength, descriptionLength (offer descriptions).
 */
export function bigShopTexts({
  products = 60000, packages = 60000, categories = 300,
  nameLength = 0, categoryNameLength = 0, descriptionLength = 0,
} = {}) {
  const productOf = (i) => productAt(i, nameLength);
  const productS = [...serverHead(PRODUCT_FIELDS)];
  const productC = [];
  for (let i = 0; i < products; i += 1) {
    const p = productOf(i);
    productS.push(`${[p.group, p.number, p.price, p.item, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 1, 0].join('\t')}\t// ${p.name}`);
    productC.push([p.group, p.name, 'Quantity', 1, 'EA', p.price, p.number, 142, 145, 1, 144, 673, 518, p.item, 10, 138, 680].join('@'));
  }
  productS.push('end');

  const categoryC = CURRENCIES.map((tab, i) => [tab.root, tab.name, 200, 201, tab.root, i + 1, 1].join('@'));
  const tabOf = (c) => CURRENCIES[c % CURRENCIES.length];
  for (let c = 0; c < categories; c += 1) {
    categoryC.push([30 + c, padded(`Category ${c}`, categoryNameLength), 200, 201, tabOf(c).root, Math.floor(c / CURRENCIES.length) + 1, 0].join('@'));
  }

  const packageS = [...serverHead(PACKAGE_FIELDS)];
  const packageC = [];
  for (let i = 0; i < packages; i += 1) {
    const c = i % categories;
    const tab = tabOf(c);
    const refs = [productOf(i % products)];
    if (i % 10 === 9) refs.push(productOf((i + 1) % products));
    const price = refs.reduce((sum, r) => sum + r.price, 0);
    const groups = Array(10).fill(0);
    const numbers = Array(10).fill(0);
    refs.forEach((r, k) => { groups[k] = r.group; numbers[k] = r.number; });
    const main = 100 + i;
    const name = refs.length > 1 ? padded(`Bundle ${i}`, nameLength) : refs[0].name;
    const description = descriptionLength ? padded(`Offer ${i}`, descriptionLength) : '';
    packageS.push(`${[30 + c, main, main, 1, tab.server, price, 0, 0, ...groups, ...numbers].join('\t')}\t// ${name}`);
    packageC.push([30 + c, Math.floor(i / categories) + 1, main, name, 170, price, description, '', 182, 185, 0, 0, 177, 1,
      tab.label, tab.label, 181, 200, 0, refs.map((r) => `${r.group}|`).join(''), refs[0].item, tab.kind, 1,
      refs.map((r) => `${r.number}|`).join(''), 0, tab.client, 669].join('@'));
  }
  packageS.push('end');

  const text = (lines) => lines.map((l) => l + CRLF).join('');
  return {
    'CashShopProduct.txt': text(productS),
    'CashShopPackage.txt': text(packageS),
    'IBSProduct.txt': text(productC),
    'IBSPackage.txt': text(packageC),
    'IBSCategory.txt': text(categoryC),
  };
}

/** The same five files as UTF-8 bytes, the form in which the import flow receives them. */
export function bigShop(options) {
  const encoder = new TextEncoder();
  return Object.fromEntries(Object.entries(bigShopTexts(options)).map(([name, t]) => [name, encoder.encode(t)]));
}
