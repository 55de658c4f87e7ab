// One pictogram per kind of item, drawn with our own shapes. Each design lives in
// a box 100 units high and 100 × aspect wide (y down); `body` draws a part with a
// dark outline, `fill` without. Paints mix fixed colours with the item's tint.
import {
  poly, ellipse, circle, rect, roundRect, ring, star, line, arc, curve, mirror, rotate, scale, regular, outer,
} from './shapes.mjs';

const paint = (rgb, k, opacity = 1) => ({ rgb, k, opacity });
const TINT = paint([0, 0, 0], 1);
const DARK = paint([0, 0, 0], 0.62);
const LIGHT = paint([0.38, 0.38, 0.38], 0.62);
const METAL = paint([0.6, 0.62, 0.66], 0.25);
const SHINE = paint([0.88, 0.9, 0.92], 0.08);
const WOOD = paint([0.5, 0.32, 0.17], 0.06);
const GOLD = paint([0.93, 0.74, 0.26], 0);
const PAPER = paint([0.95, 0.9, 0.76], 0);
const PAPER_DARK = paint([0.8, 0.7, 0.52], 0);
const GLASS = paint([0.86, 0.92, 0.96], 0.1, 0.9);
const SPARK = paint([1, 1, 1], 0, 0.75);
const INK = paint([0.12, 0.12, 0.15], 0.1, 0.45);
const LEAF = paint([0.3, 0.62, 0.25], 0);
export const OUTLINE = paint([0.1, 0.1, 0.13], 0.1);

const gem = (p, cx, cy, r) => {
  p.body(circle(cx, cy, r), LIGHT);
  p.fill(circle(cx - r * 0.35, cy - r * 0.35, r * 0.3), SPARK);
};

