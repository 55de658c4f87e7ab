// The client's global state: one object, so that every module can read and
// assign the same fields (module bindings cannot be assigned from outside).
// Views add the fields that only they use when they register (registry.mjs).
export const state = {
  p: null,                 // the open project; replaced, never edited in place
  baseCatalog: null,       // catalog.json as shipped
  catalog: null,           // catalogOverride of the project, else baseCatalog
  itemsByCode: new Map(),  // item code -> item of the active catalog
  revision: 0,             // workspace revision the next autosave sends
  dataPath: '',            // workspace directory reported by the host
  stateBroken: false,      // the host could not read workspace.json at start
  view: 'store',
  curKey: '',              // current main tab (currencies key)
  catFilter: '',           // selected category ID as text; empty for all
  storePage: 0,            // page of the offer list, from 0
  packageId: '',           // selected offer
  productId: '',           // selected product of that offer
  batch: new Set(),        // offers ticked for the bulk tools
  pendingMember: null,     // offer that the next catalog pick joins as a component
  past: [],                // undo entries {p, label}, newest last
  future: [],              // redo entries {p, label}, newest last
  dirty: false,            // the inspector holds unapplied input
  draft: null,
  saveTimer: null,
  saving: Promise.resolve(), // chain of autosave requests, one after the other
  generation: 0,           // changes scheduled for saving so far
  savedGeneration: -1,     // generation the host last confirmed as stored
  saveError: '',
  exitBlocked: false,      // Exit was refused because a save failed (said in the save banner)
  checkedIssues: [],       // issues of the checks for the project on screen
  ready: false,            // shell shown; status bar and heartbeat active
};
