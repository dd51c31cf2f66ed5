/*
 * Writes a graphic query design as one SELECT statement and rebuilds a design from a statement's
 * parse tree. On the way out, ComposeGraphicSql lets ComposeGraphicText collect fields, tables,
 * joins, criteria and sort order, then stores layouts and text in the document and runs it. On the
 * way in, ReadGraphicSql hands the document's tree to ReadGraphicTree, whose GraphicReader must
 * create the table windows first, because columns are resolved against them. The two directions
 * depend on each other: the reader recognises the WHERE shape the composer writes, and both work
 * with three criterion rows.
 */
#include "dbfront/KovGraphicSql.h"

#include "dbfront/KovGraphicDesign.h"
#include "dbfront/KovQueryDocSh.h"
#include "dbfront/KovResources.h"
#include "obgui/MessageBox.h"
#include "vrnconn/VrnColumn.h"
#include "vrnconn/VrnConnection.h"
#include "vrnconn/VrnParseNode.h"
#include "vrnconn/VrnStatus.h"

namespace {

bool IsQuotedType(uint16_t nType) {
    return nType == VRN_TYPE_CHAR || nType == VRN_TYPE_VARCHAR || nType == VRN_TYPE_LONGVARCHAR ||
           nType == VRN_TYPE_DATE || nType == VRN_TYPE_TIME || nType == VRN_TYPE_TIMESTAMP;
}

// Bytes from 0x80 up count as letters, so a name with umlauts or other non-ASCII characters can
// stay unquoted. Callers must pass an unsigned byte, or such characters would arrive as negative
// values.
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool IsKeyword(const String& r) {
    // Relies on the keyword tokens being numbered without a break from SELECT to AS; a keyword
    // outside that range would pass as a plain name. NULL is spelled out here instead of being
    // taken from the token table.
    for (uint16_t i = VRN_TOKEN_SELECT; i <= VRN_TOKEN_AS; ++i) {
        const String aText = i == VRN_TOKEN_NULLKW ? String("NULL") : String(VrnParseNode::TokenName(i));
        if (r.EqualsIgnoreCase(aText)) return true;
    }
    return false;
}

// Whether the criterion begins with the word (without regard to case),
// followed by a blank, "(" or its end.
bool StartsWithWord(const String& r, const char* pWord) {
    const String aWord(pWord);
    if (r.Len() < aWord.Len() || !r.Copy(0, aWord.Len()).EqualsIgnoreCase(aWord)) return false;
    // The length test comes first so that the index is valid. With "IN", the text "IN(1)" matches
    // at the bracket, while "INNSBRUCK" fails at its third character.
    return r.Len() == aWord.Len() || r[aWord.Len()] == ' ' || r[aWord.Len()] == '(';
}

// The rest after a leading word and its blanks, upper case.
String AfterWord(const String& r, const char* pWord) {
    // Cuts by length without checking the word, so callers test StartsWithWord first. For "is  not
    // null" and "IS" the result is "NOT NULL".
    String a = r.Copy(String(pWord).Len());
    a.EraseLeadingChars(' ');
    return a.ToUpper();
}

// A quick look at the text, not a parse: it only separates predicates from values that happen to
// start with the same word. "IN (1,2)" passes because a bracket follows, "BETWEEN 1 and 5" because
// the upper-cased rest contains " AND ".
bool IsPredicateText(const String& r) {
    if (StartsWithWord(r, "NOT")) {
        const String a = r.Copy(3).EraseLeadingChars(' ');
        // NOT IN and NOT BETWEEN are tested again without the NOT, so they meet the same
        // conditions as their positive forms. LIKE without NOT needs no branch here, since
        // MakeCriterionText handles it earlier.
        return StartsWithWord(a, "LIKE") || (StartsWithWord(a, "IN") && IsPredicateText(a)) ||
               (StartsWithWord(a, "BETWEEN") && IsPredicateText(a));
    }
    if (StartsWithWord(r, "IS")) {
        const String a = AfterWord(r, "IS");
        return a == "NULL" || a == "NOT NULL";
    }
    if (StartsWithWord(r, "IN")) return AfterWord(r, "IN").Copy(0, 1) == "(";
    if (StartsWithWord(r, "BETWEEN")) return AfterWord(r, "BETWEEN").Search(" AND ") != STRING_NOTFOUND;
    return false;
}

String Qualified(const String& rAlias, const String& rField, VrnConnection* p) {
    // The star must bypass KovSqlName, which would treat it as an unusual name and put it in
    // quotes.
    return KovSqlName(rAlias, p) + "." + (rField == "*" ? String("*") : KovSqlName(rField, p));
}

}  // namespace

bool KovIsTextLiteral(const String& r) {
    if (r.Len() < 2 || r[0] != '\'' || r[r.Len() - 1] != '\'') return false;
    // Inner apostrophes must come in pairs, and the closing one may not be half of a pair.
    // 'O''Brien' passes; 'a' or 'b' fails at the apostrophe after a, because a blank follows it.
    for (uint16_t i = 1; i + 1 < r.Len(); ++i)
        if (r[i] == '\'') {
            if (i + 2 >= r.Len() || r[i + 1] != '\'') return false;
            ++i;
        }
    return true;
}

