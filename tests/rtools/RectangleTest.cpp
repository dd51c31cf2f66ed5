/*
 * Checks rectangles whose right and bottom edges belong to them, so a width is right - left + 1. A
 * rectangle with right below left, or bottom below top, is empty, and the tests follow that rule
 * through containment, size, union, intersection and moving. Values at the ends of the int32_t
 * range must clamp instead of wrapping.
 */
#include <gtest/gtest.h>

#include "rtools/Rectangle.h"

namespace {

TEST(Rectangle, IsInsideCountsTheEdges) {
    Rectangle r(10, 20, 30, 40);
    struct Row {
        Point p;
        bool inside;
    } rows[] = {
        {{10, 20}, true},  {{30, 40}, true},  {{20, 30}, true},  {{9, 30}, false},
        {{31, 30}, false}, {{20, 19}, false}, {{20, 41}, false}, {{-5, -5}, false},
    };
    for (const Row& row : rows) EXPECT_EQ(r.IsInside(row.p), row.inside) << row.p.x << "," << row.p.y;
    EXPECT_FALSE(Rectangle().IsInside(Point(0, 0))) << "nothing is inside an empty rectangle";
}

TEST(Rectangle, SizeAndEmptiness) {
    EXPECT_TRUE(Rectangle().IsEmpty());
    EXPECT_TRUE(Rectangle(5, 5, 4, 10).IsEmpty());
    EXPECT_FALSE(Rectangle(5, 5, 5, 5).IsEmpty());
    // The edges are inclusive: right is 3 + 10 - 1 = 12 and bottom is 4 + 20 - 1 = 23.
    Rectangle r(Point(3, 4), Size(10, 20));
    EXPECT_EQ(r, Rectangle(3, 4, 12, 23));
    EXPECT_EQ(r.GetSize(), Size(10, 20));
    EXPECT_TRUE(Rectangle(Point(3, 4), Size(0, 5)).IsEmpty());
    // The true width is 2^32, which does not fit into int32_t.
    EXPECT_EQ(Rectangle(INT32_MIN, 0, INT32_MAX, 0).GetWidth(), INT32_MAX) << "clamped";
    // Size 0 would put the right edge one below INT32_MIN; wrapping round would make a huge
    // rectangle out of an empty one.
    EXPECT_TRUE(Rectangle(Point(INT32_MIN, INT32_MIN), Size(0, 0)).IsEmpty());
}

TEST(Rectangle, UnionAndIntersection) {
    struct Row {
        const char* name;
        Rectangle a, b, unite, common;
    } rows[] = {
        {"overlap", {0, 0, 10, 10}, {5, 5, 20, 20}, {0, 0, 20, 20}, {5, 5, 10, 10}},
        {"inside", {0, 0, 10, 10}, {2, 3, 4, 5}, {0, 0, 10, 10}, {2, 3, 4, 5}},
        {"apart", {0, 0, 1, 1}, {5, 5, 6, 6}, {0, 0, 6, 6}, Rectangle()},
        {"touching edge", {0, 0, 5, 5}, {5, 0, 9, 5}, {0, 0, 9, 5}, {5, 0, 5, 5}},
        {"with empty", {1, 2, 3, 4}, Rectangle(), {1, 2, 3, 4}, Rectangle()},
        {"empty with", Rectangle(), {1, 2, 3, 4}, {1, 2, 3, 4}, Rectangle()},
    };
    // The touching rectangles share the column x = 5, so they count as overlapping.
    for (const Row& r : rows) {
        EXPECT_EQ(r.a.GetUnion(r.b), r.unite) << r.name;
        EXPECT_EQ(r.a.GetIntersection(r.b), r.common) << r.name;
        EXPECT_EQ(r.a.IsOver(r.b), !r.common.IsEmpty()) << r.name;
    }
}

TEST(Rectangle, MoveAndJustify) {
    Rectangle r(0, 0, 10, 10);
    r.Move(5, -3);
    EXPECT_EQ(r, Rectangle(5, -3, 15, 7));
    r.SetPos(Point(100, 100));
    EXPECT_EQ(r, Rectangle(100, 100, 110, 110));
    Rectangle big(0, 0, INT32_MAX - 1, 10);
    big.Move(10, 0);
    EXPECT_EQ(big.Right(), INT32_MAX) << "no overflow";
    // Left and right swap, and so do top and bottom, each pair on its own.
    Rectangle rev(10, 20, 0, 5);
    rev.Justify();
    EXPECT_EQ(rev, Rectangle(0, 5, 10, 20));
    EXPECT_TRUE(Rectangle(0, 0, 10, 10).IsInside(Rectangle(1, 1, 10, 10)));
    EXPECT_FALSE(Rectangle(0, 0, 10, 10).IsInside(Rectangle(1, 1, 11, 10)));
}

}  // namespace
