/*
 * Translates between the form's controls and the SQL of its document. Loading fills the table
 * list, reads the document's parse tree into a plain set of values and then moves those into the
 * controls, noting whether anything of the query was lost. Committing composes a SELECT from the
 * controls and stores it in the document, unless the query was not fully shown and the user
 * changed nothing. That completeness flag protects queries richer than the form from being
 * overwritten by a mere look at them.
 */
#include "dbfront/KovSimpleSql.h"

#include <array>

#include "dbfront/KovGraphicSql.h"
#include "dbfront/KovQueryDocSh.h"
#include "dbfront/KovResources.h"
#include "dbfront/KovSimpleForm.h"
#include "obgui/MessageBox.h"
#include "vrnconn/VrnConnection.h"
#include "vrnconn/VrnParseNode.h"

namespace {

// Compares the text with the no-field entry, so a list without a selection and one showing that
// entry both count as unset.
bool IsSet(const ListBox& rFieldList, const KovSimpleForm& rForm) {
    return rFieldList.GetSelectEntryPos() != LISTBOX_ENTRY_NOTFOUND &&
           !rFieldList.GetSelectEntry().Equals(rForm.GetNoFieldText());
}

String Name(const String& r, const KovSimpleForm& rForm) { return KovSqlName(r, rForm.GetDocument().GetConnection()); }

// Holds what was read from the tree until the controls are ready for it. ReadSimpleSql fills in
// the defaults first, so whatever the reader skips shows as an empty row.
struct Values {
    String aTable;
    std::array<String, 3> aConnector, aField, aOperator, aValue;
    std::array<String, 3> aSortField, aDirection;
};

bool IsRule(const VrnParseNode* p, VrnRuleId n) { return p && p->IsRule(n); }

bool IsLiteral(const VrnParseNode* p) {
    return p && (p->GetKind() == VRN_NODE_STRING || p->GetKind() == VRN_NODE_INTEGER || p->GetKind() == VRN_NODE_NUMBER);
}

// A literal as the user types it: a text without its quotes.
String LiteralValue(const VrnParseNode* p) {
    String a = p->GetTokenText();
    // The length test keeps Len() - 2 from going below zero. The text 'it''s' has 7 characters;
    // the 5 inside the quotes are copied and the doubled quote is halved, giving it's.
    if (p->GetKind() != VRN_NODE_STRING || a.Len() < 2) return a;
    a = a.Copy(1, uint16_t(a.Len() - 2));
    a.SearchAndReplaceAll(String("''"), String("'"));
    return a;
}

// Accepts a bare column or a qualified one, whose qualifier is dropped: T.NAME gives NAME. An
// empty result tells the callers that the node is not a plain column.
String ReadColumnName(const VrnParseNode* p) {
    if (!IsRule(p, VRN_RULE_column_ref)) return String();
    if (p->GetChildCount() == 3) return KovUnquoteName(p->GetChild(2)->GetTokenText());
    if (p->GetChildCount() == 1) return KovUnquoteName(p->GetChild(0)->GetTokenText());
    return String();
}

// Reads one SELECT and records in bComplete whether the form can hold all of it. Most losses are
// recorded silently; a condition of a kind the form cannot express also brings up a message box,
// once per reader.
class SimpleReader {
public:
    bool bComplete = true;
    bool bMessage = false;

    void CannotShow() {
        bComplete = false;
        if (bMessage) return;  // one box is enough
        bMessage = true;
        MessBox(nullptr, BOX_ERROR, WB_OK, KovResListString(RID_KOV_SIMPLE_FORM, TXT_KOV_SIMPLE_CANNOT_SHOW)).Execute();
    }