String QuoteByFieldType(const String& rValue, uint16_t nType) {
    // Leaving a finished literal alone keeps repeated passes from quoting it again. Otherwise
    // O'Brien becomes 'O''Brien', and an empty value of a quoted type becomes ''.
    if (!IsQuotedType(nType) || KovIsTextLiteral(rValue)) return rValue;
    String a = rValue;
    a.SearchAndReplaceAll(String("'"), String("''"));
    return "'" + a + "'";
}

String MakeCriterionText(const String& rCriterion, uint16_t nType) {
    // The two-character operators must stand before their one-character beginnings. If "<" were
    // tried first, "<=5" would be split into "<" and the value "=5".
    static const char* const OPERATORS[] = {"<>", ">=", "<=", "<", ">", "="};
    for (const char* pOp : OPERATORS) {
        const String aOp(pOp);
        if (rCriterion.CompareTo(aOp, aOp.Len()) == COMPARE_EQUAL) {
            String aRest = rCriterion.Copy(aOp.Len());
            aRest.EraseLeadingChars(' ');
            return " " + aOp + " " + QuoteByFieldType(aRest, nType);
        }
    }
    // The pattern still goes through quoting, so for a text field the user may type LIKE S% and
    // get LIKE 'S%'.
    if (StartsWithWord(rCriterion, "LIKE")) {
        String aRest = rCriterion.Copy(4);
        aRest.EraseLeadingChars(' ');
        return " LIKE " + QuoteByFieldType(aRest, nType);
    }
    // The predicates the user writes out: IS [NOT] NULL, [NOT] IN (…),
    // [NOT] BETWEEN … AND …, NOT LIKE …; they stand as written. A value that
    // merely begins with such a word («In Arbeit») is a value.
    if (IsPredicateText(rCriterion)) return " " + rCriterion;
    // A bare value becomes a pattern only through a percent sign: for a text field S% gives LIKE
    // 'S%' and Miller gives = 'Miller'. An underscore alone leaves it an equality. Predicates have
    // returned by now, so a percent sign inside an IN list has no effect here.
    const bool bLike = rCriterion.Search('%') != STRING_NOTFOUND;
    return String(bLike ? " LIKE " : " = ") + QuoteByFieldType(rCriterion, nType);
}

String KovSqlName(const String& rName, VrnConnection* pConnection) {
    // An empty name, a keyword or a name with a leading digit is never plain, so "2nd" gets
    // quoted. After the first character, digits, $ and # are accepted as well.
    bool bPlain = !rName.IsEmpty() && IsLetter(uint8_t(rName[0])) && !IsKeyword(rName);
    for (uint16_t i = 0; bPlain && i < rName.Len(); ++i) {
        const unsigned char c = uint8_t(rName[i]);
        bPlain = IsLetter(c) || IsDigit(c) || c == '$' || c == '#';
    }
    if (bPlain) return rName;
    if (pConnection) return pConnection->QuoteIdentifier(rName);
    // Without a connection the name goes between double quotes and its own double quotes are
    // doubled, which KovUnquoteName undoes.
    String a = rName;
    a.SearchAndReplaceAll(String("\""), String("\"\""));
    return "\"" + a + "\"";
}

String KovUnquoteName(const String& rName) {
    if (rName.Len() < 2) return rName;
    const char cOpen = rName[0];
    // Brackets are the one pair whose closing character differs from the opening one. A name whose
    // two ends do not match comes back unchanged.
    const char cClose = cOpen == '[' ? ']' : cOpen;
    if ((cOpen != '"' && cOpen != '`' && cOpen != '[') || rName[rName.Len() - 1] != cClose) return rName;
    String a = rName.Copy(1, rName.Len() - 2);
    // Halves doubled quotes after the outer pair is gone, so "a""b" becomes a"b. Text in brackets
    // is taken as it stands.
    if (cOpen != '[') a.SearchAndReplaceAll(String(cClose) + String(cClose), String(cClose));
    return a;
}

// Cells of one row are joined by AND and the rows by OR; no brackets are needed between rows
// because AND binds tighter. rOrCount returns the number of ORs written, not of rows: with rows 0
// and 2 filled it is 1. The caller uses it to decide on brackets around the whole.
String ComposeGraphicCriteria(const KovDesignGrid& rGrid, uint16_t& rOrCount, VrnConnection* pConnection) {
    rOrCount = 0;
    String aResult;
    for (size_t r = 0; r < 3; ++r) {
        String aRow;
        for (const auto& p : rGrid.GetColumns()) {
            const String& c = p->aCriteria[r];
            // Visibility is not asked here, so a hidden column still filters. A criterion under a
            // star or an empty field is passed over.
            if (p->aField.IsEmpty() || p->aField == "*" || c.IsEmpty()) continue;
            aRow += " " + Qualified(p->aAlias, p->aField, pConnection) + MakeCriterionText(c, p->nFieldType) + " AND";
        }
        // Each cell has appended " AND", so the last four characters are one too many.
        if (aRow.Len() > 4) aRow.Erase(aRow.Len() - 4);
        if (aRow.IsEmpty()) continue;
        if (!aResult.IsEmpty()) {
            aResult += " OR";
            ++rOrCount;
        }
        aResult += aRow;
    }
    return aResult;
}

