// A small lossless WebP (VP8L) encoder for the item icons. Hand-written because
// starting cwebp once per icon costs more than the whole drawing (thousands of
// processes), and no npm package encodes WebP without native code or WebAssembly.
// It uses only a part of the format: no transforms, no colour cache, one prefix
// code group; pixels are literals or copies of the run to the left or from the row above.

const MAX_LENGTH = 4096; // longest backward reference of the format
const MIN_COPY = 3;
const CODE_LENGTH_ORDER = [17, 18, 0, 1, 2, 3, 4, 5, 16, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15];
const DIST_ABOVE = 1; // distance codes of the format's neighbourhood table
const DIST_LEFT = 2;

class BitWriter {
  constructor() {
    this.bytes = new Uint8Array(4096);
    this.size = 0;
    this.acc = 0;
    this.n = 0;
  }

  // Bits go in least significant first; at most 24 at a time.
  put(value, bits) {
    this.acc |= value << this.n;
    this.n += bits;
    while (this.n >= 8) {
      if (this.size === this.bytes.length) {
        const grown = new Uint8Array(this.bytes.length * 2);
        grown.set(this.bytes);
        this.bytes = grown;
      }
      this.bytes[this.size++] = this.acc & 0xff;
      this.acc >>>= 8;
      this.n -= 8;
    }
  }

  finish() {
    if (this.n > 0) this.put(0, 8 - this.n);
    return this.bytes.subarray(0, this.size);
  }
}

/** The prefix of a length or distance value ≥ 1: { prefix, extraBits, extra }. */
export function prefixOf(value) {
  const v = value - 1;
  if (v < 4) return { prefix: v, extraBits: 0, extra: 0 };
  const h = 31 - Math.clz32(v);
  const second = (v >> (h - 1)) & 1;
  return { prefix: 2 * h + second, extraBits: h - 1, extra: v & ((1 << (h - 1)) - 1) };
}

/**
 * Code lengths of a Huffman code for the counts, none longer than `limit`.
 * Ties are broken by symbol number, so equal inputs always give equal codes.
 */
export function codeLengths(counts, limit) {
  let freq = Array.from(counts);
  for (;;) {
    const lengths = huffmanLengths(freq);
    if (Math.max(...lengths) <= limit) return lengths;
    freq = freq.map((f) => (f ? (f + 1) >> 1 : 0)); // flatten and try again
  }
}

// Huffman code lengths by the two-queue method: leaves sorted once, inner nodes
// queued in the order they are made (their weights never decrease).
function huffmanLengths(freq) {
  const lengths = new Array(freq.length).fill(0);
  const leaves = freq.map((f, s) => [f, s]).filter(([f]) => f > 0).sort((x, y) => x[0] - y[0] || x[1] - y[1]);
  if (leaves.length === 1) lengths[leaves[0][1]] = 1;
  if (leaves.length < 2) return lengths;
  const count = leaves.length;
  const weight = leaves.map(([f]) => f);
  const parent = [];
  let leaf = 0;
  let inner = count;
  const take = () => (leaf < count && (inner >= weight.length || weight[leaf] <= weight[inner]) ? leaf++ : inner++);
  while (weight.length < 2 * count - 1) {
    const a = take();
    const b = take();
    parent[a] = weight.length;
    parent[b] = weight.length;
    weight.push(weight[a] + weight[b]);
  }
  const depth = new Array(weight.length).fill(0);
  for (let i = weight.length - 2; i >= 0; i--) depth[i] = depth[parent[i]] + 1;
  leaves.forEach(([, s], i) => { lengths[s] = depth[i]; });
  return lengths;
}

/**
 * How each symbol is written: canonical codes, bit-reversed for a least-significant-
 * first writer. A code with a single symbol is read without any bits, so it gets none.
 */
function symbolWriter(lengths) {
  const bits = lengths.filter((l) => l).length === 1 ? lengths.map(() => 0) : lengths;
  const maxLen = Math.max(0, ...bits);
  const count = new Array(maxLen + 1).fill(0);
  for (const l of bits) if (l) count[l]++;
  const next = new Array(maxLen + 1).fill(0);
  for (let l = 1, code = 0; l <= maxLen; l++) {
    code = (code + count[l - 1]) << 1;
    next[l] = code;
  }
  const codes = bits.map((l) => {
    if (!l) return 0;
    const code = next[l]++;
    let rev = 0;
    for (let i = 0; i < l; i++) rev |= ((code >> i) & 1) << (l - 1 - i);
    return rev;
  });
  return { lengths: bits, codes };
}

