/*
 * Checks how a stored area follows inserts, deletes, moves and copies of cells. A case gives the
 * changed block, the shift, and the area before and after; the test hands the six numbers of a
 * copied Box to UpdateAreaReference, which changes them in place, and then compares the answer and
 * the Box. CountOnlyDocument supplies the table count that limits the table numbers. Two further
 * tests cover a count of 0 and areas whose cells are all deleted.
 */
#include <gtest/gtest.h>

#include "core/TxAreaUpdate.h"

namespace {

// The name lookups fail for any input, so a case can depend on the number of tables but not on
// their names.
class CountOnlyDocument : public TxDocumentNames {
public:
    explicit CountOnlyDocument(uint16_t count) : count_(count) {}
    uint16_t GetTableCount() const override { return count_; }
    bool GetTableName(uint16_t, String& name) const override {
        name = String();
        return false;
    }
    bool GetTableIndex(const String&, uint16_t& tab) const override {
        tab = 0;
        return false;
    }

private:
    uint16_t count_;
};

// col1, row1, tab1, col2, row2, tab2
struct Box {
    // Both corners belong to the box: {0, 10, 0, 255, 8191, 0} covers rows 10 to 8191 of table 0.
    // The table comes last in each corner.
    uint16_t c1, r1, t1, c2, r2, t2;
    friend bool operator==(const Box&, const Box&) = default;
};

// gtest uses this to print a Box when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.c1 << "," << b.r1 << "," << b.t1 << ")-(" << b.c2 << "," << b.r2 << "," << b.t2 << ")";
}

struct Case {
    const char* name;
    // 0 is an insert or delete, 1 a copy and 2 a move.
    uint16_t mode;
    // For mode 0 these are the cells that shift, at their old place. For mode 2 it is the
    // destination, and the source is found by taking the shift away: columns 4 to 5 with dx = 3
    // came from columns 1 to 2.
    Box changed;
    int16_t dx, dy, dz;
    Box area;
    // True does not mean that the area changed: mode 0 answers true for an area it leaves in
    // place. False comes from a copy, an unknown mode, or a move whose source does not hold the
    // whole area.
    bool answer;
    Box expected;
};

constexpr Box kAllRowsFrom10{0, 10, 0, 255, 8191, 0};

