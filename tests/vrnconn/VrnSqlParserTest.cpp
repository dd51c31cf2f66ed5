/*
 * Checks the SQL parser, its tree and the unparser by comparing them as strings. Parse sends a
 * text through VrnParseSql and has Compact write the tree on one line, or returns the error
 * message, so that a failed parse shows up as a readable mismatch. The round trip feeds the
 * unparser's text back into the parser and also compares a clone with its original. Only the last
 * test needs a database; it runs a parsed tree on a connection.
 */
#include <gtest/gtest.h>

#include <string>

#include "VrnTestOdbc.h"
#include "vrnconn/VrnCursor.h"
#include "vrnconn/VrnParseNode.h"

namespace {

// A tree on one line: rule(children...), tokens as kind:text, an absent
// optional rule as its bare name.
std::string Compact(const VrnParseNode& n)
{
    // The text follows the colon unchanged, so the parameter ":hi" of kind 11 prints as "11::hi".
    if (n.IsToken())
        return std::to_string(n.GetKind()) + ":" + n.GetTokenText().ToUtf8();
    std::string s = VrnParseNode::RuleName(n.GetRuleId());
    if (n.GetChildCount() == 0)
        return s;
    s += "(";
    // Children count from 0, unlike the columns and values of the connection classes, which count
    // from 1.
    for (uint16_t i = 0; i < n.GetChildCount(); ++i)
        s += (i ? " " : "") + Compact(*n.GetChild(i));
    return s + ")";
}

std::string Parse(const char* sql)
{
    VrnStatus status;
    auto tree = VrnParseSql(String::FromUtf8(sql), status);
    return tree ? Compact(*tree) : "error: " + status.GetMessage().ToUtf8();
}

const std::string FROM_EMP = "from_clause(5:FROM table_ref_commalist(table_name(3:EMP)))";
// Clauses that are left out stay in the tree as empty nodes, so the parts of a table_exp keep
// their places: FROM at 0, WHERE at 1, then GROUP BY, HAVING and ORDER BY.
const std::string NO_TAIL = "opt_group_by_clause opt_having_clause opt_order_by_clause";

}  // namespace

