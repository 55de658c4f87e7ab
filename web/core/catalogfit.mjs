// How well the open shop fits the item catalog in use: how many products the
// catalog rules of the checks find fault with. When many do, the catalog is
// more likely wrong than the shop (a shop of another season checked against
// the built-in items), and the cure is the server's own item files.

// The catalog rules of the checks, by the start of their messages. The first
// is a warning (an item the catalog lacks); the others are errors.
const RULES = [
  ['missing', /^Item .* is not present in the loaded catalog\.$/],
  ['skill', /^Skill is not allowed for /],
  ['luck', /^Luck is not allowed for /],
  ['additional', /^Additional option is not defined for /],
  ['item380', /^The item is not listed in 380ItemType\.txt; /],
  ['sockets', /^You have \d+ sockets, but SocketItemType\.xml allows /],
  ['ancient', /^The selected Ancient code does not match SetItemType\.xml\.$/],
  ['excellent', /^Excellent contains bits not defined for this item in ItemOption\.xml\.$/],
];

// "Many": at least this many products, and at least this share of the shop's products.
export const LARGE_DISAGREEMENT = Object.freeze({ products: 10, share: 0.1 });

/** The catalog rule an issue comes from ('missing', 'skill', ...), or null for any other issue. */
export function catalogRuleOf(issue) {
  const msg = typeof issue?.msg === 'string' ? issue.msg : '';
  return RULES.find(([, re]) => re.test(msg))?.[0] ?? null;
}

const entityId = (issue) => (issue.entity && typeof issue.entity === 'object' ? issue.entity.id : issue.entity);

/**
 * The products of project `p` that disagree with `catalog` by the checks'
 * `issues`: { products: the shop's products, disagreeing: products with at
 * least one catalog finding, errors: catalog errors, missing: products whose
 * item the catalog lacks, rules: findings per rule, large: whether so many
 * products disagree that the catalog should be checked first }. Without a
 * catalog (no catalog rules ran) nothing disagrees.
 */
export function catalogDisagreement(p, catalog, issues) {
  const rules = Object.fromEntries(RULES.map(([rule]) => [rule, 0]));
  const products = Array.isArray(p?.products) ? p.products : [];
  const result = {
    products: products.length, disagreeing: 0, errors: 0, missing: 0, rules, large: false,
  };
  if (!catalog || !Array.isArray(issues)) return result;
  const ids = new Set(products.map((row) => row.id));
  const disagreeing = new Set();
  const missing = new Set();
  for (const issue of issues) {
    const rule = catalogRuleOf(issue);
    if (!rule) continue;
    const id = entityId(issue);
    if (!ids.has(id)) continue;
    rules[rule] += 1;
    disagreeing.add(id);
    if (rule === 'missing') missing.add(id);
    else if (issue.level === 'error') result.errors += 1;
  }
  result.disagreeing = disagreeing.size;
  result.missing = missing.size;
  result.large = disagreeing.size >= LARGE_DISAGREEMENT.products && disagreeing.size >= LARGE_DISAGREEMENT.share * products.length;
  return result;
}
