// The SQL of the simple design: one SELECT * on one table with up to three
// conditions and three sort fields, composed from the form's controls, and
// the form filled from the parse tree of the document's last check.
//
// Values are literals: a value of a text, date or time field is written
// between apostrophes with its own apostrophes doubled, and the reader takes
// a literal back without its quotes (O'Neil stays O'Neil). A query the form
// cannot show whole (several tables, a field list, parentheses, NOT, more
// conditions or sort fields than the form has) is shown as far as it goes;
// the form then counts as incomplete, and leaving the view keeps the SQL as
// it was unless the user changed the form.
#pragma once

#include "rtools/String.h"

class KovSimpleForm;
class VrnParseNode;

constexpr uint16_t KOV_MSG_SIMPLE_CANNOT_SHOW = 15501;

String ComposeSimpleSql(const KovSimpleForm& rForm);
// Sets the form from the tree (null: the defaults); true when the form shows
// the whole query. Message 15501 goes through the dialog seam.
bool ReadSimpleSql(const VrnParseNode* pTree, KovSimpleForm& rForm);
// The table list, then the form from the document's last check; records
// whether that was complete and clears the form's modified flag.
void LoadSimpleForm(KovSimpleForm& rForm, bool bInvalidate);
// The composed SQL into the document (direct SQL off), checked there.
void WriteBackSimpleSql(KovSimpleForm& rForm);
// Leaving the view: writes back when the form showed the whole query or the
// user changed it; true when it wrote.
bool CommitSimpleForm(KovSimpleForm& rForm);
