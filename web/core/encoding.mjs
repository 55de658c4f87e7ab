// Bytes of the game files to text and back. Decoding remembers how a file was
// encoded; encoding refuses any character the target cannot hold instead of
// writing a replacement character into a live shop file.

const UTF_8 = 'utf-8';
const UTF_16LE = 'utf-16le';
const UTF_16BE = 'utf-16be';

const BINARY_MESSAGE = 'Binary or encrypted file: import decrypted TXT files, not BMD/MPR.';

/** A byte array view of whatever byte list the caller holds. */
function toBytes(bytes) {
  if (bytes instanceof Uint8Array) return bytes;
  if (bytes instanceof ArrayBuffer) return new Uint8Array(bytes);
  if (ArrayBuffer.isView(bytes)) return new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  return Uint8Array.from(bytes);
}

// The bytes 80..9F of windows-1252 as the Encoding Standard maps them. Some
// platform decoders (Node 20 among them) read "windows-1252" as ISO-8859-1 and
// give C1 controls here instead; this table makes both platforms agree, so a
// "€" saves in windows-1252 in the page and in the tests alike.
const WINDOWS_1252_C1 = [
  0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021,
  0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008d, 0x017d, 0x008f,
  0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014,
  0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178,
].map((code) => String.fromCharCode(code));

const c1Repairs = new Map(); // code page name -> whether the platform needs the table above

/** Decodes single-byte code page bytes, never failing (unknown names aside). */
function decodeCodePage(bytes, name) {
  const decoder = new TextDecoder(name);
  const text = decoder.decode(bytes);
  let repair = c1Repairs.get(name);
  if (repair === undefined) {
    repair = decoder.encoding === 'windows-1252'
      && new TextDecoder(name).decode(Uint8Array.of(0x80)) !== WINDOWS_1252_C1[0];
    c1Repairs.set(name, repair);
  }
  return repair
    ? text.replace(/[\x80-\x9f]/g, (ch) => WINDOWS_1252_C1[ch.charCodeAt(0) - 0x80])
    : text;
}

const strict = (name) => new TextDecoder(name, { fatal: true, ignoreBOM: true });

const UTF_16_MESSAGE = 'The file is not valid UTF-16 after its byte-order mark (an odd number of bytes or a broken '
  + 'character pair). Save it again as UTF-16 or UTF-8 and import it again.';

function decodeUtf16(bytes, name) {
  try {
    return strict(name).decode(bytes);
  } catch {
    // The platform's words differ between browsers and say nothing a user can act on.
    throw new Error(UTF_16_MESSAGE);
  }
}

const FEFF = 0xfeff;

/**
 * Decoding result { text, encoding, bom } of a game file's bytes: UTF-16 by
 * its byte-order mark, else strict UTF-8, else the fallback code page.
 *
 * A UTF-8 file may begin with its mark more than once. The text holds none of
 * them; `extraBoms` (present only when not 0) counts the marks after the
 * first, so that the file can be written back with all of them. A UTF-8 mark
 * in front of bytes that are not UTF-8 keeps `bom` true with the code page.
 */
export function decodeBytes(input, fallback = 'windows-1252') {
  const bytes = toBytes(input);
  let text;
  let encoding;
  let bom = false;
  let extraBoms = 0;
  if (bytes[0] === 0xff && bytes[1] === 0xfe) {
    [text, encoding, bom] = [decodeUtf16(bytes.subarray(2), UTF_16LE), UTF_16LE, true];
  } else if (bytes[0] === 0xfe && bytes[1] === 0xff) {
    [text, encoding, bom] = [decodeUtf16(bytes.subarray(2), UTF_16BE), UTF_16BE, true];
  } else {
    bom = bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf;
    const rest = bom ? bytes.subarray(3) : bytes;
    try {
      text = strict(UTF_8).decode(rest);
      encoding = UTF_8;
      if (bom) {
        while (text.charCodeAt(extraBoms) === FEFF) extraBoms += 1;
        if (extraBoms > 0) text = text.slice(extraBoms);
      }
    } catch {
      [text, encoding] = [decodeCodePage(rest, fallback), fallback];
    }
  }
  if (text.includes('\u0000')) throw new Error(BINARY_MESSAGE);
  return extraBoms > 0 ? { text, encoding, bom, extraBoms } : { text, encoding, bom };
}

// Code page name -> Int16Array indexed by UTF-16 code unit, holding the byte
// value or -1. Built once per code page: the checks encode every file on every
// render, so encoding must be one lookup per character.
const encoderMaps = new Map();

function encoderMap(name) {
  let table = encoderMaps.get(name);
  if (!table) {
    table = new Int16Array(0x10000).fill(-1);
    for (let b = 0; b <= 0xff; b += 1) {
      // Ascending order: where two bytes decode alike, the higher one stays.
      const ch = decodeCodePage(Uint8Array.of(b), name);
      if (ch.length === 1) table[ch.charCodeAt(0)] = b;
    }
    encoderMaps.set(name, table);
  }
  return table;
}

function unrepresentable(ch, encoding) {
  return new Error(`Character “${ch}” cannot be saved in ${encoding}. `
    + 'Change the text or choose a compatible encoding under Project & guide.');
}

function encodeCodePage(text, encoding) {
  const table = encoderMap(encoding);
  const out = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i += 1) {
    const b = table[text.charCodeAt(i)];
    if (b < 0) throw unrepresentable(String.fromCodePoint(text.codePointAt(i)), encoding);
    out[i] = b;
  }
  return out;
}

function encodeUtf16(text, littleEndian) {
  const out = new Uint8Array(text.length * 2);
  const [lo, hi] = littleEndian ? [0, 1] : [1, 0];
  for (let i = 0; i < text.length; i += 1) {
    const unit = text.charCodeAt(i);
    out[2 * i + lo] = unit & 0xff;
    out[2 * i + hi] = unit >> 8;
  }
  return out;
}

const BOMS = { [UTF_8]: [0xef, 0xbb, 0xbf], [UTF_16LE]: [0xff, 0xfe], [UTF_16BE]: [0xfe, 0xff] };

/** The byte-order mark of an encoding as bytes; empty for a single-byte code page. */
export const byteOrderMark = (encoding) => Uint8Array.from(BOMS[encoding] ?? []);

/** The bytes of `text` in `encoding`, with that encoding's byte-order mark if `bom`. */
export function encodeText(text, encoding = UTF_8, bom = false) {
  let body;
  if (encoding === UTF_8) body = new TextEncoder().encode(text);
  else if (encoding === UTF_16LE || encoding === UTF_16BE) body = encodeUtf16(text, encoding === UTF_16LE);
  else body = encodeCodePage(text, encoding);
  const mark = bom ? BOMS[encoding] : undefined;
  if (!mark) return body;
  const out = new Uint8Array(mark.length + body.length);
  out.set(mark, 0);
  out.set(body, mark.length);
  return out;
}

// String.fromCharCode takes its bytes as call arguments; pieces of this size
// stay well within every platform's argument limit.
const B64_PIECE = 32768;

/** Standard base64 (with "+", "/" and padding, no line breaks) of a byte array. */
export function toB64(input) {
  const bytes = toBytes(input);
  const pieces = [];
  for (let at = 0; at < bytes.length; at += B64_PIECE) {
    pieces.push(String.fromCharCode.apply(null, bytes.subarray(at, at + B64_PIECE)));
  }
  return btoa(pieces.join(''));
}

/** The bytes of a standard base64 text. */
export function fromB64(text) {
  const binary = atob(text);
  const out = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) out[i] = binary.charCodeAt(i);
  return out;
}