    // One predicate into field, operator and value; false when the form
    // cannot hold it.
    bool ReadPredicate(const VrnParseNode* p, String& rField, String& rOperator, String& rValue) {
        // Only column, operator, literal in that order fits a row. A comparison of two columns, or
        // one with the literal on the left, is refused.
        if (IsRule(p, VRN_RULE_comparison_predicate) && p->GetChildCount() == 3 &&
            IsRule(p->GetChild(0), VRN_RULE_column_ref) && IsLiteral(p->GetChild(2))) {
            rField = ReadColumnName(p->GetChild(0));
            rOperator = p->GetChild(1)->GetTokenText();
            rValue = LiteralValue(p->GetChild(2));
            return !rField.IsEmpty();
        }
        // The fourth child must be empty, since a row has no place for anything after the pattern.
        if (IsRule(p, VRN_RULE_like_predicate) && p->GetChildCount() == 4 &&
            IsRule(p->GetChild(0), VRN_RULE_column_ref) && p->GetChild(1)->IsToken(VRN_TOKEN_LIKE) &&
            p->GetChild(2)->GetKind() == VRN_NODE_STRING && p->GetChild(3)->GetChildCount() == 0) {
            rField = ReadColumnName(p->GetChild(0));
            rOperator = String("LIKE");
            rValue = LiteralValue(p->GetChild(2));
            return !rField.IsEmpty();
        }
        return false;
    }

    void Read(const VrnParseNode* pRoot, Values& v) {
        const VrnParseNode* pExp = pRoot->GetChild(3);
        const VrnParseNode* pFrom = pExp ? pExp->GetChild(0) : nullptr;
        const VrnParseNode* pList = pFrom ? pFrom->GetChild(1) : nullptr;
        const VrnParseNode* pFirst = pList ? pList->GetChild(0) : nullptr;
        // Without a table there is nothing to show the rest against, so the values keep their
        // defaults.
        if (!pFirst) {
            bComplete = false;
            return;
        }
        // The table: a name, owner "." name, or either with an alias.
        const VrnParseNode* pName = IsRule(pFirst, VRN_RULE_table_ref) ? pFirst->GetChild(0) : pFirst;
        if (IsRule(pName, VRN_RULE_table_name) && pName->GetChildCount() == 1)
            v.aTable = KovUnquoteName(pName->GetChild(0)->GetTokenText());
        else if (IsRule(pName, VRN_RULE_table_name) && pName->GetChildCount() == 3)
            v.aTable = KovUnquoteName(pName->GetChild(2)->GetTokenText());
        else
            bComplete = false;
        // What SELECT * on one table cannot say.
        const VrnParseNode* pDistinct = pRoot->GetChild(1);
        const VrnParseNode* pSel = pRoot->GetChild(2);
        // The selection must be a single punctuation node, the star; a column list is a loss, as
        // are a second table, DISTINCT and a filled child 2 or 3 of the table expression.
        if (pList->GetChildCount() != 1 || (pDistinct && pDistinct->IsToken(VRN_TOKEN_DISTINCT)) || !pSel ||
            pSel->GetKind() != VRN_NODE_PUNCT || (pExp->GetChild(2) && pExp->GetChild(2)->GetChildCount()) ||
            (pExp->GetChild(3) && pExp->GetChild(3)->GetChildCount()))
            bComplete = false;

        // Conditions: a chain leaning left, ((c1 op c2) op c3).
        const VrnParseNode* pWhere = pExp->GetChild(1);
        if (pWhere && pWhere->GetChildCount() > 0) {
            // Going down the left side reaches the first condition as written. For ((A = 1 AND B =
            // 2) OR C = 3) it stops at A = 1; the climb below then meets AND with B = 2, and OR
            // with C = 3.
            const VrnParseNode* pNode = pWhere->GetChild(1);
            while (IsRule(pNode, VRN_RULE_search_condition)) pNode = pNode->GetChild(0);
            uint16_t nRow = 0;
            // Predicates are read into locals, so one that fails halfway leaves no half-filled row
            // in the values.
            String aField, aOp, aValue;
            if (!ReadPredicate(pNode, aField, aOp, aValue)) {
                CannotShow();
            } else {
                v.aField[0] = aField, v.aOperator[0] = aOp, v.aValue[0] = aValue;
                // Climb from the predicate through its chain; every step goes
                // up, so the walk ends at the WHERE clause at the latest.
                for (const VrnParseNode* pAt = pNode->GetParent(); IsRule(pAt, VRN_RULE_search_condition);
                     pAt = pAt->GetParent()) {
                    const VrnParseNode* pOp = pAt->GetChild(1);
                    // A right operand that is itself a chain is no single predicate, so a grouping
                    // such as A OR (B AND C) is refused here. The rows read so far are kept.
                    if (pAt->GetChildCount() != 3 || !pOp || !(pOp->IsToken(VRN_TOKEN_AND) || pOp->IsToken(VRN_TOKEN_OR)) ||
                        !ReadPredicate(pAt->GetChild(2), aField, aOp, aValue)) {
                        CannotShow();
                        break;
                    }
                    // Row 0 is already taken, so the fourth condition makes nRow 3 and is dropped.
                    // The climb still goes on, and an unreadable condition further up still brings
                    // the message.
                    if (++nRow > 2) {
                        bComplete = false;  // more conditions than rows: dropped
                        continue;
                    }
                    v.aConnector[nRow] = pOp->GetTokenText();
                    v.aField[nRow] = aField, v.aOperator[nRow] = aOp, v.aValue[nRow] = aValue;
                }
            }
        }

        const VrnParseNode* pOrder = pExp->GetChild(4);
        // The list of sort columns is child 2, so a shorter node carries no sorting.
        if (pOrder && pOrder->GetChildCount() > 2) {
            const VrnParseNode* pSpecs = pOrder->GetChild(2);
            for (uint16_t i = 0; i < pSpecs->GetChildCount(); ++i) {
                const VrnParseNode* p = pSpecs->GetChild(i);
                const String aField = ReadColumnName(p->GetChild(0));
                // A sort key that is not a plain column, such as a position number, ends the
                // reading; the keys before it stay.
                if (aField.IsEmpty()) {
                    bComplete = false;
                    break;
                }
                if (i > 2) {
                    bComplete = false;
                    break;
                }
                v.aSortField[i] = aField;
                const VrnParseNode* pDir = p->GetChild(1);
                // A missing direction means ascending, the SQL default, which ComposeSimpleSql in
                // turn leaves out.
                v.aDirection[i] = pDir && pDir->IsToken() ? pDir->GetTokenText() : String("ASC");
            }
        }
    }
};

}  // namespace