String ComposeGraphicOrderBy(const KovDesignGrid& rGrid, VrnConnection* pConnection) {
    String a;
    for (const auto& p : rGrid.GetColumns()) {
        // The order of the grid's columns is the order of the sort keys. Hidden columns take part
        // too; a sort value other than 1 or 2 means unsorted.
        if (p->aField.IsEmpty() || (p->nSort != 1 && p->nSort != 2)) continue;
        a += Qualified(p->aAlias, p->aField, pConnection) + " " + (p->nSort == 1 ? "ASC" : "DESC") + ",";
    }
    a.EraseTrailingChars(',');
    return a.IsEmpty() ? a : " ORDER BY " + a;
}

String ComposeGraphicText(const KovGraphicDesign& rDesign, VrnConnection* p) {
    String aFields;
    for (const auto& pCol : rDesign.aGrid.GetColumns()) {
        if (pCol->aField.IsEmpty() || !pCol->nVisible) continue;
        if (pCol->aField == "*") {
            // The window's own fields, or alias.* when it has none to list.
            const String aStar = pCol->pWindow ? pCol->pWindow->GetStarExpansion() : String();
            // The expansion serves only as a test for known fields. The list itself is built name
            // by name below, so that each field is qualified and quoted where needed.
            if (!aStar.IsEmpty()) {
                String aQuoted;
                // Counting starts at 1, so the first entry of the window's field list is not
                // written out, and the comma is first due at index 2.
                for (size_t i = 1; i < pCol->pWindow->GetFields().size(); ++i) {
                    if (i > 1) aQuoted += ',';
                    aQuoted += Qualified(pCol->pWindow->GetAlias(), pCol->pWindow->GetFields()[i].aName, p);
                }
                aFields += aQuoted;
            } else {
                aFields += Qualified(pCol->aAlias, pCol->aField, p);
            }
        } else {
            aFields += Qualified(pCol->aAlias, pCol->aField, p);
        }
        aFields += ',';
    }
    aFields.EraseTrailingChars(',');

    String aTables;
    for (const auto& pWin : rDesign.aArea.GetWindows()) {
        if (!pWin->GetOwner().IsEmpty()) aTables += KovSqlName(pWin->GetOwner(), p) + ".";
        aTables += KovSqlName(pWin->GetTableName(), p);
        // An alias equal to the table name is left out, and the columns are then qualified with
        // the table name. ReadFrom does the reverse and uses the table name when it finds no
        // alias.
        if (!pWin->GetAlias().Equals(pWin->GetTableName())) aTables += " " + KovSqlName(pWin->GetAlias(), p);
        aTables += ',';
    }
    aTables.EraseTrailingChars(',');

    String aJoins;
    for (const KovJoin& rJoin : rDesign.aArea.GetJoins()) {
        if (!aJoins.IsEmpty()) aJoins += " AND ";
        const String aAlias0 = rJoin.pWindow0 ? rJoin.pWindow0->GetAlias() : String();
        const String aAlias1 = rJoin.pWindow1 ? rJoin.pWindow1->GetAlias() : String();
        aJoins += Qualified(aAlias0, rJoin.aField0, p) + " = " + Qualified(aAlias1, rJoin.aField1, p);
    }

    // Must come before the test for emptiness: tables without any chosen field give SELECT *,
    // while fields without a table give no statement at all.
    if (aFields.IsEmpty() && !aTables.IsEmpty()) aFields = "*";
    if (aFields.IsEmpty() || aTables.IsEmpty()) return String();
    String s = "SELECT " + aFields + " FROM " + aTables;
    if (!aJoins.IsEmpty()) s += " WHERE " + aJoins;
    uint16_t nOr = 0;
    const String c = ComposeGraphicCriteria(rDesign.aGrid, nOr, p);
    if (!c.IsEmpty()) {
        if (!aJoins.IsEmpty()) {
            s += " AND ";
            // Without brackets, an OR after the joins would release its right side from them: in
            // "a.id = b.id AND x = 1 OR x = 2" the last condition would ignore the join. ReadWhere
            // looks for exactly this bracketed form.
            if (nOr > 0) s += " ( ";
            s += c;
            if (nOr > 0) s += " )";
        } else {
            s += " WHERE " + c;
        }
    }
    s += ComposeGraphicOrderBy(rDesign.aGrid, p);
    return s;
}

