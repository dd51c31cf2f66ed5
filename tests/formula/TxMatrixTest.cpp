/*
 * Checks the formula matrix at its edges and through its copy operations: size limits, access
 * outside the dimensions, the mix of numbers and texts, cloning and the assignments. The tests
 * lean on slots running row by row, so slot = row * columns + column, and on a value of slot + 1
 * that shows where an element came from. Texts are the delicate part: a text belongs to one matrix
 * and has to go when a number takes its place, so the copy tests change or destroy the source
 * before they read the copy.
 */
#include <string>

#include <gtest/gtest.h>

#include "formula/TxMatrix.h"

namespace {

std::string Str(const String& s) { return std::string(s.GetStr(), s.Len()); }

// A 2 x 3 matrix: numbers 1..6 row by row, with texts at the given slots.
std::unique_ptr<TxMatrix> Make2x3(std::initializer_list<uint32_t> textSlots = {}) {
    auto m = TxMatrix::Make(2, 3);
    // Slot i holds i + 1, or "t" plus the slot number where a text is asked for: slot 4 is row 1,
    // column 1 and holds 5 or "t4". Assignments relies on the leading 't' to tell source texts
    // from older ones.
    for (uint32_t i = 0; i < 6; ++i) m->SetValueAt(double(i + 1), i);
    for (uint32_t i : textSlots) m->SetStringAt(String("t") + String(uint16_t(i)), i);
    return m;
}

TEST(TxMatrixTest, SizeLimits) {
    struct Row {
        const char* name;
        uint16_t rows, cols;
        bool made;
    } rows[] = {
        {"0 x 5", 0, 5, true},
        {"1 x 1", 1, 1, true},
        {"8191 x 1", 8191, 1, true},
        {"1 x 8191", 1, 8191, true},
        {"8192 x 1", 8192, 1, false},
        {"91 x 91 (8281)", 91, 91, false},
        {"64 x 127 (8128)", 64, 127, true},
        {"65535 x 65535", 65535, 65535, false},
    };
    for (const Row& r : rows) {
        // The limit is on the product, not on either dimension: 64 * 127 = 8128 fits, 91 * 91 =
        // 8281 does not. 65535 * 65535 = 4294836225 is beyond a signed 32-bit int, so it also
        // tests the width of the multiplication.
        auto m = TxMatrix::Make(r.rows, r.cols);
        EXPECT_EQ(m != nullptr, r.made) << r.name;
        if (m) {
            EXPECT_EQ(m->GetRows(), r.rows) << r.name;
            EXPECT_EQ(m->GetCols(), r.cols) << r.name;
        }
        // The constructor itself never gives more than 8191 elements.
        TxMatrix direct(r.rows, r.cols);
        EXPECT_LE(direct.GetCount(), TXMATRIX_MAXELEMENTS) << r.name;
    }
}

TEST(TxMatrixTest, EmptyMatrixAnswersOutside) {
    TxMatrix m(0, 4);
    // The presets differ from the expected 0 and 4, so GetSize must have written both.
    uint16_t r = 9, c = 9;
    m.GetSize(r, c);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(c, 4);
    m.SetValue(5.0, 0, 0);
    m.SetString(String("x"), 0, 0);
    EXPECT_EQ(m.GetValue(0, 0), 0.0);
    EXPECT_TRUE(m.GetString(0, 0).IsEmpty());
    // Starts as true so that the false below can only come from GetElement, which has to set the
    // flag even when it returns no slot.
    bool isText = true;
    EXPECT_EQ(m.GetElement(0, 0, isText), nullptr);
    EXPECT_FALSE(isText);
    EXPECT_FALSE(m.HasTextFlags());

    // The cast selects the constructor that takes its shape from another matrix; a null shape
    // gives no elements.
    TxMatrix shaped(static_cast<const TxMatrix*>(nullptr));
    EXPECT_EQ(shaped.GetCount(), 0u);
}

TEST(TxMatrixTest, ElementKinds) {
    auto m = Make2x3();
    EXPECT_FALSE(m->HasTextFlags());
    m->SetString(String("abc"), 1, 0);
    EXPECT_TRUE(m->HasTextFlags());
    EXPECT_TRUE(m->IsString(1, 0));
    EXPECT_FALSE(m->IsNumber(3));
    // The other elements stay numbers.
    for (uint32_t i : {0u, 1u, 2u, 4u, 5u}) {
        EXPECT_TRUE(m->IsNumber(i)) << i;
        EXPECT_EQ(m->GetValueAt(i), double(i + 1)) << i;
    }
    EXPECT_EQ(Str(m->GetString(1, 0)), "abc");
    // Reading a text slot as a number gives 0.0, not the 4.0 it held before.
    EXPECT_EQ(m->GetValue(1, 0), 0.0);
    bool isText = false;
    const TxMatrixSlot* slot = m->GetElement(1, 0, isText);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(isText);
    EXPECT_EQ(Str(*slot->pText), "abc");

    // A number over a text frees the text and clears its flag.
    m->SetValue(7.5, 1, 0);
    EXPECT_FALSE(m->IsString(1, 0));
    EXPECT_EQ(m->GetValue(1, 0), 7.5);
    EXPECT_TRUE(m->GetString(1, 0).IsEmpty());
    // A text over a text replaces it.
    m->SetString(String("x"), 0, 2);
    m->SetString(String("y"), 0, 2);
    EXPECT_EQ(Str(m->GetString(0, 2)), "y");

    // Outside the dimensions nothing is stored.
    m->SetValue(1.0, 2, 0);
    // Slot 6 is the first one past the 2 x 3 elements, the same place that row 2, column 0 would
    // compute to.
    m->SetStringAt(String("z"), 6);
    EXPECT_EQ(m->GetValue(2, 0), 0.0);
    EXPECT_FALSE(m->IsString(0, 3));
}

TEST(TxMatrixTest, CloneIsDeep) {
    auto m = Make2x3({1, 4});
    auto c = m->Clone();
    ASSERT_NE(c, nullptr);
    // Changing the source and then destroying it would show up in the clone if the two shared a
    // text block.
    m->SetString(String("changed"), 0, 1);
    m.reset();
    EXPECT_EQ(Str(c->GetString(0, 1)), "t1");
    EXPECT_EQ(Str(c->GetStringAt(4)), "t4");
    EXPECT_EQ(c->GetValueAt(5), 6.0);
}

TEST(TxMatrixTest, Assignments) {
    struct Row {
        const char* name;
        uint16_t rows, cols;  // receiver
        bool withText;        // source has texts at slots 1 and 4
        bool receiverText;    // receiver held a text before
        int op;               // 0 Assign, 1 AssignTransposed, 2 AssignTopLeft
        // False where the sizes do not suit a 2 x 3 source: Assign wants 2 x 3, AssignTransposed
        // wants 3 x 2, and AssignTopLeft wants a receiver no larger in either direction. A refused
        // assignment leaves the receiver as it was.
        bool changes;
    } rows[] = {
        {"assign same size", 2, 3, false, false, 0, true},
        {"assign same size with texts", 2, 3, true, false, 0, true},
        {"assign other size", 3, 2, false, false, 0, false},
        {"assign numbers over texts", 2, 3, false, true, 0, true},
        {"transposed", 3, 2, true, false, 1, true},
        {"transposed numbers over texts", 3, 2, false, true, 1, true},
        {"transposed wrong size", 2, 3, false, false, 1, false},
        {"top left 1 x 2", 1, 2, true, false, 2, true},
        {"top left numbers over texts", 2, 2, false, true, 2, true},
        {"top left too large", 3, 1, false, false, 2, false},
    };
    for (const Row& r : rows) {
        auto src = r.withText ? Make2x3({1, 4}) : Make2x3();
        TxMatrix dst(r.rows, r.cols);
        // No source element is negative, so -1.0 marks a slot that was not written.
        for (uint32_t i = 0; i < dst.GetCount(); ++i) dst.SetValueAt(-1.0, i);
        if (r.receiverText) dst.SetStringAt(String("old"), 0);
        switch (r.op) {
        case 0:
            dst.Assign(*src);
            break;
        case 1:
            dst.AssignTransposed(*src);
            break;
        default:
            dst.AssignTopLeft(*src);
            break;
        }
        for (uint16_t i = 0; i < dst.GetRows(); ++i) {
            for (uint16_t j = 0; j < dst.GetCols(); ++j) {
                // Maps a receiver position back to its source: transposed, receiver (2,1) reads
                // source (1,2), which is slot 5 with the value 6.
                uint16_t si = r.op == 1 ? j : i, sj = r.op == 1 ? i : j;
                if (!r.changes) {
                    if (r.receiverText && i == 0 && j == 0) continue;
                    EXPECT_EQ(dst.GetValue(i, j), -1.0) << r.name;
                    continue;
                }
                EXPECT_EQ(dst.IsString(i, j), src->IsString(si, sj)) << r.name << " " << i << "," << j;
                if (src->IsString(si, sj)) {
                    EXPECT_EQ(Str(dst.GetString(i, j)), Str(src->GetString(si, sj))) << r.name;
                } else {
                    EXPECT_EQ(dst.GetValue(i, j), src->GetValue(si, sj)) << r.name << " " << i << "," << j;
                }
            }
        }
        if (r.changes && !r.withText) {
            EXPECT_FALSE(dst.HasTextFlags()) << r.name;
        }
        // The source is untouched; texts were copied, not shared.
        src.reset();
        for (uint32_t i = 0; i < dst.GetCount(); ++i)
            if (dst.IsStringAt(i)) {
                // The source is gone here, so the characters come from the receiver's own copy; a
                // leftover "old" would start with 'o'.
                EXPECT_EQ(dst.GetStringAt(i)[0], 't') << r.name;
            }
    }
}

TEST(TxMatrixTest, TransposeOntoItself) {
    auto m = TxMatrix::Make(2, 2);
    m->SetValue(1, 0, 0);
    m->SetValue(2, 0, 1);
    m->SetString(String("c"), 1, 0);
    m->SetValue(4, 1, 1);
    // Source and receiver are one object, so 2 and "c" have to change places without either being
    // overwritten before it is read.
    m->AssignTransposed(*m);
    EXPECT_EQ(Str(m->GetString(0, 1)), "c");
    EXPECT_EQ(m->GetValue(1, 0), 2.0);
    EXPECT_EQ(m->GetValue(1, 1), 4.0);
}

}  // namespace