export const PICTOGRAMS = {
  sword: { aspect: 0.3, draw(p) {
    p.body(poly([15, 2], [20, 11], [20, 70], [10, 70], [10, 11]), METAL);
    p.fill(poly([15, 5], [18.5, 12], [18.5, 68], [15, 68]), SHINE);
    p.body(roundRect(2, 68, 26, 6, 3), TINT);
    p.body(rect(12.5, 74, 5, 15), DARK);
    gem(p, 15, 93, 5);
  } },
  claw: { aspect: 0.6, draw(p) {
    for (const x of [18, 30, 42]) p.body(poly([x - 4, 62], [x + 2, 30], [x + 12, 6], [x + 8, 32], [x + 4, 62]), METAL);
    p.body(roundRect(12, 60, 36, 10, 4), TINT);
    p.body(roundRect(21, 70, 18, 26, 4), DARK);
  } },
  axe: { aspect: 0.55, draw(p) {
    p.body(roundRect(30, 6, 7, 90, 3), WOOD);
    p.body(poly([32, 14], [14, 6], [4, 18], [2, 34], [8, 48], [18, 44], [32, 34]), METAL);
    p.fill(poly([14, 10], [6, 20], [5, 33], [9, 43], [12, 30]), SHINE);
    p.body(poly([36, 16], [50, 20], [50, 30], [36, 32]), TINT);
    p.body(roundRect(28, 10, 11, 28, 3), TINT);
    gem(p, 33.5, 94, 4);
  } },
  mace: { aspect: 0.38, draw(p) {
    p.body(roundRect(16, 36, 6, 58, 3), WOOD);
    p.body(rect(15, 74, 8, 14), DARK);
    p.body(star(19, 20, 18, 12, 8), METAL);
    p.body(circle(19, 20, 10), TINT);
    p.fill(circle(15.5, 16.5, 3.5), SPARK);
    gem(p, 19, 94, 4);
  } },
  scepter: { aspect: 0.4, draw(p) {
    p.body(roundRect(17, 34, 6, 60, 3), GOLD);
    p.body(poly([4, 18], [12, 24], [14, 34]), TINT);
    p.body(poly([36, 18], [28, 24], [26, 34]), TINT);
    p.body(poly([9, 24], [31, 24], [27, 38], [13, 38]), GOLD);
    gem(p, 20, 15, 10);
    p.body(circle(20, 94, 4), GOLD);
  } },
  spear: { aspect: 0.22, draw(p) {
    p.body(roundRect(8.5, 28, 5, 70, 2.5), WOOD);
    p.body(poly([11, 1], [18, 18], [14, 30], [8, 30], [4, 18]), METAL);
    p.fill(poly([11, 4], [16, 18], [13, 28], [11, 28]), SHINE);
    p.body(roundRect(5, 28, 12, 6, 2), TINT);
    p.body(poly([8, 34], [14, 34], [17, 48], [5, 48]), TINT);
    p.body(circle(11, 96, 3), TINT);
  } },
  bow: { aspect: 0.45, draw(p) {
    p.fill(line([[43, 6], [43, 94]], 1.6), PAPER);
    p.body(line(arc(38, 50, 30, 46, 280, 80, 32), 6), TINT);
    p.body(roundRect(4.5, 40, 8, 20, 3), DARK);
    p.body(circle(43, 5, 3), GOLD);
    p.body(circle(43, 95, 3), GOLD);
  } },
  crossbow: { aspect: 0.5, draw(p) {
    p.body(roundRect(21, 10, 8, 86, 3), WOOD);
    p.fill(line([[4, 34], [25, 48], [46, 34]], 1.6), PAPER);
    p.body(line(arc(25, 40, 21, 16, 200, 340, 24), 6), TINT);
    p.body(line([[25, 10], [25, 44]], 3), METAL);
    p.body(poly([25, 2], [29.5, 11], [20.5, 11]), METAL);
    p.body(roundRect(22, 70, 6, 12, 2), TINT);
  } },
  arrows: { aspect: 0.5, draw(p) {
    for (const [x, top] of [[15, 4], [25, 10], [35, 6]]) {
      p.body(line([[x, top + 8], [x, 60]], 2.5), WOOD);
      p.body(poly([x, top], [x + 4.5, top + 9], [x - 4.5, top + 9]), METAL);
    }
    p.body(roundRect(7, 34, 36, 62, 9), TINT);
    p.body(rect(7, 44, 36, 6), DARK);
    p.body(rect(7, 80, 36, 6), DARK);
  } },
  staff: { aspect: 0.26, draw(p) {
    p.body(roundRect(10.5, 24, 5, 72, 2.5), WOOD);
    p.body(rect(9.5, 52, 7, 5), TINT);
    p.body(poly([4, 12], [8, 27], [18, 27], [22, 12], [17, 20], [13, 15], [9, 20]), GOLD);
    p.body(circle(13, 12, 8.5), TINT);
    p.fill(circle(10.5, 9.5, 2.8), SPARK);
    p.body(circle(13, 96, 3.5), GOLD);
  } },
  book: { aspect: 0.8, draw(p) {
    p.body(roundRect(12, 8, 62, 86, 4), PAPER);
    p.body(roundRect(6, 4, 62, 88, 5), TINT);
    p.body(roundRect(6, 4, 13, 88, 4), DARK);
    p.body(star(43, 44, 16, 6, 4), GOLD);
    for (const [x, y] of [[62, 10], [62, 86]]) p.body(circle(x, y, 3), GOLD);
  } },
  shield: { aspect: 0.85, draw(p) {
    const shape = [outer([[6, 8], [79, 8], [79, 40], ...curve([79, 40], [79, 80], [42.5, 96]), ...curve([42.5, 96], [6, 80], [6, 40])])];
    p.body(shape, METAL);
    p.fill(scale(shape, 0.8, 42.5, 46), TINT);
    p.fill(rect(38, 18, 9, 62), LIGHT);
    p.fill(rect(18, 34, 49, 9), LIGHT);
    p.body(circle(42.5, 38.5, 7), GOLD);
  } },
  helm: { aspect: 1, draw(p) {
    p.body(ellipse(50, 10, 8, 10), LIGHT);
    p.body(poly(...arc(50, 50, 38, 42, 180, 360, 28), [88, 78], [70, 92], [30, 92], [12, 78]), TINT);
    p.body(roundRect(10, 44, 80, 10, 4), GOLD);
    p.body(poly([22, 56], [78, 56], [72, 84], [50, 93], [28, 84]), METAL);
    p.fill(roundRect(27, 62, 46, 6, 3), OUTLINE);
    p.body(rect(47, 54, 6, 28), SHINE);
  } },
  armor: { aspect: 0.9, draw(p) {
    p.body(poly([18, 12], [32, 6], [45, 14], [58, 6], [72, 12], [86, 28], [76, 42], [70, 36], [70, 92], [20, 92], [20, 36], [14, 42], [4, 28]), TINT);
    p.fill(poly([26, 22], [45, 30], [64, 22], [64, 60], [45, 68], [26, 60]), LIGHT);
    p.fill(ellipse(45, 12, 9, 5), OUTLINE);
    p.body(rect(20, 72, 50, 8), DARK);
    p.body(roundRect(40, 70, 10, 12, 2), GOLD);
  } },
  pants: { aspect: 0.85, draw(p) {
    p.body(poly([12, 6], [73, 6], [80, 94], [52, 94], [42.5, 36], [33, 94], [5, 94]), TINT);
    p.body(rect(12, 6, 61, 10), DARK);
    p.body(roundRect(38, 5, 9, 12, 2), GOLD);
    p.body(ellipse(22, 62, 7, 9), METAL);
    p.body(ellipse(63, 62, 7, 9), METAL);
  } },
  gloves: { aspect: 0.9, draw(p) {
    for (const [x, y, w, h] of [[22, 10, 10, 36], [34, 4, 10, 42], [46, 6, 10, 40], [58, 12, 9, 34]]) p.body(roundRect(x, y, w, h, 5), TINT);
    p.body(rotate(roundRect(8, 34, 11, 32, 5.5), -35, 14, 60), TINT);
    p.body(roundRect(20, 34, 48, 44, 10), TINT);
    p.fill(roundRect(28, 42, 30, 24, 8), LIGHT);
    p.body(roundRect(18, 72, 52, 22, 4), DARK);
    p.body(rect(18, 72, 52, 5), METAL);
  } },
  boots: { aspect: 0.9, draw(p) {
    p.body([...roundRect(24, 8, 34, 60, 5), ...poly([24, 56], [58, 52], [64, 64], [84, 70], [88, 86], [24, 86])], TINT);
    p.fill(poly([30, 30], [52, 30], [52, 52], [30, 52]), LIGHT);
    p.body(roundRect(20, 84, 70, 10, 4), DARK);
    p.body(roundRect(20, 4, 42, 12, 4), LIGHT);
  } },
  wings: { aspect: 1.4, draw(p) {
    // One wing, drawn left of the middle and mirrored: an arm with feathers hanging from it.
    const parts = [];
    for (let i = 4; i >= 0; i--) {
      const t = i / 5;
      const [cx, cy] = [62 - 50 * t, 40 - 38 * t];
      const len = 38 + 6 * i;
      parts.push([rotate(ellipse(cx, cy + len / 2, 7.5, len / 2), 4 + 7 * i, cx, cy), i % 2 ? LIGHT : TINT]);
    }
    parts.push([line([[66, 42], [38, 22], [8, 0]], 7), DARK]);
    for (const [shape, colour] of parts) {
      p.body(shape, colour);
      p.body(mirror(shape, 70), colour);
    }
    p.body(ellipse(70, 44, 6, 14), GOLD);
  } },
  cape: { aspect: 0.85, draw(p) {
    p.body(poly([28, 8], [57, 8], [82, 92], [62, 86], [42.5, 94], [23, 86], [3, 92]), TINT);
    p.fill(poly([34, 16], [51, 16], [66, 80], [42.5, 86], [19, 80]), DARK);
    p.body(ellipse(42.5, 10, 19, 6), LIGHT);
    p.body(circle(42.5, 14, 5), GOLD);
  } },
  pet: { aspect: 1, draw(p) {
    p.body(ellipse(50, 68, 24, 20), TINT);
    for (const [x, y, r] of [[22, 42, -20], [40, 26, -8], [60, 26, 8], [78, 42, 20]]) p.body(rotate(ellipse(x, y, 9, 12), r, x, y), TINT);
    p.fill(ellipse(44, 62, 8, 5), LIGHT);
  } },
  muun: { aspect: 1, draw(p) {
    p.body(poly([22, 30], [26, 6], [40, 24]), DARK);
    p.body(poly([78, 30], [74, 6], [60, 24]), DARK);
    p.body(ellipse(50, 56, 38, 36), TINT);
    p.fill(ellipse(50, 68, 22, 18), LIGHT);
    for (const x of [36, 64]) {
      p.body(circle(x, 48, 8), paint([1, 1, 1], 0));
      p.fill(circle(x + 2, 49, 4), OUTLINE);
    }
  } },
  egg: { aspect: 0.8, draw(p) {
    p.body([...ellipse(40, 46, 28, 42), ...ellipse(40, 60, 32, 34)], TINT);
    for (const [x, y, r] of [[30, 34, 6], [52, 52, 8], [32, 70, 5], [54, 80, 4]]) p.fill(circle(x, y, r), LIGHT);
    p.fill(ellipse(28, 28, 4, 8), SPARK);
  } },
  ring: { aspect: 1, draw(p) {
    p.body(ring(50, 62, 36, 30, 9), GOLD);
    p.body(circle(50, 28, 15), METAL);
    p.body(poly([38, 28], [44, 17], [56, 17], [62, 28], [50, 41]), TINT);
    p.fill(poly([44, 19], [56, 19], [59, 26], [41, 26]), LIGHT);
  } },
  pendant: { aspect: 0.8, draw(p) {
    p.body(line([[8, 4], [40, 46], [72, 4]], 2.5), GOLD);
    p.body([outer([[40, 40], ...arc(40, 70, 22, 22, -40, 220, 28)])], TINT);
    p.fill(ellipse(34, 66, 5, 9), LIGHT);
    p.body(circle(40, 44, 5), GOLD);
  } },
  jewel: { aspect: 0.85, draw(p) {
    p.body(poly([20, 10], [65, 10], [82, 34], [42.5, 94], [3, 34]), TINT);
    p.fill(poly([30, 14], [55, 14], [64, 32], [21, 32]), LIGHT);
    p.fill(poly([21, 34], [64, 34], [42.5, 88]), DARK);
    p.fill(star(68, 14, 9, 2, 4), SPARK);
  } },
  seed: { aspect: 1, draw(p) {
    const drop = [outer([[50, 6], ...arc(50, 62, 32, 32, -40, 220, 32)])];
    p.body(drop, TINT);
    p.fill(scale(drop, 0.55, 50, 64), LIGHT);
    p.fill(star(64, 40, 8, 2, 4), SPARK);
  } },
  orb: { aspect: 1, draw(p) {
    p.body(circle(50, 50, 42), DARK);
    p.fill(circle(46, 46, 36), TINT);
    p.fill(rotate(ellipse(36, 32, 12, 7), -35, 36, 32), SPARK);
  } },
  crystal: { aspect: 0.8, draw(p) {
    const prism = poly([40, 4], [52, 20], [52, 84], [40, 94], [28, 84], [28, 20]);
    p.body(rotate(prism, -24, 40, 90), LIGHT);
    p.body(rotate(prism, 24, 40, 90), LIGHT);
    p.body(prism, TINT);
    p.fill(poly([40, 8], [46, 20], [46, 80], [40, 88]), LIGHT);
  } },
  potion: { aspect: 0.75, draw(p) {
    p.body(rect(29, 10, 17, 26), GLASS);
    p.body(circle(37.5, 64, 32), GLASS);
    p.fill([outer(arc(37.5, 64, 28, 28, -10, 190, 28))], TINT);
    p.fill(ellipse(25, 52, 4, 9), SPARK);
    p.body(roundRect(26, 2, 23, 12, 3), WOOD);
  } },
  box: { aspect: 1, draw(p) {
    p.body(rect(10, 38, 80, 56), TINT);
    p.body(roundRect(6, 26, 88, 16, 3), DARK);
    p.body(rect(44, 26, 12, 68), GOLD);
    p.body(rotate(ellipse(36, 17, 12, 7), 20, 36, 17), GOLD);
    p.body(rotate(ellipse(64, 17, 12, 7), -20, 64, 17), GOLD);
    p.body(circle(50, 22, 6), GOLD);
  } },
  scroll: { aspect: 0.7, draw(p) {
    p.body(rect(12, 12, 46, 76), PAPER);
    for (let y = 26; y <= 50; y += 8) p.fill(rect(20, y, 30, 2.5), INK);
    p.body(roundRect(6, 6, 58, 13, 6.5), PAPER_DARK);
    p.body(roundRect(6, 81, 58, 13, 6.5), PAPER_DARK);
    p.body(poly([29, 66], [26, 84], [32, 79], [35, 84], [38, 66]), TINT);
    p.body(circle(35, 64, 9), TINT);
  } },
  ticket: { aspect: 1.5, draw(p) {
    p.body([outer([[6, 22], [144, 22], ...arc(144, 50, 9, 9, 270, 90, 12), [144, 78], [6, 78], ...arc(6, 50, 9, 9, 90, -90, 12)])], TINT);
    for (let y = 28; y < 74; y += 10) p.fill(rect(103, y, 3, 5), SPARK);
    p.body(star(55, 50, 19, 8, 5), GOLD);
  } },
  talisman: { aspect: 0.75, draw(p) {
    p.body(line([[37.5, 2], [37.5, 16]], 3), WOOD);
    p.body(regular(37.5, 46, 32, 6), TINT);
    p.fill(regular(37.5, 46, 22, 6), LIGHT);
    p.fill(line([[30, 34], [45, 46], [30, 58]], 3.5), OUTLINE);
    p.body(poly([33, 76], [42, 76], [46, 98], [29, 98]), GOLD);
  } },
  coin: { aspect: 1, draw(p) {
    p.body(circle(50, 50, 42), GOLD);
    p.fill(ring(50, 50, 34, 34, 3), paint([0.72, 0.54, 0.14], 0));
    p.body(star(50, 50, 22, 9, 5), TINT);
  } },
  key: { aspect: 0.5, draw(p) {
    p.body(rect(21, 34, 8, 60), METAL);
    p.body(rect(29, 72, 12, 6), METAL);
    p.body(rect(29, 84, 10, 6), METAL);
    p.body(ring(25, 20, 17, 17, 7), TINT);
    p.body(circle(25, 20, 4), GOLD);
  } },
  feather: { aspect: 0.45, draw(p) {
    const vane = rotate(ellipse(24, 42, 13, 40), 16, 24, 50);
    p.body(vane, TINT);
    p.fill(rotate(ellipse(20, 40, 5, 30), 16, 24, 50), LIGHT);
    p.body(line([[12, 96], [34, 8]], 2.5), PAPER);
  } },
  horn: { aspect: 0.8, draw(p) {
    p.body([outer([...arc(78, 92, 70, 84, 180, 265, 24), ...arc(78, 92, 48, 62, 262, 180, 24)])], TINT);
    p.fill(line(arc(78, 92, 59, 73, 200, 206, 4), 6), GOLD);
    p.fill(line(arc(78, 92, 59, 73, 230, 236, 4), 5), GOLD);
    p.body(ellipse(19, 92, 11, 5), DARK);
  } },
  fruit: { aspect: 0.9, draw(p) {
    p.body(line([[45, 34], [48, 12]], 4), WOOD);
    p.body(rotate(ellipse(60, 16, 12, 6), -25, 60, 16), LEAF);
    p.body([...circle(32, 60, 28), ...circle(58, 60, 28)], TINT);
    p.fill(ellipse(26, 52, 6, 10), SPARK);
  } },
  misc: { aspect: 0.9, draw(p) {
    p.body([...ellipse(45, 64, 38, 32), ...poly([32, 18], [58, 18], [54, 40], [36, 40])], TINT);
    p.body(poly([28, 10], [38, 20], [45, 8], [52, 20], [62, 10], [58, 26], [32, 26]), LIGHT);
    p.body(roundRect(30, 28, 30, 7, 3), DARK);
    p.fill(star(45, 66, 12, 5, 5), GOLD);
  } },
};
