// The character classes an item may be usable by, in their fixed order (the
// order of the catalog view's class filter and of every item's class list).
// They are the names of the class columns of Item.xml and Item.txt.
export const CLASS_CODES = ['DW', 'DK', 'FE', 'MG', 'DL', 'SU', 'RF', 'GL', 'RW', 'SL', 'GC', 'KM', 'LM', 'IK', 'AL', 'CS'];
