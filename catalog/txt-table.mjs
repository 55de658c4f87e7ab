// Reader for the older TXT tables of the server package: rows of words split at
// white space, "quoted names" kept whole, "//" starting a comment, blocks ending
// at a line "end". Hand-written because the layout is this package's own (no
// delimiter, no header row, several blocks per file) and no table library reads it.

/** Splits one line into words; a "quoted" word keeps its blanks and loses its quotes. */
export function words(line) {
  const out = [];
  const re = /"([^"]*)"|(\/\/.*)|(\S+)/g;
  for (const m of line.matchAll(re)) {
    if (m[2] !== undefined) break; // a comment runs to the end of the line
    out.push(m[1] ?? m[3]);
  }
  return out;
}

/**
 * The blocks of a TXT table: each block is a list of rows (lists of words) up to its
 * "end" line. With `numbered`, every block starts with a line holding its number
 * ({ number, rows }); without, the file is one block of rows ({ number: null, rows }).
 * Each row also carries the line number it came from, for messages.
 */
export function readBlocks(text, { numbered = false } = {}) {
  const blocks = [];
  let current = null;
  text.split(/\r\n|\n|\r/).forEach((line, i) => {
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
    if (w.length === 1 && w[0].toLowerCase() === 'end') {
      current = null;
      return;
    }
    current.rows.push(Object.assign(w, { line: i + 1 }));
  });
  return blocks;
}

/** A whole number field of a row, or an error naming the file and line. */
export function intField(row, col, file) {
  const v = row[col];
  if (v === undefined || !/^-?\d+$/.test(v)) {
    throw new Error(`${file}, line ${row.line}: column ${col + 1} ("${v ?? ''}") is not a whole number.`);
  }
  return Number(v);
}
