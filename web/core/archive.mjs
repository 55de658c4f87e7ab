// Taking the shop files out of a zip archive under a hard cap. An archive is
// untrusted input: the sizes its directory declares are read (as unsigned
// numbers) only to refuse early, never trusted; every entry is inflated in
// small steps while its bytes are counted, and the whole archive is refused
// as soon as the count passes the limit, so no archive makes the page hold
// more than the limit. Only the entries whose names are wanted are inflated;
// nested archives are never opened.
//
// The zip directory is read here by hand: JSZip builds an object for every
// entry (200,000 entries take seconds), reads sizes as signed numbers and
// inflates an entry whole before anything can be counted, and fflate's zip
// readers either inflate whole entries or keep every entry's bytes. fflate's
// streaming DEFLATE inflater does the inflating.
import { Inflate } from '../vendor/fflate.mjs';

// Compressed bytes handed to the inflater at once: DEFLATE expands at most
// about 1,032 times, so one step never yields more than about 4 MiB.
const STEP = 4096;
// Inflated bytes between two pauses that let the page paint and take input.
const PAUSE_EVERY = 8 * 1024 * 1024;

const SIG_END = 0x06054b50;
const SIG_CENTRAL = 0x02014b50;
const SIG_LOCAL = 0x04034b50;

const MiB = 1024 * 1024;
const mb = (bytes) => String(Math.round(bytes / MiB));

// CRC-32 (the zip checksum), table-driven; no library the page has exports one.
const CRC_TABLE = new Int32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c;
});
function crc32(bytes) {
  let c = -1;
  for (let i = 0; i < bytes.length; i += 1) c = CRC_TABLE[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}

const utf8 = new TextDecoder('utf-8');
const latin1 = new TextDecoder('latin1');

/** True for a name that would lead out of the archive's folder: "..", a root or a drive. */
const leavesFolder = (name) => /^[\\/]|^[a-z]:/i.test(name) || name.split(/[\\/]/).includes('..');

/** The entries of the archive's central directory, sizes and offsets as unsigned numbers. */
function directory(bytes, label) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const damaged = () => new Error(`${label} is not a zip archive or is damaged. Select the five TXT files directly.`);
  // The end record: 22 bytes and a comment of up to 65,535 bytes at the very end.
  let end = -1;
  for (let i = bytes.length - 22; i >= 0 && i >= bytes.length - 22 - 65535; i -= 1) {
    if (view.getUint32(i, true) === SIG_END) {
      end = i;
      break;
    }
  }
  if (end < 0) throw damaged();
  const count = view.getUint16(end + 10, true);
  const size = view.getUint32(end + 12, true);
  const start = view.getUint32(end + 16, true);
  if (count === 0xffff || size === 0xffffffff || start === 0xffffffff) {
    throw new Error(`${label} uses the ZIP64 format, which this editor does not read. Select the five TXT files directly.`);
  }
  if (start + size > end) throw damaged();
  const entries = [];
  for (let at = start; at < start + size;) {
    if (at + 46 > end || view.getUint32(at, true) !== SIG_CENTRAL) throw damaged();
    const flags = view.getUint16(at + 8, true);
    const nameLength = view.getUint16(at + 28, true);
    const next = at + 46 + nameLength + view.getUint16(at + 30, true) + view.getUint16(at + 32, true);
    if (next > end) throw damaged();
    const raw = bytes.subarray(at + 46, at + 46 + nameLength);
    entries.push({
      name: (flags & 0x800 ? utf8 : latin1).decode(raw),
      flags,
      method: view.getUint16(at + 10, true),
      crc: view.getUint32(at + 16, true),
      packed: view.getUint32(at + 20, true),
      size: view.getUint32(at + 24, true),
      offset: view.getUint32(at + 42, true),
    });
    at = next;
  }
  if (entries.length !== count) throw damaged();
  return { entries, dataEnd: start, damaged };
}

/**
 * The wanted entries of a zip archive (`bytes`), inflated, in directory order:
 * [entry name, bytes] for each entry whose name `want(name)` accepts (anything
 * but undefined). `label` names the archive in messages; `limit` bounds the
 * inflated bytes of all wanted entries together; `maxEntries` the number of
 * wanted entries. `pause()` is awaited now and then so that the page stays
 * responsive. Refuses, with a message meant for the user, a damaged archive,
 * names that leave the archive's folder, more wanted entries than allowed,
 * encryption, compression other than DEFLATE, and anything past the limit.
 */
export async function readArchive(bytes, { label, want, limit, maxEntries, pause = async () => {} }) {
  const { entries, dataEnd, damaged } = directory(bytes, label);
  const unsafe = entries.find((entry) => leavesFolder(entry.name));
  if (unsafe) {
    throw new Error(`${label} holds an entry named "${unsafe.name}", which leads out of its folder. `
      + 'Select the five TXT files directly.');
  }
  const wanted = entries.filter((entry) => !entry.name.endsWith('/') && want(entry.name) !== undefined);
  if (wanted.length > maxEntries) {
    throw new Error('The archive contains multiple sets of the five files. Select the required set directly.');
  }
  const pastLimit = (name) => new Error(`Unpacking ${name} from ${label} went past the limit of ${mb(limit)} MB `
    + 'for the five files together. Select the five TXT files directly.');
  if (wanted.reduce((sum, entry) => sum + entry.size, 0) > limit) {
    throw new Error('The archive contains too much decompressed data.');
  }

  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const out = [];
  let total = 0;
  let sincePause = 0;
  for (const entry of wanted) {
    const { name } = entry;
    if (entry.flags & 1) throw new Error(`${name} in ${label} is encrypted. Select the five TXT files directly.`);
    if (entry.method !== 0 && entry.method !== 8) {
      throw new Error(`${name} in ${label} uses a compression this editor cannot read. Select the five TXT files directly.`);
    }
    const at = entry.offset;
    if (at + 30 > dataEnd || view.getUint32(at, true) !== SIG_LOCAL) throw damaged();
    const from = at + 30 + view.getUint16(at + 26, true) + view.getUint16(at + 28, true);
    const to = from + entry.packed;
    if (to > dataEnd) throw damaged();

    const parts = [];
    let length = 0;
    const take = (chunk) => {
      length += chunk.length;
      total += chunk.length;
      sincePause += chunk.length;
      if (total > limit) throw pastLimit(name);
      parts.push(chunk);
    };
    if (entry.method === 0) {
      take(bytes.subarray(from, to));
    } else {
      const inflater = new Inflate((chunk) => take(chunk));
      try {
        for (let i = from; i < to; i += STEP) {
          inflater.push(bytes.subarray(i, Math.min(i + STEP, to)), i + STEP >= to);
          if (sincePause >= PAUSE_EVERY) {
            sincePause = 0;
            await pause();
          }
        }
        if (from === to) inflater.push(new Uint8Array(0), true);
      } catch (error) {
        if (total > limit) throw error;
        throw new Error(`${name} in ${label} is damaged (${error.message}). Select the five TXT files directly.`);
      }
    }
    const data = new Uint8Array(length);
    let offset = 0;
    for (const part of parts) {
      data.set(part, offset);
      offset += part.length;
    }
    if (length !== entry.size || crc32(data) !== entry.crc) {
      throw new Error(`${name} in ${label} is damaged (its size or checksum differs from the archive's directory). `
        + 'Select the five TXT files directly.');
    }
    out.push([name, data]);
    await pause();
  }
  return out;
}