// In mode 0 an edge inside the changed block shifts by itself, so rows 5 to 12 become 5 to 14 when
// two rows go in at row 10. The block must span the area's full width; one over columns 0 to 1
// leaves an area over columns 0 to 2 alone. A negative shift deletes the rows just before the
// block: start 10 with dy = -5 removes 5 to 9. A start among them goes to 10 - 5 = 5, and an end
// among them to 4.
const Case kCases[] = {
    // Inserting 2 rows at row 10 over all columns.
    {"insert rows moves area below", 0, kAllRowsFrom10, 0, 2, 0, {0, 11, 0, 2, 19, 0}, true, {0, 13, 0, 2, 21, 0}},
    {"insert rows leaves area above", 0, kAllRowsFrom10, 0, 2, 0, {0, 0, 0, 2, 4, 0}, true, {0, 0, 0, 2, 4, 0}},
    {"insert rows widens area across", 0, kAllRowsFrom10, 0, 2, 0, {0, 5, 0, 2, 12, 0}, true, {0, 5, 0, 2, 14, 0}},
    {"insert rows keeps last column 255",
     0,
     kAllRowsFrom10,
     0,
     2,
     0,
     {0, 11, 0, 255, 19, 0},
     true,
     {0, 13, 0, 255, 21, 0}},
    {"insert rows on another table",
     0,
     {0, 10, 1, 255, 8191, 1},
     0,
     2,
     0,
     {0, 11, 0, 2, 19, 0},
     true,
     {0, 11, 0, 2, 19, 0}},
    {"insert rows only under some columns",
     0,
     {0, 10, 0, 1, 8191, 0},
     0,
     2,
     0,
     {0, 11, 0, 2, 19, 0},
     true,
     {0, 11, 0, 2, 19, 0}},
    // No wrap: what is pushed past row 8191 or column 255 stops there.
    {"insert rows cuts area at last row",
     0,
     kAllRowsFrom10,
     0,
     2,
     0,
     {0, 8000, 0, 2, 8191, 0},
     true,
     {0, 8002, 0, 2, 8191, 0}},
    {"insert rows pushes area off the end",
     0,
     kAllRowsFrom10,
     0,
     2,
     0,
     {0, 8190, 0, 2, 8191, 0},
     true,
     {0, 8191, 0, 2, 8191, 0}},
    {"insert columns cuts area at IV",
     0,
     {0, 0, 0, 255, 8191, 0},
     5,
     0,
     0,
     {253, 0, 0, 255, 3, 0},
     true,
     {255, 0, 0, 255, 3, 0}},
    // Deleting columns 3..4: the update covers columns 5.. with dx = -2.
    {"delete columns shifts left", 0, {5, 0, 0, 255, 8191, 0}, -2, 0, 0, {5, 0, 0, 7, 2, 0}, true, {3, 0, 0, 5, 2, 0}},
    {"delete columns leaves area left",
     0,
     {5, 0, 0, 255, 8191, 0},
     -2,
     0,
     0,
     {0, 0, 0, 2, 2, 0},
     true,
     {0, 0, 0, 2, 2, 0}},
    // Deleting rows 5..9: the update covers rows 10.. with dy = -5.
    {"delete rows shrinks area across",
     0,
     {0, 10, 0, 255, 8191, 0},
     0,
     -5,
     0,
     {0, 2, 0, 2, 20, 0},
     true,
     {0, 2, 0, 2, 15, 0}},
    // The start among the deleted rows moves to the first row after them
    // (row 10, now row 5); the rows 6..9 are gone from the area.
    {"delete rows start among deleted",
     0,
     {0, 10, 0, 255, 8191, 0},
     0,
     -5,
     0,
     {0, 6, 0, 2, 20, 0},
     true,
     {0, 5, 0, 2, 15, 0}},
    // The end among the deleted rows moves to the last row before them.
    {"delete rows end among deleted",
     0,
     {0, 10, 0, 255, 8191, 0},
     0,
     -5,
     0,
     {0, 0, 0, 0, 9, 0},
     true,
     {0, 0, 0, 0, 4, 0}},
    {"delete the area's last row", 0, {0, 10, 0, 255, 8191, 0}, 0, -1, 0, {0, 0, 0, 0, 9, 0}, true, {0, 0, 0, 0, 8, 0}},
    {"delete columns end among deleted",
     0,
     {3, 0, 0, 255, 8191, 0},
     -1,
     0,
     0,
     {0, 0, 0, 2, 0, 0},
     true,
     {0, 0, 0, 1, 0, 0}},
    // A database range over rows 10..20 (the examples users meet).
    {"delete rows 18..22 cuts the end",
     0,
     {0, 23, 0, 255, 8191, 0},
     0,
     -5,
     0,
     {0, 10, 0, 3, 20, 0},
     true,
     {0, 10, 0, 3, 17, 0}},
    {"delete rows 8..12 cuts the start",
     0,
     {0, 13, 0, 255, 8191, 0},
     0,
     -5,
     0,
     {0, 10, 0, 3, 20, 0},
     true,
     {0, 8, 0, 3, 15, 0}},
    // Rows 8000..8191: the changed area starts one past the last row.
    {"delete rows through the last row",
     0,
     {0, 8192, 0, 255, 8192, 0},
     0,
     -192,
     0,
     {0, 7990, 0, 3, 8100, 0},
     true,
     {0, 7990, 0, 3, 7999, 0}},
    {"delete rows never turns area around",
     0,
     {0, 10, 0, 255, 8191, 0},
     0,
     -5,
     0,
     {0, 8, 0, 2, 12, 0},
     true,
     {0, 5, 0, 2, 7, 0}},
    // Tables: values 0..count are kept, never wrapped to table 0.
    {"insert table shifts tables", 0, {0, 0, 1, 255, 8191, 255}, 0, 0, 1, {0, 0, 1, 3, 3, 2}, true, {0, 0, 2, 3, 3, 3}},
    {"insert table does not wrap", 0, {0, 0, 0, 255, 8191, 255}, 0, 0, 1, {0, 0, 3, 3, 3, 3}, true, {0, 0, 3, 3, 3, 3}},
    // Moving the block B2:C3 by 3 columns: the destination is E2:F3.
    {"move takes area inside block", 2, {4, 1, 0, 5, 2, 0}, 3, 0, 0, {1, 1, 0, 2, 1, 0}, true, {4, 1, 0, 5, 1, 0}},
    {"move leaves area around block", 2, {4, 1, 0, 5, 2, 0}, 3, 0, 0, {0, 0, 0, 3, 3, 0}, false, {0, 0, 0, 3, 3, 0}},
    {"move left", 2, {0, 0, 0, 1, 0, 0}, -3, 0, 0, {3, 0, 0, 4, 0, 0}, true, {0, 0, 0, 1, 0, 0}},
    {"move to another table", 2, {1, 1, 1, 2, 2, 1}, 0, 0, 1, {1, 1, 0, 2, 2, 0}, true, {1, 1, 1, 2, 2, 1}},
    {"move down to last row",
     2,
     {0, 8190, 0, 0, 8191, 0},
     0,
     8000,
     0,
     {0, 190, 0, 0, 191, 0},
     true,
     {0, 8190, 0, 0, 8191, 0}},
    // Copies never move stored areas; unknown modes neither.
    {"copy", 1, {0, 0, 0, 255, 8191, 0}, 1, 1, 0, {0, 0, 0, 2, 2, 0}, false, {0, 0, 0, 2, 2, 0}},
    {"unknown mode", 7, {0, 0, 0, 255, 8191, 0}, 1, 1, 0, {0, 0, 0, 2, 2, 0}, false, {0, 0, 0, 2, 2, 0}},
};

}  // namespace

