// The faults of a refused shop import: collected while the import runs, so
// that one refusal lists every line to correct instead of one per attempt,
// and written out as a plain-text report the operator can keep beside the
// files while correcting them.
import { FILES } from './layout.mjs';

/** The most faults one refused import lists; a file this broken needs a look of its own first. */
export const FAULT_LIMIT = 500;
/** Line texts in the fault list are cut to this many characters. */
export const FAULT_TEXT_LIMIT = 160;

/** Thrown inside the import when the list is full; never leaves the import. */
export const STOP = Symbol('fault limit reached');

const cutText = (text) => (text.length > FAULT_TEXT_LIMIT ? `${text.slice(0, FAULT_TEXT_LIMIT - 1)}\u2026` : text);

/**
 * The faults of one import, in the order in which its tests run. `first` is
 * the message a refusal carries: the message of the first test that failed,
 * worded for the whole file where a fault is counted per file.
 */
export class ImportFaults {
  constructor() {
    this.list = [];
    this.first = null;
    this.more = false;
  }

  get any() { return this.first !== null; }

  /** Records a fault {file, line (0: the whole file), message, text}; stops the import at the limit. */
  add(file, line, message, text = '', headline = message) {
    if (this.first === null) this.first = headline;
    if (this.list.length >= FAULT_LIMIT) {
      this.more = true;
      throw STOP;
    }
    this.list.push({ file, line, message, text: cutText(text) });
  }

  /** The refusal: the first message, with every fault listed on the error. */
  refusal() {
    const error = new Error(this.first);
    error.faults = this.list;
    error.moreFaults = this.more;
    return error;
  }
}

/**
 * Faults grouped by file: [{file, faults}] in the order of the five files,
 * any other file name after them; each group keeps the faults' own order.
 */
export function groupFaults(faults) {
  const groups = new Map(FILES.map((file) => [file, []]));
  for (const fault of faults || []) {
    const file = String(fault.file ?? '');
    if (!groups.has(file)) groups.set(file, []);
    groups.get(file).push(fault);
  }
  return [...groups].filter(([, list]) => list.length > 0).map(([file, list]) => ({ file, faults: list }));
}

/**
 * A fault's message without the file and line it begins with, for lists that
 * show the file and line already ("27 columns; …" rather than
 * "CashShopPackage.txt, line 5: 27 columns; …").
 */
export function faultMessage(fault) {
  const message = String(fault?.message ?? '');
  for (const prefix of [`${fault?.file}, line ${fault?.line}: `, `${fault?.file}: `]) {
    if (fault?.file && message.startsWith(prefix)) return message.slice(prefix.length);
  }
  return message;
}

const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;

/**
 * The plain-text report of a refused import (CR LF line ends, for Notepad as
 * much as for any other editor): what happened, then every fault grouped by
 * file with its line number, message and the line's text. `error` is the
 * import's refusal; an error without a fault list reports its message alone.
 */
export function faultReport(error) {
  const faults = Array.isArray(error?.faults) && error.faults.length > 0
    ? error.faults
    : [{ file: '', line: 0, message: String(error?.message ?? error), text: '' }];
  const groups = groupFaults(faults);
  const out = [
    'Moravent Kramo Studio \u2014 shop import refused',
    '',
    `First fault: ${error?.message ?? faults[0].message}`,
    `${plural(faults.length, 'fault', 'faults')} in ${plural(groups.length, 'file', 'files')}`
      + (error?.moreFaults ? ` (the import stopped looking after the first ${FAULT_LIMIT}; more may follow)` : '') + '.',
    'Nothing was imported and the open project is unchanged. Correct these lines in your files, then import all five files again.',
  ];
  for (const { file, faults: list } of groups) {
    out.push('', `${file || 'All files'} \u2014 ${plural(list.length, 'fault', 'faults')}`);
    for (const fault of list) {
      out.push(fault.line > 0 ? `  Line ${fault.line}: ${faultMessage(fault)}` : `  ${faultMessage(fault)}`);
      if (fault.text) out.push(`    ${fault.text}`);
    }
  }
  return `${out.join('\r\n')}\r\n`;
}
