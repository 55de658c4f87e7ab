// Ticking offers like the rows of a desktop list: a tick with Shift held
// ticks (or unticks) every offer from the last one ticked to this one. Pure:
// the list and the ids come in, the ids to change go out.

/**
 * The ids from `anchor` to `target` in the order of `ids`, both included; only
 * `target` when the anchor is not in the list (or there is none), nothing
 * when the target is not.
 */
export function tickRange(ids, anchor, target) {
  const to = ids.indexOf(target);
  if (to < 0) return [];
  const from = anchor === null || anchor === undefined ? -1 : ids.indexOf(anchor);
  if (from < 0) return [target];
  return ids.slice(Math.min(from, to), Math.max(from, to) + 1);
}
