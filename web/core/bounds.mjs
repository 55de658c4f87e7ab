// The size bounds a shop passes through, as one chain: the files of an import,
// the project as the workspace stores it (the host's own bound, the same
// figure), the project file a user saves and opens again, and the game files
// of an export. A project is tested against them before it is accepted
// (import, open, new), so nothing accepted fails later for its size.

export const MiB = 1024 * 1024;

// The game files of one import, together.
export const SHOP_FILES_LIMIT = 48 * MiB;
// A project as the workspace stores it: its JSON text as the page sends it,
// in UTF-8. The host refuses anything larger (host/bounds.h, kProjectMax).
// A shop at every row limit with long names, descriptions and the texts of a
// full import takes about 200 MiB.
export const WORKSPACE_LIMIT = 256 * MiB;
// A .mvkramo project file, written with two-space indentation, which adds up
// to about 150 MiB to a shop at the row limits. Below the longest text a
// browser holds (2^29 - 24 characters), so the file can be read whole.
export const PROJECT_FILE_LIMIT = 500 * MiB;
// The five game files of one export, together: room for the largest import
// written back in UTF-16, which doubles it (host/bounds.h, kGameFilesMax).
export const GAME_FILES_LIMIT = 128 * MiB;

/** Megabytes (MiB) for a message: the limit as a whole number, a size rounded up to a tenth. */
export const megabytes = (bytes) => {
  const tenths = Math.ceil((bytes * 10) / MiB);
  return tenths % 10 === 0 ? String(tenths / 10) : (tenths / 10).toFixed(1);
};

// Strings that JSON writes as they are, one byte per character in UTF-8.
const PLAIN = /^[\x20\x21\x23-\x5b\x5d-\x7e]*$/;

/** UTF-8 bytes of JSON.stringify(s). */
function stringBytes(s) {
  if (PLAIN.test(s)) return s.length + 2;
  let n = 2;
  for (let i = 0; i < s.length; i += 1) {
    const c = s.charCodeAt(i);
    if (c < 0x80) {
      const short = c === 0x22 || c === 0x5c || c === 8 || c === 9 || c === 10 || c === 12 || c === 13;
      n += short ? 2 : c < 0x20 ? 6 : 1;
    } else if (c < 0x800) {
      n += 2;
    } else if (c >= 0xd800 && c <= 0xdbff && (s.charCodeAt(i + 1) & 0xfc00) === 0xdc00) {
      n += 4;
      i += 1;
    } else {
      n += c >= 0xd800 && c <= 0xdfff ? 6 : 3; // a lone surrogate is written as \uXXXX
    }
  }
  return n;
}

/**
 * The UTF-8 sizes in bytes of JSON.stringify(value) (`compact`) and of
 * JSON.stringify(value, null, 2) (`indented`), worked out without building
 * either text: for a large shop that text would be hundreds of megabytes.
 * Hand-written because nothing measures JSON text without writing it.
 */
export function jsonSizes(value) {
  let compact = 0;
  let blanks = 0;
  // Adds the value's size; false for what JSON leaves out (undefined, functions).
  const walk = (v, depth) => {
    if (v !== null && typeof v === 'object' && typeof v.toJSON === 'function') v = v.toJSON();
    switch (typeof v) {
      case 'string': compact += stringBytes(v); return true;
      case 'number': compact += Number.isFinite(v) ? String(v).length : 4; return true;
      case 'boolean': compact += v ? 4 : 5; return true;
      case 'object': break;
      default: return false;
    }
    if (v === null) {
      compact += 4;
      return true;
    }
    let entries = 0;
    if (Array.isArray(v)) {
      for (let i = 0; i < v.length; i += 1) if (!walk(v[i], depth + 1)) compact += 4; // null
      entries = v.length;
    } else {
      for (const key of Object.keys(v)) {
        const before = compact;
        if (!walk(v[key], depth + 1)) {
          compact = before;
          continue;
        }
        compact += stringBytes(key) + 1; // the key and ":"
        blanks += 1; // the blank after ":"
        entries += 1;
      }
    }
    compact += entries > 0 ? entries + 1 : 2; // brackets and commas
    // Each entry on a line of its own, indented one level deeper than the brackets.
    if (entries > 0) blanks += entries * (1 + 2 * (depth + 1)) + 1 + 2 * depth;
    return true;
  };
  walk(value, 0);
  return { compact, indented: compact + blanks };
}

/**
 * What a project needs: `workspace`, the bytes the workspace stores, and
 * `file`, the bytes of its .mvkramo project file.
 */
export function projectSizes(p) {
  // The project file carries the time of writing (as projectJSON writes it);
  // the workspace holds the project's own. One walk serves both.
  const stamp = '2000-01-01T00:00:00.000Z';
  const written = jsonSizes({ ...p, updatedAt: stamp });
  const own = p.updatedAt;
  const workspace = typeof own === 'string'
    ? written.compact - stringBytes(stamp) + stringBytes(own)
    : jsonSizes(p).compact;
  return { workspace, file: written.indented };
}

/**
 * Returns `p` when it fits the workspace and its project file can be opened
 * again; otherwise throws naming the size it needs and the limit.
 */
export function assertStorable(p, { workspace: workspaceLimit = WORKSPACE_LIMIT, file: fileLimit = PROJECT_FILE_LIMIT } = {}) {
  const { workspace, file } = projectSizes(p);
  if (workspace > workspaceLimit) {
    throw new Error(`This shop would need ${megabytes(workspace)} MB in the workspace; `
      + `the limit is ${megabytes(workspaceLimit)} MB.`);
  }
  if (file > fileLimit) {
    throw new Error(`This shop's project file would need ${megabytes(file)} MB; the limit is ${megabytes(fileLimit)} MB.`);
  }
  return p;
}

/** Throws unless the game files of an export (file name -> bytes) fit together. */
export function assertExportable(files) {
  const total = Object.values(files).reduce((sum, bytes) => sum + bytes.length, 0);
  if (total > GAME_FILES_LIMIT) {
    throw new Error(`The export files would need ${megabytes(total)} MB; the limit is ${megabytes(GAME_FILES_LIMIT)} MB.`);
  }
  return files;
}
