// Shapes for the pictograms, in design units: a pictogram is drawn in a box 100
// units high and 100 × aspect wide, y pointing down. A shape is a list of
// polygons; polygons of one shape are united (non-zero rule), a reversed one cuts a hole.

const area = (poly) => poly.reduce((s, [x, y], i) => {
  const [nx, ny] = poly[(i + 1) % poly.length];
  return s + x * ny - nx * y;
}, 0);

/** Same orientation for every outer polygon, so that overlapping parts unite. */
export const outer = (poly) => (area(poly) < 0 ? [...poly].reverse() : poly);
export const hole = (poly) => (area(poly) > 0 ? [...poly].reverse() : poly);

export function arc(cx, cy, rx, ry, from, to, steps = 24) {
  const pts = [];
  for (let i = 0; i <= steps; i++) {
    const a = ((from + ((to - from) * i) / steps) * Math.PI) / 180;
    pts.push([cx + rx * Math.cos(a), cy + ry * Math.sin(a)]);
  }
  return pts;
}

export const poly = (...pts) => [outer(pts)];
export const ellipse = (cx, cy, rx, ry, steps = 40) => [outer(arc(cx, cy, rx, ry, 0, 360, steps).slice(0, -1))];
export const circle = (cx, cy, r, steps) => ellipse(cx, cy, r, r, steps);
export const rect = (x, y, w, h) => poly([x, y], [x + w, y], [x + w, y + h], [x, y + h]);

export function roundRect(x, y, w, h, r) {
  r = Math.min(r, w / 2, h / 2);
  return [outer([
    ...arc(x + w - r, y + r, r, r, -90, 0, 6), ...arc(x + w - r, y + h - r, r, r, 0, 90, 6),
    ...arc(x + r, y + h - r, r, r, 90, 180, 6), ...arc(x + r, y + r, r, r, 180, 270, 6),
  ])];
}

/** An annulus: the outer ellipse with the inner one cut out. */
export const ring = (cx, cy, rx, ry, t) => [...ellipse(cx, cy, rx, ry), hole(ellipse(cx, cy, rx - t, ry - t)[0])];

export function star(cx, cy, r1, r2, points, rotation = -90) {
  const pts = [];
  for (let i = 0; i < points * 2; i++) {
    const a = ((rotation + (180 * i) / points) * Math.PI) / 180;
    const r = i % 2 ? r2 : r1;
    pts.push([cx + r * Math.cos(a), cy + r * Math.sin(a)]);
  }
  return [outer(pts)];
}

/** A polyline drawn with the given width, with round joins and ends. */
export function line(points, width) {
  const h = width / 2;
  const out = [];
  for (let i = 0; i < points.length - 1; i++) {
    const [x0, y0] = points[i];
    const [x1, y1] = points[i + 1];
    const len = Math.hypot(x1 - x0, y1 - y0) || 1;
    const nx = (-(y1 - y0) / len) * h;
    const ny = ((x1 - x0) / len) * h;
    out.push(outer([[x0 + nx, y0 + ny], [x1 + nx, y1 + ny], [x1 - nx, y1 - ny], [x0 - nx, y0 - ny]]));
  }
  for (const [x, y] of points) out.push(...circle(x, y, h, 12));
  return out;
}

/** The boundary of every polygon of a shape as a line: an outline of even thickness. */
export const boundary = (shape, width) => shape.flatMap((p) => line([...p, p[0]], width));

/** A shape mirrored at the vertical line x = axis (outer polygons only: holes would turn outer). */
export const mirror = (shape, axis) => shape.map((p) => outer(p.map(([x, y]) => [2 * axis - x, y])));

/** A shape rotated by `deg` degrees about (cx, cy). */
export function rotate(shape, deg, cx, cy) {
  const a = (deg * Math.PI) / 180;
  const [c, s] = [Math.cos(a), Math.sin(a)];
  return shape.map((p) => p.map(([x, y]) => [cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c]));
}

/** A quadratic Bézier curve from p0 to p1 pulled towards c, as points. */
export function curve([x0, y0], [cx, cy], [x1, y1], steps = 16) {
  const pts = [];
  for (let i = 0; i <= steps; i++) {
    const t = i / steps;
    const u = 1 - t;
    pts.push([u * u * x0 + 2 * u * t * cx + t * t * x1, u * u * y0 + 2 * u * t * cy + t * t * y1]);
  }
  return pts;
}

/** A shape scaled by f about (cx, cy). */
export const scale = (shape, f, cx, cy) => shape.map((p) => p.map(([x, y]) => [cx + (x - cx) * f, cy + (y - cy) * f]));

/** A regular polygon with `n` corners, the first at the top. */
export const regular = (cx, cy, r, n, rotation = -90) => [outer(arc(cx, cy, r, r, rotation, rotation + 360, n).slice(0, -1))];