void ComposeGraphicSql(const KovGraphicDesign& rDesign, KovQueryDocSh& rDoc) {
    const String aSql = ComposeGraphicText(rDesign, rDoc.GetConnection());
    // Only the windows shown now: a list kept from before would grow with
    // every switch of views.
    rDoc.ClearTableLayouts();
    for (const auto& pWin : rDesign.aArea.GetWindows()) {
        KovTableLayout a;
        a.aTable = pWin->GetTableName();
        a.aAlias = pWin->GetAlias();
        a.aOwner = pWin->GetOwner();
        const Point& rPos = pWin->GetPos();
        const Size& rSize = pWin->GetSize();
        // Right and bottom edges are inclusive: x 10 with width 100 is stored as 10 to 109. A
        // width or height of 0 cannot be written that way and is stored as -0x7FFF, which
        // ReadGraphicSql turns back into 0.
        a.aRect = Rectangle(rPos.x, rPos.y, rSize.width ? rPos.x + rSize.width - 1 : -0x7FFF,
                            rSize.height ? rPos.y + rSize.height - 1 : -0x7FFF);
        rDoc.AddTableLayout(a);
    }
    // The text must be in the document before it is run. A design without tables stores an empty
    // text here.
    rDoc.SetSql(aSql);
    rDoc.RunQuery();
}

bool CheckGraphicCriteria(KovDesignGrid& rGrid, VrnConnection* pConnection) {
    bool bOk = true;
    for (const auto& p : rGrid.GetColumns())
        for (size_t r = 0; r < 3; ++r) {
            // Cleared before the cell is skipped or checked, so a message from an earlier check
            // does not outlive the criterion that caused it.
            p->aCriterionError[r] = String();
            if (p->aField.IsEmpty() || p->aField == "*" || p->aCriteria[r].IsEmpty()) continue;
            // Each criterion is tried alone in a small statement, so an error can be pinned to its
            // cell. The condition is built by the same functions as in the composer; the parser
            // receives only text, so the table name T is a mere filler.
            const String aSql = "SELECT * FROM T WHERE " + Qualified(p->aAlias, p->aField, pConnection) +
                                MakeCriterionText(p->aCriteria[r], p->nFieldType);
            VrnStatus aStatus;
            if (!VrnParseSql(aSql, aStatus)) {
                p->aCriterionError[r] = aStatus.GetMessage();
                bOk = false;
            }
        }
    // Called once after all cells and also when no error was found, so that removed marks are
    // announced too.
    if (rGrid.fnChanged) rGrid.fnChanged(-1);
    return bOk;
}

// The reader ------------------------------------------------------------------

namespace {

// Holds references into the design and must not outlive it. The Read methods add directly to the
// area and the grid, and nothing is rolled back when a later part cannot be shown.
class GraphicReader {
public:
    GraphicReader(KovGraphicDesign& rDesign, Window* pParent) : rArea_(rDesign.aArea), rGrid_(rDesign.aGrid), pParent_(pParent) {}

    bool bComplete = true;

    // Reporting and marking the design incomplete are one step, so no caller can do the first and
    // forget the second. Within one reader the flag never returns to true.
    void Message(uint16_t nId, const VrnParseNode* pAt = nullptr) {
        bComplete = false;
        // List entries count from 1: KOV_MSG_JOINS_AND_OR, 15501, reads entry 15501 - 15500 + 1 =
        // 2. A new message must therefore keep its number and its list position in step.
        String aText = KovResListString(RID_KOV_DESIGN_MESSAGES, uint16_t(nId - RID_KOV_DESIGN_MESSAGES + 1));
        if (pAt) aText += "\n\n" + VrnUnparseSql(*pAt);
        MessBox(pParent_, BOX_ERROR, WB_OK, aText).Execute();
    }

    // This and the following small tests accept null, so callers can pass the result of GetChild
    // without checking it first.
    static bool IsRule(const VrnParseNode* p, VrnRuleId n) { return p && p->IsRule(n); }
    static bool IsPunct(const VrnParseNode* p, const char* pText) {
        return p && p->GetKind() == VRN_NODE_PUNCT && p->GetTokenText() == pText;
    }
    static bool IsToken(const VrnParseNode* p, VrnTokenId n) { return p && p->IsToken(n); }
    static String Text(const VrnParseNode* p) { return p ? KovUnquoteName(p->GetTokenText()) : String(); }

    // Searches depth first, the node itself included, and returns the first match in child order.
    // Null means the clause is absent, which callers treat as nothing to read.
    static const VrnParseNode* FindRuleNode(const VrnParseNode* p, VrnRuleId nRule) {
        if (!p) return nullptr;
        if (p->IsRule(nRule)) return p;
        for (uint16_t i = 0; i < p->GetChildCount(); ++i)
            if (const VrnParseNode* q = FindRuleNode(p->GetChild(i), nRule)) return q;
        return nullptr;
    }