/** Writes one prefix code for the symbol counts; returns { lengths, codes } for the pixel data. */
function writePrefixCode(w, counts) {
  const used = [];
  counts.forEach((c, s) => c && used.push(s));
  if (used.length === 0) used.push(0);
  if (used.length <= 2 && used.every((s) => s < 256)) {
    // Simple code: one symbol costs no bits; two get one bit each.
    w.put(1, 1);
    w.put(used.length - 1, 1);
    const wide = used[0] > 1 ? 1 : 0;
    w.put(wide, 1);
    w.put(used[0], wide ? 8 : 1);
    if (used.length === 2) w.put(used[1], 8);
    const lengths = new Array(counts.length).fill(0);
    if (used.length === 2) used.forEach((s) => { lengths[s] = 1; });
    return symbolWriter(lengths);
  }
  const lengths = codeLengths(counts, 15);
  // The lengths themselves, with runs of zeros as symbols 17 (3-10) and 18 (11-138).
  const tokens = [];
  for (let i = 0; i < lengths.length;) {
    let run = 0;
    while (i + run < lengths.length && lengths[i + run] === 0 && run < 138) run++;
    if (run >= 11) tokens.push([18, run - 11, 7]);
    else if (run >= 3) tokens.push([17, run - 3, 3]);
    else {
      tokens.push([lengths[i], 0, 0]);
      run = 1;
    }
    i += run;
  }
  const lengthCounts = new Array(19).fill(0);
  for (const [s] of tokens) lengthCounts[s]++;
  const lengthLengths = codeLengths(lengthCounts, 7);
  const lengthCode = symbolWriter(lengthLengths);
  let numCodes = 19;
  while (numCodes > 4 && lengthLengths[CODE_LENGTH_ORDER[numCodes - 1]] === 0) numCodes--;
  w.put(0, 1);
  w.put(numCodes - 4, 4);
  for (let i = 0; i < numCodes; i++) w.put(lengthLengths[CODE_LENGTH_ORDER[i]], 3);
  w.put(0, 1); // every symbol's length is written
  for (const [s, extra, bits] of tokens) {
    w.put(lengthCode.codes[s], lengthCode.lengths[s]);
    if (bits) w.put(extra, bits);
  }
  return symbolWriter(lengths);
}

/**
 * Greedy choice per position: a literal, or a copy from the left (a run) or from
 * the row above. Token t: length[t] 0 is a literal of pixel value[t], otherwise a
 * copy of length[t] pixels at distance code value[t].
 */
function tokenize(argb, width) {
  const n = argb.length;
  const length = new Uint16Array(n);
  const value = new Uint32Array(n);
  let t = 0;
  for (let i = 0; i < n; t++) {
    let left = 0;
    if (i > 0) while (left < MAX_LENGTH && i + left < n && argb[i + left] === argb[i + left - 1]) left++;
    let above = 0;
    if (i >= width) while (above < MAX_LENGTH && i + above < n && argb[i + above] === argb[i + above - width]) above++;
    const best = Math.max(left, above);
    if (best >= MIN_COPY) {
      length[t] = best;
      value[t] = above >= left ? DIST_ABOVE : DIST_LEFT;
      i += best;
    } else {
      value[t] = argb[i];
      i++;
    }
  }
  return { count: t, length, value };
}

/** The bytes of a lossless WebP file for RGBA pixels (straight alpha, row by row). */
export function encodeWebpLossless(width, height, rgba) {
  if (width < 1 || height < 1 || width > 16384 || height > 16384) throw new Error(`Cannot encode a ${width}×${height} image.`);
  const argb = new Uint32Array(width * height);
  let hasAlpha = false;
  for (let p = 0, o = 0; p < argb.length; p++, o += 4) {
    if (rgba[o + 3] !== 255) hasAlpha = true;
    argb[p] = ((rgba[o + 3] << 24) | (rgba[o] << 16) | (rgba[o + 1] << 8) | rgba[o + 2]) >>> 0;
  }
  const { count, length, value } = tokenize(argb, width);
  const green = new Array(256 + 24).fill(0);
  const red = new Array(256).fill(0);
  const blue = new Array(256).fill(0);
  const alpha = new Array(256).fill(0);
  const dist = new Array(40).fill(0);
  for (let t = 0; t < count; t++) {
    const v = value[t];
    if (length[t]) {
      green[256 + prefixOf(length[t]).prefix]++;
      dist[prefixOf(v).prefix]++;
    } else {
      green[(v >>> 8) & 0xff]++;
      red[(v >>> 16) & 0xff]++;
      blue[v & 0xff]++;
      alpha[v >>> 24]++;
    }
  }

  const w = new BitWriter();
  w.put(0x2f, 8);
  w.put(width - 1, 14);
  w.put(height - 1, 14);
  w.put(hasAlpha ? 1 : 0, 1);
  w.put(0, 3); // version
  w.put(0, 1); // no transform
  w.put(0, 1); // no colour cache
  w.put(0, 1); // one prefix code group for the whole image
  const [G, R, B, A, D] = [green, red, blue, alpha, dist].map((counts) => writePrefixCode(w, counts));
  const sym = (code, s) => w.put(code.codes[s], code.lengths[s]);
  const prefixed = (code, offset, v) => {
    const p = prefixOf(v);
    sym(code, offset + p.prefix);
    if (p.extraBits) w.put(p.extra, p.extraBits);
  };
  for (let t = 0; t < count; t++) {
    const v = value[t];
    if (length[t]) {
      prefixed(G, 256, length[t]);
      prefixed(D, 0, v);
    } else {
      sym(G, (v >>> 8) & 0xff);
      sym(R, (v >>> 16) & 0xff);
      sym(B, v & 0xff);
      sym(A, v >>> 24);
    }
  }
  return riff(w.finish());
}

function riff(vp8l) {
  const pad = vp8l.length & 1;
  const out = Buffer.alloc(20 + vp8l.length + pad);
  out.write('RIFF', 0, 'ascii');
  out.writeUInt32LE(12 + vp8l.length + pad, 4);
  out.write('WEBPVP8L', 8, 'ascii');
  out.writeUInt32LE(vp8l.length, 16);
  out.set(vp8l, 20);
  return out;
}
