// The checks' result for the project on screen. It is a pure function of the
// project and the catalog, and both are replaced, never edited in place, so
// one result serves every render until either changes: a search keystroke or
// a page step costs no check at all.
import { validate } from '../../core.mjs';
import { state } from './state.mjs';

let last = { p: null, catalog: null, issues: [], errors: null, errorCount: 0 };

const result = (p, catalog, issues) => ({
  p, catalog, issues, errors: null, errorCount: issues.filter((issue) => issue.level === 'error').length,
});

function resultFor(p, catalog) {
  if (last.p !== p || last.catalog !== catalog) last = result(p, catalog, validate(p, catalog));
  return last;
}

/** The issues of a project with a catalog, computed once per pair. */
export const checksOf = (p, catalog) => resultFor(p, catalog).issues;

/**
 * Keeps issues found on a trial copy as the issues of a project: for a
 * commit that copied the rows checked on the copy into the open project, so
 * both hold the same rows and differ only in their change list and time,
 * which no rule reads.
 */
export function adoptChecks(project, catalog, issues) {
  last = result(project, catalog, issues);
}

/** The issues of the open project with the active catalog; also kept in `state.checkedIssues`. */
export function currentIssues() {
  state.checkedIssues = checksOf(state.p, state.catalog);
  return state.checkedIssues;
}

/** The number of error-level issues of the open project. */
export const currentErrorCount = () => resultFor(state.p, state.catalog).errorCount;

/** Internal ids of the rows that an error-level issue names, for the open project. */
export function errorEntities() {
  const result = resultFor(state.p, state.catalog);
  if (!result.errors) {
    result.errors = new Set();
    for (const issue of result.issues) {
      if (issue.level !== 'error' || !issue.entity) continue;
      result.errors.add(typeof issue.entity === 'string' ? issue.entity : issue.entity.id);
    }
  }
  return result.errors;
}
