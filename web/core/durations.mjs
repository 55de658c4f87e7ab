// Durations of timed products. The server holds seconds ("Duration"); the
// client row holds an amount (field 3) and a unit text (field 4). Real client
// files write the amount in two ways: as a count of the unit ("7@Day" for a
// week), or as the seconds themselves with the unit only as a label
// ("604800@Day(s)"). Both are read as agreeing with the server, and a changed
// duration is written the way its row already writes it.
import { IBS_PRODUCT_COL as CP, PRODUCT_COL as P } from './layout.mjs';
import { readNumber } from './shoprows.mjs';

// Seconds of the unit texts the editor understands; matched by exact text.
export const DURATION_UNITS = new Map([
  ['Sec.', 1], ['Sec', 1], ['Second', 1], ['Seconds', 1], ['Min.', 60],
  ['Hour', 3600], ['Hour(s)', 3600], ['Day', 86400], ['Day(s)', 86400],
]);

// The unit the editor writes when a duration cannot be told in the row's own unit.
export const SECONDS_UNIT = 'Sec.';

/** Seconds of a client unit text, or undefined for a text the editor does not know. */
export const unitSeconds = (text) => DURATION_UNITS.get(text);

/**
 * True when a timed product's client amount agrees with its server duration:
 * the amount times its unit is the duration, or the amount is the duration
 * itself (seconds, the unit text only a label). An unknown unit agrees only
 * in the second way.
 */
export function clientDurationAgrees(product) {
  const amount = readNumber(product.c[CP.AMOUNT]);
  const seconds = readNumber(product.s[P.DURATION]);
  const unit = unitSeconds(product.c[CP.UNIT]);
  return amount === seconds || (unit !== undefined && amount * unit === seconds);
}

/**
 * Whether a timed row writes its amount as seconds: the amount equals the
 * duration and reading it as a count of the unit would not. A row whose unit
 * is one second, or whose amount is 0, is read as a count (both give the same).
 */
function writesSeconds(product) {
  const amount = readNumber(product.c[CP.AMOUNT]);
  const seconds = readNumber(product.s[P.DURATION]);
  const unit = unitSeconds(product.c[CP.UNIT]);
  if (amount !== seconds) return false;
  return unit === undefined || amount * unit !== seconds;
}

/**
 * The client amount and unit that tell `seconds` in a timed row's own
 * convention: seconds where the row wrote seconds; else the count of the
 * row's unit when the seconds are a whole number of it; else seconds with
 * "Sec.", and `note` says why the unit changed.
 */
export function timedAmount(product, seconds) {
  const text = String(seconds);
  const unitText = product.c[CP.UNIT];
  if (writesSeconds(product)) return { amount: text, unit: unitText, note: '' };
  const unit = unitSeconds(unitText);
  const value = readNumber(text);
  if (unit !== undefined && Number.isSafeInteger(value) && value % unit === 0) {
    return { amount: String(value / unit), unit: unitText, note: '' };
  }
  const why = unit === undefined
    ? `the unit \u201c${unitText}\u201d is not one the editor can convert`
    : `${text} seconds are not a whole number of \u201c${unitText}\u201d`;
  return {
    amount: text,
    unit: SECONDS_UNIT,
    note: `The client duration was written as ${text} ${SECONDS_UNIT}: ${why}.`,
  };
}