    static void SplitColumnRef(const VrnParseNode* p, String& rAlias, String& rField) {
        rAlias = rField = String();
        if (!p) return;
        // Three children are alias, separator and field, and a punctuation mark in the third place
        // is the star. Any other shape leaves the field empty, which Resolve then rejects.
        if (p->GetChildCount() == 3) {
            rAlias = Text(p->GetChild(0));
            rField = p->GetChild(2)->GetKind() == VRN_NODE_PUNCT ? String("*") : Text(p->GetChild(2));
        } else if (p->GetChildCount() == 1) {
            rField = Text(p->GetChild(0));
        }
    }

    bool Resolve(const String& rAlias, const String& rField, KovTabDragInfo& rInfo) const {
        if (rField.IsEmpty()) return false;
        // An unqualified name is searched for over the whole area by FindUniqueField. The select
        // list does not take this path: it accepts the first window that has the field.
        if (rAlias.IsEmpty()) return rArea_.FindUniqueField(rField, rInfo);
        const KovTableWindow* pWin = rArea_.FindWindowByAlias(rAlias);
        return pWin && pWin->FindField(rField, rInfo);
    }
    bool Resolve(const VrnParseNode* pColumnRef, KovTabDragInfo& rInfo) const {
        String aAlias, aField;
        SplitColumnRef(pColumnRef, aAlias, aField);
        return Resolve(aAlias, aField, rInfo);
    }

    // The table name node (owner "." table, or table) into owner and table.
    static bool ReadTableName(const VrnParseNode* p, String& rOwner, String& rTable) {
        if (!IsRule(p, VRN_RULE_table_name)) return false;
        // A bare table name leaves rOwner as the caller passed it, so it should come in empty.
        if (p->GetChildCount() == 1) {
            rTable = Text(p->GetChild(0));
            return true;
        }
        if (p->GetChildCount() == 3) {
            rOwner = Text(p->GetChild(0));
            rTable = Text(p->GetChild(2));
            return true;
        }
        return false;
    }

    void ReadFrom(const VrnParseNode* pRoot) {
        const VrnParseNode* pList = FindRuleNode(pRoot, VRN_RULE_table_ref_commalist);
        for (uint16_t i = 0; pList && i < pList->GetChildCount(); ++i) {
            const VrnParseNode* p = pList->GetChild(i);
            String aOwner, aTable, aAlias;
            bool bOk = false;
            // Two shapes are read: a table name alone, and a table name followed by a range
            // variable with exactly one child. Everything else in the list is reported with its
            // SQL, and the entries after it are still read.
            if (IsRule(p, VRN_RULE_table_name)) {
                bOk = ReadTableName(p, aOwner, aTable);
            } else if (IsRule(p, VRN_RULE_table_ref) && p->GetChildCount() == 2 &&
                       IsRule(p->GetChild(1), VRN_RULE_range_variable) && p->GetChild(1)->GetChildCount() == 1) {
                bOk = ReadTableName(p->GetChild(0), aOwner, aTable);
                aAlias = Text(p->GetChild(1)->GetChild(0));
            }
            // An entry that cannot be read adds no window.
            if (!bOk) {
                Message(KOV_MSG_CANNOT_SHOW, p);
                continue;
            }
            rArea_.AddTableWindow(aOwner, aTable, aAlias.IsEmpty() ? aTable : aAlias);
        }
    }

    void ReadSelectList(const VrnParseNode* pRoot) {
        const VrnParseNode* pSel = pRoot->GetChild(2);
        // A bare star becomes one star column for each window: SELECT * FROM A, B gives two.
        if (IsPunct(pSel, "*")) {
            for (const auto& pWin : rArea_.GetWindows()) {
                KovTabDragInfo a;
                pWin->FindField(String("*"), a);
                rGrid_.AddColumn(1, -1, a);
            }
            return;
        }
        if (!IsRule(pSel, VRN_RULE_scalar_exp_commalist)) {
            Message(KOV_MSG_CANNOT_SHOW, pSel);
            return;
        }
        // The first entry that is no plain column, such as an expression, ends the list; columns
        // added before it stay in the grid.
        for (uint16_t i = 0; i < pSel->GetChildCount(); ++i) {
            const VrnParseNode* p = pSel->GetChild(i);
            if (!IsRule(p, VRN_RULE_column_ref) || (p->GetChildCount() != 1 && p->GetChildCount() != 3)) {
                Message(KOV_MSG_CANNOT_SHOW, p);
                return;
            }
            String aAlias, aField;
            SplitColumnRef(p, aAlias, aField);
            KovTabDragInfo a;
            bool bFound = false;
            if (aAlias.IsEmpty()) {
                // The first window that has the field.
                for (const auto& pWin : rArea_.GetWindows())
                    if ((bFound = pWin->FindField(aField, a))) break;
            } else {
                bFound = Resolve(aAlias, aField, a);
            }
            if (!bFound) {
                Message(KOV_MSG_COLUMN_NOT_FOUND, p);
                return;
            }
            rGrid_.AddColumn(1, -1, a);
        }
    }

