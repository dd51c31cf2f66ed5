// The SQL of the graphic design: the composer writes the design as one
// SELECT statement, the reader rebuilds a design from the parse tree of the
// query document's last check.
//
// Names are written as they stand when they are plain (letters, digits and
// "_", not a keyword), else between the connection's identifier quotes; the
// reader takes quoted names back without their quotes. A criterion on a text,
// date or time field is written as a literal: a value that is not already a
// whole literal is put between apostrophes with its own apostrophes doubled,
// so that what a user types into a criterion cell is always one value.
//
// A query the design cannot show stays as it is: the reader says in a
// message box what it cannot show, keeps what it read so far, and answers
// that the design is incomplete; the design view then leaves the SQL text
// alone unless the user changes the design.
#pragma once

#include <cstdint>

#include "rtools/String.h"

class KovDesignGrid;
class KovQueryDocSh;
class VrnConnection;
class VrnParseNode;
class Window;
struct KovGraphicDesign;

// Messages of the reader (list 15500 of the front end's resources, entry
// id - 15499).
enum KovDesignMessage : uint16_t {
    KOV_MSG_NOT_SELECT = 15500,
    KOV_MSG_JOINS_AND_OR = 15501,
    KOV_MSG_TOO_MANY_OR = 15502,
    KOV_MSG_JOIN_COLUMN = 15503,
    KOV_MSG_COLUMN_NOT_FOUND = 15504,
    KOV_MSG_CANNOT_SHOW = 15505,
};
constexpr uint16_t RID_KOV_DESIGN_MESSAGES = 15500;

// The value between apostrophes for the data type codes 2, 3, 4, 18, 19 and
// 20 (doubling the apostrophes inside) unless it is a whole literal already;
// unchanged for other types.
String QuoteByFieldType(const String& rValue, uint16_t nType);
// True when the text is one SQL text literal: '…' with inner apostrophes
// doubled.
bool KovIsTextLiteral(const String& rValue);
// Operator and value of one criterion: « > 1000», « = 'Miller'», « LIKE 'S%'».
String MakeCriterionText(const String& rCriterion, uint16_t nType);
// A name for SQL: as it stands when plain, else quoted by the connection
// (the standard double quotes without one).
String KovSqlName(const String& rName, VrnConnection* pConnection);
// A name token as the design keeps it: without its quotes.
String KovUnquoteName(const String& rName);

String ComposeGraphicCriteria(const KovDesignGrid& rGrid, uint16_t& rOrCount, VrnConnection* pConnection = nullptr);
String ComposeGraphicOrderBy(const KovDesignGrid& rGrid, VrnConnection* pConnection = nullptr);
// The statement of the design; empty without tables.
String ComposeGraphicText(const KovGraphicDesign& rDesign, VrnConnection* pConnection = nullptr);
// Stores the statement and the windows' layouts (the list replaced) in the
// document and checks it there.
void ComposeGraphicSql(const KovGraphicDesign& rDesign, KovQueryDocSh& rDoc);

// Marks in the grid every criterion that does not make a valid condition,
// with the parser's message; false when one is marked.
bool CheckGraphicCriteria(KovDesignGrid& rGrid, VrnConnection* pConnection = nullptr);

// Fills the (empty) design from the tree and places the windows by the
// layouts; messages go to pParent through the dialog seam. True when the
// design shows the whole query.
bool ReadGraphicTree(KovGraphicDesign& rDesign, const VrnParseNode* pTree, bool bDirectSql, Window* pParent);
// The same from the document's last check, with its layouts (then emptied).
bool ReadGraphicSql(KovGraphicDesign& rDesign, KovQueryDocSh& rDoc, Window* pParent);