TEST(TxAreaUpdateTest, Cases) {
    // With three tables the highest table number kept is 3, which is why the case at table 3 stays
    // there when a table is inserted.
    const CountOnlyDocument doc(3);
    for (const Case& c : kCases) {
        // The call writes through its arguments, so it works on a copy and leaves the case table
        // as it is.
        Box b = c.area;
        const bool answer =
            UpdateAreaReference(&doc, c.mode, c.changed.c1, c.changed.r1, c.changed.t1, c.changed.c2, c.changed.r2,
                                c.changed.t2, c.dx, c.dy, c.dz, b.c1, b.r1, b.t1, b.c2, b.r2, b.t2);
        EXPECT_EQ(answer, c.answer) << c.name;
        EXPECT_EQ(b, c.expected) << c.name;
    }
}

TEST(TxAreaUpdateTest, MoveWithoutTablesDoesNotDivideByZero) {
    // A document without tables (or none at all) has a table count of 0.
    const CountOnlyDocument empty(0);
    // Both casts are needed, because a braced list in a range for must have elements of one type.
    for (const TxDocumentNames* doc :
         {static_cast<const TxDocumentNames*>(&empty), static_cast<const TxDocumentNames*>(nullptr)}) {
        Box b{1, 1, 0, 2, 2, 0};
        // Moves B2:C3 from table 0 to table 1. The area is the source block itself, so the answer
        // is true even with a table count of 0.
        EXPECT_TRUE(UpdateAreaReference(doc, 2, 1, 1, 1, 2, 2, 1, 0, 0, 1, b.c1, b.r1, b.t1, b.c2, b.r2, b.t2));
        EXPECT_EQ(b.c1, 1);
        // Leaves open whether the table stays 0 or becomes 1; a larger number would mean a wrong
        // limit.
        EXPECT_LE(b.t1, 1);
    }
}

TEST(TxAreaUpdateTest, AreaWhollyDeletedIsGone) {
    const CountOnlyDocument doc(3);
    // The deleted rows run from the block's start plus the shift up to the row before the block:
    // 24 - 15 = 9 up to 23 covers 10 to 20 completely. In the last case row 21 survives the
    // deletion of 10 to 20, so that area is not gone.
    struct GoneCase {
        const char* name;
        Box changed;
        int16_t dx, dy;
        Box area;
        bool gone;
    };
    const GoneCase cases[] = {
        {"rows 9..23 over 10..20", {0, 24, 0, 255, 8191, 0}, 0, -15, {0, 10, 0, 3, 20, 0}, true},
        {"rows 10..20 exactly", {0, 21, 0, 255, 8191, 0}, 0, -11, {0, 10, 0, 3, 20, 0}, true},
        {"rows 8000..8191 over 8100..8191", {0, 8192, 0, 255, 8192, 0}, 0, -192, {0, 8100, 0, 3, 8191, 0}, true},
        {"column B under B1", {2, 0, 0, 255, 8191, 0}, -1, 0, {1, 0, 0, 1, 0, 0}, true},
        {"rows 10..20 of 10..21", {0, 21, 0, 255, 8191, 0}, 0, -11, {0, 10, 0, 3, 21, 0}, false},
    };
    for (const GoneCase& c : cases) {
        Box b = c.area;
        // Starts as the opposite of the expected value, so the call must write the flag in both
        // cases. The flag is an optional last argument, which the other tests leave out.
        bool gone = !c.gone;
        EXPECT_TRUE(UpdateAreaReference(&doc, 0, c.changed.c1, c.changed.r1, c.changed.t1, c.changed.c2, c.changed.r2,
                                        c.changed.t2, c.dx, c.dy, 0, b.c1, b.r1, b.t1, b.c2, b.r2, b.t2, &gone));
        EXPECT_EQ(gone, c.gone) << c.name;
        if (c.gone) {
            // The coordinates of a deleted area are not changed and the answer is still true, so
            // the flag is what tells a caller that the area no longer exists.
            EXPECT_EQ(b, c.area) << c.name << ": left as it was";
        }
    }
}
