// The checks' result for the project on screen. It is a pure function of the
// project and the catalog, and both are replaced, never edited in place, so
// one result serves every drawing until either changes: a search keystroke or
// a page step costs no check at all.
import { validate } from '../../core.mjs';
import { onProjectChange, project } from './project.mjs';
import { activeCatalog } from './catalog.mjs';

let last = { p: null, catalog: null, issues: [], errors: null, errorCount: 0 };

const result = (p, catalog, issues) => ({
  p, catalog, issues, errors: null, errorCount: issues.filter((issue) => issue.level === 'error').length,
});

function resultFor(p, catalog) {
  if (last.p !== p || last.catalog !== catalog) last = result(p, catalog, validate(p, catalog));
  return last;
}

const current = () => resultFor(project(), activeCatalog());

/** The issues of a project with a catalog, computed once per pair. */
export const checksOf = (p, catalog) => resultFor(p, catalog).issues;

/**
 * Keeps issues found before a project was made as the issues of that
 * project: for a commit of rows that were checked as a trial project that
 * differs from the committed one only in what no rule reads.
 */
function adoptChecks(p, catalog, issues) {
  last = result(p, catalog, issues);
}

onProjectChange((kind, { checks, catalog }) => {
  if (checks) adoptChecks(project(), catalog, checks);
});

/** The issues of the open project with the active catalog. */
export const currentIssues = () => current().issues;

/** The number of error-level issues of the open project. */
export const currentErrorCount = () => current().errorCount;

/**
 * True when the open project's one error is that the shop is empty (no
 * offers yet, and an empty export not allowed): a new project, not a fault.
 */
export function onlyEmptyShop() {
  const p = project();
  return currentErrorCount() === 1 && p.packages.length === 0 && p.settings?.allowEmpty !== true;
}

/** Internal ids of the rows that an error-level issue names, for the open project. */
export function errorEntities() {
  const found = current();
  if (!found.errors) {
    found.errors = new Set();
    for (const issue of found.issues) {
      if (issue.level !== 'error' || !issue.entity) continue;
      found.errors.add(typeof issue.entity === 'string' ? issue.entity : issue.entity.id);
    }
  }
  return found.errors;
}
