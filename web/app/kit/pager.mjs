// Paging of a filtered list: the page index is clamped to the pages that
// exist, so a filter that shrinks the list shows its last page with entries.

/** {page, pages, first, last, slice} of `count` entries, `size` per page; `first`/`last` count from 1. */
export function pageOf(count, page, size) {
  const pages = Math.max(1, Math.ceil(count / size));
  const at = Math.min(Math.max(0, Math.trunc(Number(page)) || 0), pages - 1);
  const start = at * size;
  return {
    page: at,
    pages,
    start,
    end: Math.min(start + size, count),
    first: count === 0 ? 0 : start + 1,
    last: Math.min(start + size, count),
    hasPrev: at > 0,
    hasNext: (at + 1) * size < count,
  };
}
