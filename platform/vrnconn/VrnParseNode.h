// The parse tree of an SQL query, as the front end's design readers walk
// it: rule nodes named after the grammar's rules, and tokens. The grammar,
// the node shapes and the id tables are written down in
// docs/SQL_PARSE_TREE.md; the two tables below are the source of the ids.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "rtools/String.h"

// Rules: X(name). Ids count from 1 in this order.
#define VRN_RULES(X)                                                                                            \
    X(select_statement) X(opt_all_distinct) X(scalar_exp_commalist) X(derived_column) X(table_exp)               \
    X(from_clause) X(table_ref_commalist) X(table_ref) X(table_name) X(range_variable) X(opt_where_clause)       \
    X(where_clause) X(opt_group_by_clause) X(group_by_clause) X(column_ref_commalist) X(opt_having_clause)       \
    X(having_clause) X(opt_order_by_clause) X(order_by_clause) X(ordering_spec_commalist) X(ordering_spec)       \
    X(opt_asc_desc) X(search_condition) X(comparison_predicate) X(like_predicate) X(opt_escape)                  \
    X(test_for_null) X(in_predicate) X(value_commalist) X(between_predicate) X(exists_predicate) X(subquery)     \
    X(scalar_exp) X(column_ref) X(function_ref) X(function_args) X(parameter)

// Keyword and operator tokens: X(id name, text). Ids count from 1.
#define VRN_TOKENS(X)                                                                                   \
    X(SELECT, "SELECT") X(ALL, "ALL") X(DISTINCT, "DISTINCT") X(FROM, "FROM") X(WHERE, "WHERE")            \
    X(GROUP, "GROUP") X(BY, "BY") X(HAVING, "HAVING") X(ORDER, "ORDER") X(ASC, "ASC") X(DESC, "DESC")     \
    X(AND, "AND") X(OR, "OR") X(NOT, "NOT") X(LIKE, "LIKE") X(ESCAPE, "ESCAPE") X(IS, "IS")               \
    X(NULLKW, "NULL") X(IN, "IN") X(BETWEEN, "BETWEEN") X(EXISTS, "EXISTS") X(AS, "AS")                   \
    X(EQUAL, "=") X(NOTEQUAL, "<>") X(LESS, "<") X(GREATER, ">") X(LESSEQUAL, "<=") X(GREATEREQUAL, ">=") \
    X(PLUS, "+") X(MINUS, "-") X(TIMES, "*") X(DIVIDE, "/") X(CONCAT, "||") X(LPAREN, "(")               \
    X(RPAREN, ")") X(COMMA, ",") X(DOT, ".")

enum VrnRuleId : uint16_t {
    VRN_RULE_NONE = 0,
#define VRN_RULE_ENUM(name) VRN_RULE_##name,
    VRN_RULES(VRN_RULE_ENUM)
#undef VRN_RULE_ENUM
};

enum VrnTokenId : uint16_t {
    VRN_TOKEN_NONE = 0,  // names, literals and parameters
#define VRN_TOKEN_ENUM(name, text) VRN_TOKEN_##name,
    VRN_TOKENS(VRN_TOKEN_ENUM)
#undef VRN_TOKEN_ENUM
};

// Kinds of node.
enum VrnNodeKind : uint16_t {
    VRN_NODE_RULE = 0,      // a rule with its children
    VRN_NODE_LIST = 1,      // a rule that is a comma list (…_commalist)
    VRN_NODE_EMPTY = 2,     // an optional rule that is absent (no children)
    VRN_NODE_NAME = 3,      // a name, as written (quotes kept)
    VRN_NODE_COMPARE = 4,   // a comparison operator: = <> < > <= >=
    VRN_NODE_KEYWORD = 5,   // a keyword
    VRN_NODE_STRING = 6,    // a text literal, with its apostrophes
    VRN_NODE_INTEGER = 7,   // an integer literal
    VRN_NODE_NUMBER = 8,    // a number literal with a point or an exponent
    VRN_NODE_PUNCT = 9,     // * ( ) , .
    VRN_NODE_OPERATOR = 10, // + - / ||
    VRN_NODE_PARAM = 11,    // ? or :name
};

class VrnParseNode {
public:
    // A rule node.
    VrnParseNode(VrnRuleId rule, VrnNodeKind kind = VRN_NODE_RULE);
    // A token.
    VrnParseNode(VrnNodeKind kind, const String& text, VrnTokenId token = VRN_TOKEN_NONE);
    VrnParseNode(const VrnParseNode&) = delete;
    VrnParseNode& operator=(const VrnParseNode&) = delete;

    // A deep copy, without a parent.
    std::unique_ptr<VrnParseNode> Clone() const;

    uint16_t GetKind() const { return kind_; }
    bool IsRule() const { return kind_ <= VRN_NODE_EMPTY; }
    bool IsToken() const { return !IsRule(); }
    // The rule's id; 0 for a token.
    uint16_t GetRuleId() const { return IsRule() ? id_ : 0; }
    // The token's id; 0 for a rule, a name, a literal or a parameter.
    uint16_t GetTokenId() const { return IsToken() ? id_ : 0; }
    // The token's text; empty for a rule.
    const String& GetTokenText() const { return text_; }
    bool IsRule(VrnRuleId rule) const { return GetRuleId() == rule; }
    bool IsToken(VrnTokenId token) const { return GetTokenId() == token; }

    uint16_t GetChildCount() const { return uint16_t(children_.size()); }
    // Null past the end.
    VrnParseNode* GetChild(uint16_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    VrnParseNode* GetParent() const { return parent_; }
    VrnParseNode* Append(std::unique_ptr<VrnParseNode> child);

    // The rule of a name ("select_statement"), 0 when there is none; and
    // the name of a rule id.
    static uint16_t RuleIdOf(const char* name);
    static const char* RuleName(uint16_t rule);
    static const char* TokenName(uint16_t token);

private:
    std::vector<std::unique_ptr<VrnParseNode>> children_;
    VrnParseNode* parent_ = nullptr;
    uint16_t kind_;
    uint16_t id_;
    String text_;
};

// Parses one SELECT statement (a final ";" is allowed); null when the text
// does not parse, with status 13 in status saying where and why.
class VrnStatus;
std::unique_ptr<VrnParseNode> VrnParseSql(const String& sql, VrnStatus& status);
// The SQL text of a tree: tokens separated by single blanks, none around
// "." and inside parentheses of function calls.
String VrnUnparseSql(const VrnParseNode& tree);
// The tree in a line-per-node form for tests and the annex's examples:
// rules by name, tokens as kind:text.
String VrnDumpTree(const VrnParseNode& tree);
