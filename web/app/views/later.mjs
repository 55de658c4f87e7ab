// Tools that arrive in a later version: until then their element actions
// answer with a notice.
import { toast } from '../kit/dialogs.mjs';
import { registerTools, hasAction } from '../registry.mjs';

const LATER = 'This view arrives in the next version of Kramo Studio.';

/** Element actions that belong to views and tools of a later version. */
const LATER_ACTIONS = [
  'currency', 'rubric-add', 'rubric-edit', 'rubric-delete', 'rubric-order', 'rubric-open',
  'category-add', 'category-edit', 'category-delete', 'category-copy', 'category-order',
  'category-select', 'category-open', 'batch-category', 'select-offer', 'add-item', 'catalog-add',
  'cancel-member', 'store-prev', 'store-next', 'batch-clear',
];

function notAvailableYet() {
  toast(LATER, 'warning');
}

/** After every view has registered: the actions nobody answers yet say so. */
export function answerLaterActions() {
  const missing = LATER_ACTIONS.filter((name) => !hasAction(name));
  registerTools({ actions: Object.fromEntries(missing.map((name) => [name, notAvailableYet])) });
}