    // AND/OR nodes and bracketed conditions both have three children. Only the middle token, or
    // the outer brackets, tell them apart.
    static bool IsAndOr(const VrnParseNode* p, VrnTokenId nToken) {
        return IsRule(p, VRN_RULE_search_condition) && p->GetChildCount() == 3 && IsToken(p->GetChild(1), nToken);
    }
    static bool IsParenthesised(const VrnParseNode* p) {
        return IsRule(p, VRN_RULE_search_condition) && p->GetChildCount() == 3 && IsPunct(p->GetChild(0), "(") &&
               IsPunct(p->GetChild(2), ")");
    }
    static bool IsLiteral(const VrnParseNode* p) {
        return p && (p->GetKind() == VRN_NODE_STRING || p->GetKind() == VRN_NODE_INTEGER ||
                     p->GetKind() == VRN_NODE_NUMBER);
    }

    void ReadWhere(const VrnParseNode* pRoot) {
        const VrnParseNode* w = FindRuleNode(pRoot, VRN_RULE_where_clause);
        if (!w) return;
        const VrnParseNode* s = w->GetChild(1);
        size_t nJoins = 0;
        // The form the composer writes when joins meet an OR: joins AND ( rows ). The left part is
        // read with row -1, which admits joins only, and the bracketed part then supplies the
        // criterion rows.
        if (IsAndOr(s, VRN_TOKEN_AND) && IsParenthesised(s->GetChild(2))) {
            ReadConditionRow(s->GetChild(0), -1);
            nJoins = rArea_.GetJoins().size();
            s = s->GetChild(2);
        }
        nRows_ = 0;
        ReadOrRows(s);
        // Only joins found after the split count here. In "a.id = b.id OR a.x = 5" the join
        // belongs to one branch, but the composer would apply it to both, so the design would mean
        // something else.
        if (rArea_.GetJoins().size() > nJoins && nRows_ >= 2) Message(KOV_MSG_JOINS_AND_OR);
    }

    void ReadOrRows(const VrnParseNode* s) {
        if (IsParenthesised(s)) {
            ReadOrRows(s->GetChild(1));
            return;
        }
        if (!IsAndOr(s, VRN_TOKEN_OR)) {
            ReadConditionRow(s, 0);
            // A condition without OR is row 0 (it counts as one row).
            nRows_ = 1;
            return;
        }
        // Nested ORs are flattened from left to right: in "a OR b OR c" the conditions go to rows
        // 0, 1 and 2.
        ReadOrSide(s->GetChild(0));
        ReadOrSide(s->GetChild(2));
    }

    void ReadOrSide(const VrnParseNode* p) {
        if (IsAndOr(p, VRN_TOKEN_OR)) {
            ReadOrSide(p->GetChild(0));
            ReadOrSide(p->GetChild(2));
            return;
        }
        // Rows 0 to 2 exist. A fourth condition is reported and not stored, since leaving it out
        // silently would narrow the query.
        if (nRows_ > 2) {
            Message(KOV_MSG_TOO_MANY_OR, p);
            return;
        }
        ReadConditionRow(p, int16_t(nRows_));
        ++nRows_;
    }

    // The operands after the column of a predicate, as the user would write
    // them into a criterion, with text literals quoted by the field's type;
    // false when one of them is not a literal.
    static bool ReadOperands(const VrnParseNode* p, uint16_t nFrom, uint16_t nType, String& rText) {
        for (uint16_t i = nFrom; i < p->GetChildCount(); ++i) {
            const VrnParseNode* q = p->GetChild(i);
            String aPart;
            if (IsRule(q, VRN_RULE_value_commalist)) {
                for (uint16_t k = 0; k < q->GetChildCount(); ++k) {
                    if (!IsLiteral(q->GetChild(k))) return false;
                    if (k) aPart += ",";
                    aPart += QuoteByFieldType(q->GetChild(k)->GetTokenText(), nType);
                }
            } else if (IsLiteral(q)) {
                aPart = QuoteByFieldType(q->GetTokenText(), nType);
            } else if (q->IsToken() && q->GetKind() != VRN_NODE_NAME) {
                aPart = q->GetTokenText();
            } else {
                return false;
            }
            // No blank goes after an opening or before a closing bracket, so the parts IN, (, 1,2
            // and ) become "IN (1,2)", a form IsPredicateText recognises when the design is
            // composed again.
            if (!rText.IsEmpty() && aPart != ")" && !rText.Copy(rText.Len() - 1).Equals(String("("))) rText += " ";
            rText += aPart;
        }
        return true;
    }