// The trees of the queries that the design views compose and read back.
TEST(VrnSqlParser, GoldenTrees)
{
    // A node is added only where it has something to hold: EMP alone is a bare table_name, and an
    // alias wraps it in a table_ref. AS before the alias leaves no trace, so "EMP AS E" and "EMP
    // E" give the same tree. A missing sort direction stays as opt_asc_desc.
    const struct {
        const char* sql;
        std::string tree;
    } rows[] = {
        {"SELECT * FROM EMP",
         "select_statement(5:SELECT opt_all_distinct 9:* table_exp(" + FROM_EMP + " opt_where_clause " + NO_TAIL + "))"},
        {"SELECT E.NAME FROM EMP E WHERE E.SAL > 1000 ORDER BY E.NAME DESC",
         "select_statement(5:SELECT opt_all_distinct scalar_exp_commalist(column_ref(3:E 9:. 3:NAME)) "
         "table_exp(from_clause(5:FROM table_ref_commalist(table_ref(table_name(3:EMP) range_variable(3:E)))) "
         "where_clause(5:WHERE comparison_predicate(column_ref(3:E 9:. 3:SAL) 4:> 7:1000)) "
         "opt_group_by_clause opt_having_clause order_by_clause(5:ORDER 5:BY "
         "ordering_spec_commalist(ordering_spec(column_ref(3:E 9:. 3:NAME) 5:DESC)))))"},
        {"SELECT NAME, SCOTT.DEPT.LOC FROM SCOTT.EMP AS E, DEPT WHERE NAME LIKE 'M%' ORDER BY NAME, 2 ASC",
         "select_statement(5:SELECT opt_all_distinct scalar_exp_commalist(column_ref(3:NAME) "
         "column_ref(3:SCOTT 9:. 3:DEPT 9:. 3:LOC)) table_exp(from_clause(5:FROM table_ref_commalist("
         "table_ref(table_name(3:SCOTT 9:. 3:EMP) range_variable(3:E)) table_name(3:DEPT))) "
         "where_clause(5:WHERE like_predicate(column_ref(3:NAME) 5:LIKE 6:'M%' opt_escape)) "
         "opt_group_by_clause opt_having_clause order_by_clause(5:ORDER 5:BY ordering_spec_commalist("
         "ordering_spec(column_ref(3:NAME) opt_asc_desc) ordering_spec(7:2 5:ASC)))))"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Parse(row.sql), row.tree) << row.sql;
}

// Conditions: AND binds closer than OR, chains lean left, parentheses stay
// as nodes of their own.
TEST(VrnSqlParser, ConditionShapes)
{
    // Cuts the condition out of the tree of a whole statement, so that the rows below need to
    // spell out only what differs. If the tree does not start as expected, as with a syntax error,
    // it is returned whole and the mismatch shows it.
    auto where = [](const char* condition) {
        std::string t = Parse(("SELECT * FROM EMP WHERE " + std::string(condition)).c_str());
        const std::string head = "select_statement(5:SELECT opt_all_distinct 9:* table_exp(" + FROM_EMP +
                                 " where_clause(5:WHERE ";
        const std::string tail = ") " + NO_TAIL + "))";
        // The sizes are unsigned: without this test a short text would make the length passed to
        // substr wrap around to a huge number.
        if (t.rfind(head, 0) != 0 || t.size() < head.size() + tail.size())
            return t;
        return t.substr(head.size(), t.size() - head.size() - tail.size());
    };
    const std::string j = "comparison_predicate(column_ref(3:A 9:. 3:X) 4:= column_ref(3:B 9:. 3:Y))";
    auto z = [](int v) { return "comparison_predicate(column_ref(3:A 9:. 3:Z) 4:= 7:" + std::to_string(v) + ")"; };
    // The first two rows differ only in the parentheses. With them the OR is a node below the AND;
    // without them the AND is grouped first and the OR becomes the root. Tokens keep the spelling
    // of the source: 'O''Neil' still has its outer apostrophes and the doubled one. NOT in front
    // of a condition gets a search_condition of its own, while the NOT in IS NOT NULL stays inside
    // test_for_null.
    const struct {
        const char* condition;
        std::string tree;
    } rows[] = {
        {"A.X = B.Y AND (A.Z = 1 OR A.Z = 2)",
         "search_condition(" + j + " 5:AND search_condition(9:( search_condition(" + z(1) + " 5:OR " + z(2) +
             ") 9:)))"},
        {"A.X = B.Y AND A.Z = 1 OR A.Z = 2",
         "search_condition(search_condition(" + j + " 5:AND " + z(1) + ") 5:OR " + z(2) + ")"},
        {"A.Z = 1 OR A.Z = 2 OR A.Z = 3 OR A.Z = 4",
         "search_condition(search_condition(search_condition(" + z(1) + " 5:OR " + z(2) + ") 5:OR " + z(3) +
             ") 5:OR " + z(4) + ")"},
        {"A.X IS NULL", "test_for_null(column_ref(3:A 9:. 3:X) 5:IS 5:NULL)"},
        {"NOT A.X IS NOT NULL", "search_condition(5:NOT test_for_null(column_ref(3:A 9:. 3:X) 5:IS 5:NOT 5:NULL))"},
        {"NAME NOT LIKE 'a\\_%' ESCAPE '\\'",
         "like_predicate(column_ref(3:NAME) 5:NOT 5:LIKE 6:'a\\_%' opt_escape(5:ESCAPE 6:'\\'))"},
        {"NAME = 'O''Neil'", "comparison_predicate(column_ref(3:NAME) 4:= 6:'O''Neil')"},
        {"(SAL + 1) * 2 >= 3.5E2",
         "comparison_predicate(scalar_exp(scalar_exp(9:( scalar_exp(column_ref(3:SAL) 10:+ 7:1) 9:)) 10:* 7:2) "
         "4:>= 8:3.5E2)"},
        {"DEPTNO IN (10, 20)", "in_predicate(column_ref(3:DEPTNO) 5:IN 9:( value_commalist(7:10 7:20) 9:))"},
        {"SAL BETWEEN ? AND :hi",
         "between_predicate(column_ref(3:SAL) 5:BETWEEN parameter(11:?) 5:AND parameter(11::hi))"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(where(row.condition), row.tree) << row.condition;
}

// Parse, unparse, parse again: the same tree, and the text the unparser
// writes.
TEST(VrnSqlParser, RoundTrip)
{
    // The unparser writes keywords in capitals but leaves names as they were: "select * from emp"
    // keeps its small "emp". The closing semicolon and the comment are gone, "!=" becomes "<>",
    // and a sign stands apart from its number, so "-1" comes out as "- 1".
    const struct {
        const char* sql;
        const char* text;
    } rows[] = {
        {"select * from emp", "SELECT * FROM emp"},
        {"SELECT DISTINCT E.*, D.DNAME AS \"Abteilung\" FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO;",
         "SELECT DISTINCT E.*, D.DNAME AS \"Abteilung\" FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO"},
        {"SELECT COUNT(*), SUM(DISTINCT SAL), UPPER( ENAME ) || 'x' FROM EMP GROUP BY ENAME HAVING COUNT(*)>1",
         "SELECT COUNT(*), SUM(DISTINCT SAL), UPPER(ENAME) || 'x' FROM EMP GROUP BY ENAME HAVING COUNT(*) > 1"},
        {"SELECT ENAME FROM EMP WHERE EXISTS (SELECT 1 FROM DEPT WHERE DEPT.DEPTNO = EMP.DEPTNO) AND -SAL < -1",
         "SELECT ENAME FROM EMP WHERE EXISTS (SELECT 1 FROM DEPT WHERE DEPT.DEPTNO = EMP.DEPTNO) AND - SAL < - 1"},
        {"SELECT A FROM T WHERE A = (SELECT MAX(A) FROM T) OR NOT (B <> 'Müller' AND C != 2)",
         "SELECT A FROM T WHERE A = (SELECT MAX(A) FROM T) OR NOT (B <> 'Müller' AND C <> 2)"},
        {"SELECT A FROM T -- Kommentar\nORDER BY A DESC, B", "SELECT A FROM T ORDER BY A DESC, B"},
    };
    for (const auto& row : rows) {
        VrnStatus status;
        auto tree = VrnParseSql(String::FromUtf8(row.sql), status);
        ASSERT_TRUE(tree) << row.sql << ": " << status.GetMessage().ToUtf8();
        const String text = VrnUnparseSql(*tree);
        EXPECT_EQ(text.ToUtf8(), row.text);
        // Comparing trees shows that the changed spelling did not change the meaning; comparing
        // texts alone would not.
        auto again = VrnParseSql(text, status);
        ASSERT_TRUE(again) << text.ToUtf8();
        EXPECT_EQ(Compact(*again), Compact(*tree)) << row.sql;
        auto copy = tree->Clone();
        EXPECT_EQ(Compact(*copy), Compact(*tree));
        // The child's parent has to be the copy: a pointer left on the original would lead outside
        // the copied tree and dangle once the original is gone.
        EXPECT_EQ(copy->GetChild(3)->GetParent(), copy.get());
    }
}

TEST(VrnSqlParser, NodeOperations)
{
    VrnStatus status;
    auto tree = VrnParseSql("SELECT A FROM T WHERE A = 1 AND B = 2", status);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->GetRuleId(), VrnParseNode::RuleIdOf("select_statement"));
    // 0 stands for "no such rule", and it is also what a token gives as its rule id further down.
    EXPECT_EQ(VrnParseNode::RuleIdOf("no_such_rule"), 0);
    // Child 3 of the statement is the table_exp, its child 1 the where_clause, and child 1 of
    // that, behind the word WHERE, the condition.
    const VrnParseNode* sc = tree->GetChild(3)->GetChild(1)->GetChild(1);
    EXPECT_TRUE(sc->IsRule(VRN_RULE_search_condition));
    EXPECT_EQ(sc->GetChild(1)->GetTokenId(), VRN_TOKEN_AND);
    EXPECT_EQ(sc->GetChild(1)->GetTokenText().ToUtf8(), "AND");
    // Asking a rule for its token id, or a token for its rule id, gives 0, so the ids can be
    // compared without first testing which sort of node it is.
    EXPECT_EQ(sc->GetTokenId(), 0);
    EXPECT_EQ(sc->GetChild(1)->GetRuleId(), 0);
    // The condition has three children; an index past the end gives null.
    EXPECT_EQ(sc->GetChild(7), nullptr);
    EXPECT_STREQ(VrnParseNode::TokenName(VRN_TOKEN_GREATEREQUAL), "GREATEREQUAL");
}

TEST(VrnSqlParser, ErrorsSayWhere)
{
    // Positions count characters from 1. When the text ends too early, the position is one past
    // its end: "SELECT * FROM" has 13 characters, and the error is at 14. An open literal is
    // reported at its first apostrophe, 8, not at the end where it was noticed. In "EMP x y" the
    // "x" is still taken as an alias, so "y" at 21 is the first word too many.
    const struct {
        const char* sql;
        int32_t at;
        const char* message;
    } rows[] = {
        {"", 1, "\"SELECT\" erwartet"},
        {"UPDATE EMP SET A = 1", 1, "\"SELECT\" erwartet"},
        {"SELECT * FROM", 14, "Ein Tabellenname erwartet"},
        {"SELECT * FROM EMP WHERE", 24, "Die Anweisung endet zu früh"},
        {"SELECT A FROM EMP WHERE A", 26, "Ein Vergleich erwartet"},
        {"SELECT 'abc FROM EMP", 8, "Ein Text in Apostrophen ist nicht abgeschlossen"},
        {"SELECT * FROM EMP x y", 21, "Nach dem Ende der Anweisung folgt noch Text"},
        {"SELECT * FROM EMP WHERE A = #", 29, "Unerwartetes Zeichen \"#\""},
    };
    for (const auto& row : rows) {
        VrnStatus status;
        EXPECT_FALSE(VrnParseSql(String::FromUtf8(row.sql), status)) << row.sql;
        EXPECT_EQ(status.GetCode(), VRN_ERROR);
        EXPECT_EQ(status.GetNumber(), row.at) << row.sql;
        EXPECT_EQ(status.GetMessage().ToUtf8(), "Syntaxfehler in der SQL-Anweisung bei Zeichen " +
                                                    std::to_string(row.at) + ": " + row.message + ".")
            << row.sql;
        // The details hold the whole statement, so that the position can be looked up in it.
        EXPECT_EQ(status.GetDetails().ToUtf8(), row.sql);
    }
    // Deep nesting is refused, not followed to the end of the stack.
    std::string deep = "SELECT * FROM T WHERE " + std::string(5000, '(') + "A = 1" + std::string(5000, ')');
    VrnStatus status;
    EXPECT_FALSE(VrnParseSql(String(deep.c_str()), status));
    EXPECT_NE(status.GetMessage().ToUtf8().find("zu tief geschachtelt"), std::string::npos);
}

// The manager parses; a connection runs a tree.
TEST(VrnSqlParser, TreesRunOnAConnection)
{
    // This test has no fixture, so it sets up ODBC itself; the others in this group run without a
    // driver.
    if (!vrntest::SetUpOdbc())
        GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
    auto tree = GetConnectionManager().ParseSql("select ename from emp where sal >= 3000 order by ename");
    ASSERT_TRUE(tree);
    auto c = vrntest::Connect();
    // ExecuteTree returns a statement that has already been run. An error would be in that
    // statement's status, which is therefore checked before the first Fetch.
    auto s = c->ExecuteTree(*tree);
    ASSERT_TRUE(s->GetStatus().IsSuccess()) << s->GetStatus().GetMessage().ToUtf8();
    std::string names;
    while (s->Fetch())
        names += s->GetCurrentRow()->Get(1)->GETSTRING().ToUtf8() + ";";
    EXPECT_EQ(names, "FORD;KING;");
    EXPECT_FALSE(GetConnectionManager().ParseSql("select from"));
    // ParseSql returns only the tree, so the reason for a null result is kept in the manager's
    // status.
    EXPECT_EQ(GetConnectionManager().GetStatus().GetCode(), VRN_ERROR);
}
