// The option lists of the inspector form, from what the active catalog allows
// for the product's item (`capabilities`). Pure (no DOM).
//
// A box that the catalog does not allow is disabled unless the product holds
// that option: a stored value can always be cleared, never newly set.
import {
  EXCELLENT_MASKS, PRODUCT_COL as P, SOCKET_COUNT, capabilities, openSlots, optionLabel, readNumber,
} from '../../../../core.mjs';

const RANKS = [1, 2, 3, 4, 5, 6, 7];

/** True when a column text is a whole number equal to a choice's value. */
const sameChoice = (text, value) => /^[0-9]+$/.test(String(text)) && Number(text) === Number(value);

/**
 * A select's rows and the value to select: the row whose number the stored
 * text holds, or an extra row that keeps a stored text no row offers (so a
 * value the list lacks is never replaced by the first entry unseen).
 */
export function keepStored(rows, stored, label = (text) => `Imported \u00b7 ${text}`) {
  const found = rows.find(([value]) => sameChoice(stored, value));
  if (found) return { rows, selected: found[0] };
  const text = String(stored ?? '');
  return { rows: [...rows, [text, label(text)]], selected: text };
}

/** Set name of an ancient set number from the catalog, else "Set " and the number. */
const setName = (catalog, set) => {
  const entry = catalog?.sets && Object.hasOwn(catalog.sets, String(set)) ? catalog.sets[String(set)] : null;
  return entry && typeof entry.name === 'string' && entry.name ? entry.name : `Set ${set}`;
};

/** Every list and box state of the form for a product, from the active catalog. */
export function optionChoices(catalog, itemsByCode, product) {
  const caps = capabilities(catalog, product.s[P.ITEM], itemsByCode);
  const held = (column) => readNumber(product.s[column]) !== 0;
  const storedMask = readNumber(product.s[P.EXCELLENT]);

  const level = keepStored(Array.from({ length: 16 }, (_, n) => [String(n), `+${n}`]), product.s[P.LEVEL]);
  const additional = keepStored([['0', 'No additional option'],
    ...RANKS.map((rank) => [String(rank), `Rank ${rank} \u00b7 ${caps.add ? optionLabel(caps.add, rank) : `code ${rank}`}`])],
  product.s[P.OPTION]);

  let excellent;
  if (caps.excellent.length) {
    const seen = new Set();
    excellent = caps.excellent.filter((o) => !seen.has(o.mask) && seen.add(o.mask))
      .map((o) => ({ mask: o.mask, label: optionLabel(o) || `Bit ${o.mask}`, disabled: false }));
  } else {
    // No excellent option defined: six generic boxes, usable only where the
    // catalog has no option list for the item at all.
    excellent = EXCELLENT_MASKS.map((mask, i) => ({
      mask,
      label: `Excellent option ${i + 1} (ExOpt bit ${mask})`,
      disabled: caps.options !== null && (storedMask & mask) === 0,
      unnamed: true,
    }));
  }

  const ancientRows = [['0', 'No Ancient option']];
  caps.ancient.forEach((set, i) => {
    if (!set) return;
    for (const code of [4 + i + 1, 8 + i + 1]) ancientRows.push([String(code), `${setName(catalog, set)} \u00b7 code ${code}`]);
  });
  const ancient = keepStored(ancientRows, product.s[P.ANCIENT], (text) => `Imported \u00b7 code ${text}`);

  const allowedSockets = Math.min(SOCKET_COUNT, Math.max(0, caps.socket));
  const open = openSlots(product);
  const sockets = Array.from({ length: Math.max(allowedSockets, open) + 1 }, (_, n) => [String(n), `${n} slots`]);

  return {
    caps,
    level,
    additional,
    excellent,
    luck: { disabled: !caps.luck && !held(P.LUCK) },
    skill: { disabled: !caps.skill && !held(P.SKILL) },
    item380: { disabled: !caps.item380 && !held(P.ITEM380) },
    ancient,
    sockets,
    allowedSockets,
  };
}