    // nRow decides what is allowed: -1 takes only joins, 0 takes joins and criteria, and 1 or 2
    // only criteria. Brackets are stripped and both sides of an AND land in the same row.
    void ReadConditionRow(const VrnParseNode* p, int16_t nRow) {
        if (!p) return;
        if (IsParenthesised(p)) {
            ReadConditionRow(p->GetChild(1), nRow);
            return;
        }
        if (IsAndOr(p, VRN_TOKEN_AND)) {
            ReadConditionRow(p->GetChild(0), nRow);
            ReadConditionRow(p->GetChild(2), nRow);
            return;
        }
        if (IsRule(p, VRN_RULE_comparison_predicate) && p->GetChildCount() == 3) {
            const VrnParseNode* l = p->GetChild(0);
            const VrnParseNode* op = p->GetChild(1);
            const VrnParseNode* r = p->GetChild(2);
            if (nRow <= 0 && IsRule(l, VRN_RULE_column_ref) && op->GetKind() == VRN_NODE_COMPARE &&
                IsRule(r, VRN_RULE_column_ref)) {
                // Joins are equality joins: another comparison of two columns
                // cannot be shown.
                if (!IsToken(op, VRN_TOKEN_EQUAL)) {
                    Message(KOV_MSG_CANNOT_SHOW, p);
                    return;
                }
                KovTabDragInfo a0, a1;
                // A join needs two different windows, so comparing two columns of one window is
                // refused. The same table shown twice under two aliases counts as two windows.
                if (!Resolve(l, a0) || !Resolve(r, a1) || a0.pWindow == a1.pWindow)
                    Message(KOV_MSG_JOIN_COLUMN, p);
                else
                    rArea_.AddJoin(a0, a1);
                return;
            }
            // The column must be on the left and the literal on the right; "5 < a.x" falls through
            // to the message below.
            if (nRow >= 0 && IsRule(l, VRN_RULE_column_ref) && op->GetKind() == VRN_NODE_COMPARE && IsLiteral(r)) {
                KovTabDragInfo a;
                if (!Resolve(l, a)) {
                    Message(KOV_MSG_COLUMN_NOT_FOUND, p);
                    return;
                }
                const String aPrefix = IsToken(op, VRN_TOKEN_EQUAL) ? String() : op->GetTokenText();
                rGrid_.PutCriterion(a, aPrefix, r->GetTokenText(), uint16_t(nRow));
                return;
            }
            // A criterion in the part of the joins, or a comparison the grid
            // cannot hold: it would be lost.
            Message(KOV_MSG_CANNOT_SHOW, p);
            return;
        }
        if (nRow >= 0 && (IsRule(p, VRN_RULE_like_predicate) || IsRule(p, VRN_RULE_test_for_null) ||
                          IsRule(p, VRN_RULE_in_predicate) || IsRule(p, VRN_RULE_between_predicate))) {
            const VrnParseNode* l = p->GetChild(0);
            KovTabDragInfo a;
            const VrnParseNode* pLast = p->GetChild(uint16_t(p->GetChildCount() - 1));
            // LIKE with an ESCAPE cannot be written as a criterion.
            const bool bEscape = IsRule(p, VRN_RULE_like_predicate) && pLast && pLast->GetChildCount() > 0;
            if (!IsRule(l, VRN_RULE_column_ref) || bEscape) {
                Message(KOV_MSG_CANNOT_SHOW, p);
                return;
            }
            if (!Resolve(l, a)) {
                Message(KOV_MSG_COLUMN_NOT_FOUND, p);
                return;
            }
            String aText;
            // For LIKE this leaves out the ESCAPE child; 0 marks the other predicates, whose
            // operands ReadOperands collects.
            const uint16_t nEnd = IsRule(p, VRN_RULE_like_predicate) ? uint16_t(p->GetChildCount() - 1) : 0;
            bool bOk = true;
            if (nEnd) {
                for (uint16_t i = 1; bOk && i < nEnd; ++i) {
                    const VrnParseNode* q = p->GetChild(i);
                    if (IsLiteral(q)) aText += (aText.IsEmpty() ? "" : " ") + QuoteByFieldType(q->GetTokenText(), a.nFieldType);
                    else if (q->GetKind() == VRN_NODE_KEYWORD) aText += (aText.IsEmpty() ? "" : " ") + q->GetTokenText();
                    else bOk = false;
                }
            } else {
                bOk = ReadOperands(p, 1, a.nFieldType, aText);
            }
            if (!bOk) {
                Message(KOV_MSG_CANNOT_SHOW, p);
                return;
            }
            // Stored only once all parts have been read, so the grid never receives half a
            // predicate. "NOT LIKE 'a%'" arrives here as one text.
            rGrid_.PutCriterionText(a, aText, uint16_t(nRow));
            return;
        }
        // Also reached by an OR below the row level, as in "x = 1 OR (y = 2 OR z = 3)", and by
        // LIKE, IN, BETWEEN or a null test among the joins.
        Message(KOV_MSG_CANNOT_SHOW, p);
    }

