// The two layouts of CashShopPackage.txt: 28 columns, or 27 without
// "isGift". A project can be converted from one to the other.
import { IBS_PACKAGE_COL as CK, PACKAGE_COL as K, PACKAGE_LAYOUTS, packageColumns } from './layout.mjs';
import { readNumber } from './shoprows.mjs';
import { own } from './sharing.mjs';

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
    for (const pkg of [...p.packages]) own(p, 'packages', pkg).s.splice(gift, 1);
  } else {
    for (const pkg of [...p.packages]) own(p, 'packages', pkg).s.splice(gift, 0, readNumber(pkg.c[CK.GIFT]) === 184 ? '1' : '0');
  }
  p.settings = { ...(p.settings && typeof p.settings === 'object' ? p.settings : {}), packageColumns: columns };
  return p.packages.length;
}