// Writes rows up to the first one without a field. With table T, condition NR > 5 and sort field
// NAME descending, the result is SELECT * FROM T WHERE NR > 5 ORDER BY NAME DESC, if no name needs
// quotes and NR is numeric. Without a table the text ends after FROM.
String ComposeSimpleSql(const KovSimpleForm& rForm) {
    String s("SELECT * FROM ");
    const ListBox& rTable = rForm.GetTableList();
    if (rTable.GetSelectEntryPos() == LISTBOX_ENTRY_NOTFOUND || rTable.GetSelectEntry().Equals(rForm.GetNoTableText()))
        return s;
    s += Name(rTable.GetSelectEntry(), rForm);
    // The field's type code decides how the value is written, so the value edit holds the bare
    // text, as LiteralValue delivers it.
    auto Condition = [&](uint16_t n) {
        const ListBox& rField = rForm.GetFieldList(n);
        return Name(rField.GetSelectEntry(), rForm) + " " + rForm.GetOperatorList(n).GetSelectEntry() + " " +
               QuoteByFieldType(rForm.GetValueEdit(n).GetText(), rForm.GetSelectedFieldType(rField));
    };
    if (IsSet(rForm.GetFieldList(0), rForm)) {
        s += " WHERE " + Condition(0);
        for (uint16_t n = 1; n < 3 && IsSet(rForm.GetFieldList(n), rForm); ++n)
            s += " " + rForm.GetConnectorList(n).GetSelectEntry() + " " + Condition(n);
    }
    if (IsSet(rForm.GetSortFieldList(0), rForm)) {
        s += " ORDER BY ";
        for (uint16_t n = 0; n < 3 && IsSet(rForm.GetSortFieldList(n), rForm); ++n) {
            if (n) s += ", ";
            s += Name(rForm.GetSortFieldList(n).GetSelectEntry(), rForm);
            const String aDir = rForm.GetDirectionList(n).GetSelectEntry();
            if (!aDir.Equals(String("ASC"))) s += " " + aDir;
        }
    }
    return s;
}