    void ReadOrderBy(const VrnParseNode* pRoot) {
        const VrnParseNode* pList = FindRuleNode(pRoot, VRN_RULE_ordering_spec_commalist);
        for (uint16_t i = 0; pList && i < pList->GetChildCount(); ++i) {
            const VrnParseNode* p = pList->GetChild(i);
            // A missing direction counts as ascending. The numbers are those ComposeGraphicOrderBy
            // writes as ASC and DESC.
            const uint16_t nSort = IsToken(p->GetChild(1), VRN_TOKEN_DESC) ? 2 : 1;
            KovTabDragInfo a;
            if (!IsRule(p->GetChild(0), VRN_RULE_column_ref)) {
                Message(KOV_MSG_CANNOT_SHOW, p);
                return;
            }
            if (!Resolve(p->GetChild(0), a)) {
                Message(KOV_MSG_COLUMN_NOT_FOUND, p);
                return;
            }
            rGrid_.SetSort(a, nSort);
        }
    }

    // What the design cannot hold beside its tables, fields, conditions and
    // order: DISTINCT, GROUP BY, HAVING.
    void CheckUnshown(const VrnParseNode* pRoot) {
        const VrnParseNode* pDistinct = pRoot->GetChild(1);
        // An empty option and ALL change nothing in the result, so only something else, such as
        // DISTINCT, is reported. Reading goes on afterwards and the tables still appear.
        if (pDistinct && !IsRule(pDistinct, VRN_RULE_opt_all_distinct) && !IsToken(pDistinct, VRN_TOKEN_ALL))
            Message(KOV_MSG_CANNOT_SHOW, pDistinct);
        for (VrnRuleId n : {VRN_RULE_group_by_clause, VRN_RULE_having_clause})
            if (const VrnParseNode* p = FindRuleNode(pRoot->GetChild(3), n)) Message(KOV_MSG_CANNOT_SHOW, p);
    }

private:
    KovTableArea& rArea_;
    KovDesignGrid& rGrid_;
    Window* pParent_;
    // Number of rows filled so far by the WHERE clause, and so also the index of the next free
    // one.
    uint16_t nRows_ = 0;
};

}  // namespace

// Adds to the design without emptying it first. A null tree gives false without a message, so a
// caller that wants one must show it itself.
bool ReadGraphicTree(KovGraphicDesign& rDesign, const VrnParseNode* pTree, bool bDirectSql, Window* pParent) {
    GraphicReader aReader(rDesign, pParent);
    if (!pTree) return false;
    if (bDirectSql || !pTree->IsRule(VRN_RULE_select_statement)) {
        aReader.Message(KOV_MSG_NOT_SELECT);
        return false;
    }
    aReader.CheckUnshown(pTree);
    aReader.ReadFrom(pTree);
    aReader.ReadSelectList(pTree);
    aReader.ReadWhere(pTree);
    aReader.ReadOrderBy(pTree);
    return aReader.bComplete;
}

bool ReadGraphicSql(KovGraphicDesign& rDesign, KovQueryDocSh& rDoc, Window* pParent) {
    rDesign.aArea.SetConnection(rDoc.GetConnection());
    std::unique_ptr<VrnParseNode> pTree = rDoc.GetParseTreeCopy();
    bool bComplete = false;
    // A text with neither a tree nor direct SQL gets no message: the result is then true only for
    // an empty query.
    if (pTree || rDoc.IsDirectSql()) {
        if (!pTree) {
            // Direct SQL is never parsed: it stays SQL.
            GraphicReader(rDesign, pParent).Message(KOV_MSG_NOT_SELECT);
        } else {
            bComplete = ReadGraphicTree(rDesign, pTree.get(), rDoc.IsDirectSql(), pParent);
        }
    } else {
        // Nothing to read: an empty query is shown whole by an empty design.
        bComplete = rDoc.GetSql().IsEmpty();
    }
    // Reverses the inclusive edges: 10 to 109 gives 100, and the mark -0x7FFF gives 0. A reversed
    // pair keeps its sign, so 10 to 5 gives -6.
    auto Extent = [](int32_t nFrom, int32_t nTo) {
        if (nTo == -0x7FFF) return 0;
        const int32_t d = nTo - nFrom;
        return d >= 0 ? d + 1 : d - 1;
    };
    // A layout fits only when table, alias and owner all agree; a window without one keeps the
    // place it was given on creation.
    for (uint32_t n = 0; n < rDoc.GetTableLayoutCount(); ++n) {
        const KovTableLayout* pLayout = rDoc.GetTableLayout(n);
        for (const auto& pWin : rDesign.aArea.GetWindows())
            if (pWin->GetTableName().Equals(pLayout->aTable) && pWin->GetAlias().Equals(pLayout->aAlias) &&
                pWin->GetOwner().Equals(pLayout->aOwner)) {
                const Rectangle& r = pLayout->aRect;
                pWin->SetPosSize(Point(r.Left(), r.Top()), Size(Extent(r.Left(), r.Right()), Extent(r.Top(), r.Bottom())));
                break;
            }
    }
    // Done even when reading failed. The layouts are used once, and ComposeGraphicSql writes them
    // anew.
    rDoc.ClearTableLayouts();
    return bComplete;
}
