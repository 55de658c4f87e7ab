// Reader for the TXT tables of the server package's item folder: rows of words
// split at runs of blanks or tabs, "quoted names" kept whole, "//" starting a
// comment, blocks ending at a line "end", and (in Item.txt) blocks that start
// with a line holding only their number and a comment line naming the columns.
// Hand-written because the layout is this package's own (no delimiter, comment
// headers, several blocks per file) and no table library reads it.

const WORD = /"([^"]*)"|(\/\/.*)|(\S+)/g;

/** Splits one line into words; a "quoted" word keeps its blanks and loses its quotes; a comment ends the line. */
export function words(line) {
  const out = [];
  WORD.lastIndex = 0;
  for (let m = WORD.exec(line); m !== null; m = WORD.exec(line)) {
    if (m[2] !== undefined) break;
    out.push(m[1] ?? m[3]);
  }
  return out;
}

/** The lines of a text: LF, CR LF and a lone CR end a line. */
export const lines = (text) => String(text).split(/\r\n|\n|\r/);

/** The words of a comment line ("//Index Name ..." gives Index, Name, ...), or null for any other line. */
export function commentWords(line) {
  const at = line.search(/\S/);
  if (at < 0 || !line.startsWith('//', at)) return null;
  return line.slice(at + 2).trim().split(/\s+/).filter(Boolean);
}

export const isEnd = (w) => w.length === 1 && w[0].toLowerCase() === 'end';

/**
 * The blocks of a TXT table: each block is a list of rows (lists of words) up to its
 * "end" line. With `numbered`, every block starts with a line holding its number
 * ({ number, rows }); without, the file is one block of rows ({ number: null, rows }).
 * Each row also carries the line number it came from, for messages.
 */
export function readBlocks(text, { numbered = false } = {}) {
  const blocks = [];
  let current = null;
  lines(text).forEach((line, i) => {
    const w = words(line);
    if (w.length === 0) return;
    if (current === null) {
      current = { number: null, rows: [] };
      blocks.push(current);
      if (numbered) {
        current.number = Number(w[0]);
        return;
      }
    }
    if (isEnd(w)) {
      current = null;
      return;
    }
    current.rows.push(Object.assign(w, { line: i + 1 }));
  });
  return blocks;
}

const WHOLE = /^-?\d+$/;

/** Whether a text is a whole number as the tables write them (digits, an optional minus). */
export const isWhole = (v) => typeof v === 'string' && WHOLE.test(v);

/**
 * A whole number field of a row, or an error naming the file, the line and the
 * column. A number beyond 2^53 no longer holds every whole value exactly (an item
 * code built from it would name another item), so it is refused as well.
 */
export function intField(row, col, file, label = `column ${col + 1}`) {
  const v = row[col];
  if (!isWhole(v) || !Number.isSafeInteger(Number(v))) {
    throw new Error(`${file}, line ${row.line}: ${label} ("${v ?? ''}") is not a whole number. Correct it in the file and import again.`);
  }
  return Number(v);
}

/** 512 × section + index, refused naming the line when it lies beyond what a number holds exactly. */
export function codeOf(section, index, file, line) {
  const code = 512 * section + index;
  if (!Number.isSafeInteger(code)) {
    throw new Error(`${file}, line ${line}: section ${section}, index ${index} is not an item code. Correct it in the file and import again.`);
  }
  return code;
}