// Works in a fixed order: the field lists must hold the table's columns before a field can be
// selected by text, and the rows must be cleared and opened before values are set, because
// disabling a row wipes it. A null tree or another kind of statement returns false.
bool ReadSimpleSql(const VrnParseNode* pTree, KovSimpleForm& rForm) {
    Values v;
    v.aTable = rForm.GetNoTableText();
    for (uint16_t n = 0; n < 3; ++n) {
        v.aConnector[n] = String("AND");
        v.aField[n] = v.aSortField[n] = rForm.GetNoFieldText();
        v.aOperator[n] = String("=");
        v.aDirection[n] = String("ASC");
    }
    SimpleReader aReader;
    const bool bSelect = pTree && pTree->IsRule(VRN_RULE_select_statement);
    if (bSelect) {
        aReader.Read(pTree, v);
        rForm.FillSimpleFields(v.aTable);
        rForm.DisableAll();
        rForm.EnableConditionRow(0, true);
        rForm.EnableSortRow(0, true);
        // A named field opens the row after it, the same rule FieldSelected applies to the user's
        // choices. The third row has no follower, so the loop stops at two.
        for (uint16_t n = 0; n < 2; ++n) {
            if (!v.aField[n].Equals(rForm.GetNoFieldText())) rForm.EnableConditionRow(uint16_t(n + 1), true);
            if (!v.aSortField[n].Equals(rForm.GetNoFieldText())) rForm.EnableSortRow(uint16_t(n + 1), true);
        }
    }
    rForm.SelectTable(v.aTable);
    // SelectTable gives no result, so a table missing from the list shows up here as a selection
    // that differs from the name read.
    if (bSelect && !rForm.GetTableList().GetSelectEntry().EqualsIgnoreCase(v.aTable)) aReader.bComplete = false;
    for (uint16_t n = 0; n < 3; ++n) {
        // A field the table lacks cannot be shown.
        if (bSelect && !KovSimpleForm::SelectByText(rForm.GetFieldList(n), v.aField[n])) aReader.bComplete = false;
        KovSimpleForm::SelectByText(rForm.GetOperatorList(n), v.aOperator[n]);
        rForm.GetValueEdit(n).SetText(v.aValue[n]);
        if (n > 0) KovSimpleForm::SelectByText(rForm.GetConnectorList(n), v.aConnector[n]);
        if (bSelect && !KovSimpleForm::SelectByText(rForm.GetSortFieldList(n), v.aSortField[n]))
            aReader.bComplete = false;
        KovSimpleForm::SelectByText(rForm.GetDirectionList(n), v.aDirection[n]);
    }
    return bSelect ? aReader.bComplete : false;
}

// The tables are listed first, since ReadSimpleSql can select only a table that is already in the
// list. The tree is this function's own copy and is freed at its end.
void LoadSimpleForm(KovSimpleForm& rForm, bool bInvalidate) {
    rForm.FillSimpleTables();
    KovQueryDocSh& rDoc = rForm.GetDocument();
    std::unique_ptr<VrnParseNode> pTree = rDoc.GetParseTreeCopy();
    const bool bComplete = ReadSimpleSql(pTree.get(), rForm);
    // Without a tree only an empty query is shown whole.
    rForm.SetReadComplete(pTree ? bComplete : rDoc.GetSql().IsEmpty());
    // Cleared after the filling, so that only later changes count as the user's.
    rForm.SetModified(false);
    if (bInvalidate) rForm.Invalidate();
}

// Replaces the document's SQL unconditionally; CommitSimpleForm decides whether that is allowed.
// The text and the flag are set before the query is run.
void WriteBackSimpleSql(KovSimpleForm& rForm) {
    KovQueryDocSh& rDoc = rForm.GetDocument();
    rDoc.SetSql(ComposeSimpleSql(rForm));
    rDoc.SetDirectSql(false);
    rDoc.RunQuery();
}

bool CommitSimpleForm(KovSimpleForm& rForm) {
    // A query with four conditions loads as incomplete. If the user just looks at it, this returns
    // false and the SQL stays untouched; once the user changes a control, the three visible rows
    // replace it.
    if (!rForm.IsReadComplete() && !rForm.IsModified()) return false;
    WriteBackSimpleSql(rForm);
    // The document's SQL now comes from the form itself, so the form counts as showing all of it.
    rForm.SetReadComplete(true);
    rForm.SetModified(false);
    return true;
}
