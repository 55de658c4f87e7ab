// A small anti-aliased polygon rasteriser for the item pictograms. Hand-written
// because the icons must come out byte-identical on every build machine and the
// project has no drawing library: polygons are filled with the non-zero winding
// rule, four sub-scanlines per pixel row and exact horizontal coverage.
//
// Colours stay linear in the item's tint: every pixel holds premultiplied
// `fixed` RGB plus a premultiplied weight `k` of the tint colour, so one drawing
// of a pictogram serves every item of that kind and size, tinted afterwards.

const SUB = 4; // sub-scanlines per pixel row

export class Canvas {
  constructor(width, height) {
    this.width = width;
    this.height = height;
    const n = width * height;
    this.alpha = new Float32Array(n);
    this.fixed = new Float32Array(n * 3);
    this.k = new Float32Array(n);
  }

  /**
   * Fills polygons (lists of [x, y] points in pixels) with a paint
   * { rgb: [r, g, b] in 0..1, k: tint weight, opacity }: colour = rgb + k × tint.
   */
  fill(polygons, { rgb = [0, 0, 0], k = 0, opacity = 1 }) {
    const edges = buildEdges(polygons);
    if (edges.length === 0) return;
    let minY = Infinity;
    let maxY = -Infinity;
    for (const e of edges) {
      minY = Math.min(minY, e.y0);
      maxY = Math.max(maxY, e.y1);
    }
    const W = this.width;
    const cov = new Float32Array(W + 2);
    const diff = new Float32Array(W + 2);
    const crossings = [];
    const rowFrom = Math.max(0, Math.floor(minY));
    const rowTo = Math.min(this.height - 1, Math.ceil(maxY));
    for (let row = rowFrom; row <= rowTo; row++) {
      cov.fill(0);
      diff.fill(0);
      let touched = false;
      for (let s = 0; s < SUB; s++) {
        const y = row + (s + 0.5) / SUB;
        crossings.length = 0;
        for (const e of edges) {
          if (y >= e.y0 && y < e.y1) crossings.push({ x: e.x0 + (y - e.y0) * e.slope, w: e.dir });
        }
        if (crossings.length < 2) continue;
        crossings.sort((a, b) => a.x - b.x);
        let winding = 0;
        for (let i = 0; i < crossings.length - 1; i++) {
          winding += crossings[i].w;
          if (winding === 0) continue;
          const xa = Math.max(0, crossings[i].x);
          const xb = Math.min(W, crossings[i + 1].x);
          if (xb <= xa) continue;
          touched = true;
          addSpan(cov, diff, xa, xb, 1 / SUB);
        }
      }
      if (!touched) continue;
      let run = 0;
      for (let x = 0; x < W; x++) {
        run += diff[x];
        const c = Math.min(1, cov[x] + run) * opacity;
        if (c <= 0) continue;
        const p = row * W + x;
        const keep = 1 - c;
        this.alpha[p] = c + this.alpha[p] * keep;
        this.k[p] = k * c + this.k[p] * keep;
        for (let ch = 0; ch < 3; ch++) this.fixed[p * 3 + ch] = rgb[ch] * c + this.fixed[p * 3 + ch] * keep;
      }
    }
  }

  /** RGBA bytes (straight alpha) of the drawing in the given tint colour. */
  rgba(tint) {
    const n = this.width * this.height;
    const out = new Uint8Array(n * 4);
    for (let p = 0; p < n; p++) {
      const a = this.alpha[p];
      if (a <= 0.5 / 255) continue;
      for (let ch = 0; ch < 3; ch++) {
        const v = (this.fixed[p * 3 + ch] + this.k[p] * tint[ch]) / a;
        out[p * 4 + ch] = Math.round(255 * Math.min(1, Math.max(0, v)));
      }
      out[p * 4 + 3] = Math.round(255 * Math.min(1, a));
    }
    return out;
  }
}

function buildEdges(polygons) {
  const edges = [];
  for (const poly of polygons) {
    for (let i = 0; i < poly.length; i++) {
      const [xa, ya] = poly[i];
      const [xb, yb] = poly[(i + 1) % poly.length];
      if (ya === yb) continue;
      const down = yb > ya;
      const [x0, y0, x1, y1] = down ? [xa, ya, xb, yb] : [xb, yb, xa, ya];
      edges.push({ x0, y0, y1, slope: (x1 - x0) / (y1 - y0), dir: down ? 1 : -1 });
    }
  }
  return edges;
}

// Adds coverage `weight` for x in [xa, xb): partial end pixels directly, the
// whole pixels between them through a running difference.
function addSpan(cov, diff, xa, xb, weight) {
  const ia = Math.floor(xa);
  const ib = Math.floor(xb);
  if (ia === ib) {
    cov[ia] += (xb - xa) * weight;
    return;
  }
  cov[ia] += (ia + 1 - xa) * weight;
  diff[ia + 1] += weight;
  diff[ib] -= weight;
  cov[ib] += (xb - ib) * weight;
}
