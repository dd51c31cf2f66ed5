/*
 * Checks the text object, a list of paragraphs with character attributes, and the engine that
 * makes, stores and reads it. Plain objects are built from a string, rich ones by setting
 * attributes in an engine and taking a text object from it. The storing tests write to a memory
 * stream and read back, covering equality, the exact bytes, the position after the read and the
 * failure on cut or damaged records. The last two tests look at the engine's own text and
 * defaults.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "obitems/ColorItem.h"
#include "obitems/FontItem.h"
#include "plxcore/PlxItemSet.h"
#include "rtools/ObStream.h"
#include "textengine/EditEngine.h"
#include "textengine/EditTextObject.h"

namespace {

// Copies the paragraphs into plain strings, so that a whole object compares with a list in one
// check.
std::vector<std::string> Paragraphs(const EditTextObject& obj) {
    std::vector<std::string> out;
    for (uint16_t i = 0; i < obj.GetParagraphCount(); ++i) out.emplace_back(obj.GetText(i).GetStr());
    return out;
}

// A text object of two paragraphs, the first with bold "ab" and a red "b".
std::unique_ptr<EditTextObject> RichText(EditEngine& engine) {
    engine.SetText(String("abc\ndef"));
    std::unique_ptr<PlxItemSet> set(engine.GetEmptyItemSet().Clone(false));
    set->Put(WeightItem(EE_CHAR_WEIGHT, WEIGHT_BOLD));
    engine.QuickSetAttribs(*set, 0, 0, 2);
    // Without this the second call would set the weight again on "b" as well, and the bold run
    // would no longer be one piece from 0 to 2.
    set->ClearItem();
    set->Put(ColorItem(EE_CHAR_COLOR, Color(COL_RED)));
    engine.QuickSetAttribs(*set, 0, 1, 2);
    return engine.CreateTextObject();
}

std::vector<uint8_t> Stored(const EditTextObject& obj) {
    MemoryStream stream;
    EXPECT_TRUE(obj.Store(stream));
    // The data belongs to the stream, which ends with this function, so the bytes are copied out.
    const uint8_t* data = stream.GetData();
    return std::vector<uint8_t>(data, data + stream.GetEndOfData());
}

}  // namespace

TEST(EditTextObject, SplitsAtEveryLineBreak) {
    // There is one paragraph more than there are breaks, so a break at the end leaves an empty
    // last one. CR followed by LF counts as a single break; in the other order they are two.
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> paras;
    } cases[] = {
        {"empty", "", {""}},
        {"one", "abc", {"abc"}},
        {"LF", "a\nb", {"a", "b"}},
        {"CR LF", "a\r\nb", {"a", "b"}},
        {"lone CR", "a\rb", {"a", "b"}},
        {"empty line", "a\r\n\r\nb", {"a", "", "b"}},
        {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
        {"trailing break", "a\n", {"a", ""}},
        {"only CR LF", "\r\n", {"", ""}},
    };
    for (const Case& c : cases) {
        EditTextObject obj{String(c.text)};
        EXPECT_EQ(Paragraphs(obj), c.paras) << c.name;
    }
}

TEST(EditTextObject, WholeTextJoinsWithTheLineEnd) {
    EditTextObject obj{String("a\r\nb\rc")};
    EXPECT_STREQ(obj.GetText().GetStr(), "a\nb\nc");
    EXPECT_STREQ(obj.GetText(EE_LINEEND_CRLF).GetStr(), "a\r\nb\r\nc");
    EXPECT_STREQ(obj.GetText(EE_LINEEND_CR).GetStr(), "a\rb\rc");
    // The object has paragraphs 0 to 2; an index past them gives an empty string.
    EXPECT_TRUE(obj.GetText(7).IsEmpty());
}

TEST(EditTextObject, CloneEqualsAndAttributesTakePart) {
    EditEngine engine;
    auto rich = RichText(engine);
    std::unique_ptr<EditTextObject> clone(rich->Clone());
    EXPECT_TRUE(*clone == *rich);
    EXPECT_TRUE(clone->HasCharAttribs());

    EditTextObject plain{String("abc\ndef")};
    // Comparing the texts alone would call these two equal.
    EXPECT_FALSE(plain == *rich) << "same text, no attributes";
    EXPECT_FALSE(EditTextObject(String("abc\ndeg")) == plain);
}

TEST(EditTextObject, AttributesOutliveTheEngine) {
    std::unique_ptr<EditTextObject> rich;
    {
        EditEngine engine;
        rich = RichText(engine);
    }
    // The engine is gone by now. The object must still hold both attributes, bold and red, with
    // items that can be read.
    ASSERT_EQ(rich->GetParagraphs()[0].attribs.size(), 2u);
    EXPECT_EQ(rich->GetParagraphs()[0].attribs[0].Which(), EE_CHAR_WEIGHT);
}

TEST(EditTextObject, QuickSetAttribsReplacesOverlappedParts) {
    EditEngine engine;
    engine.SetText(String("abcdef"));
    std::unique_ptr<PlxItemSet> set(engine.GetEmptyItemSet().Clone(false));
    set->Put(WeightItem(EE_CHAR_WEIGHT, WEIGHT_BOLD));
    engine.QuickSetAttribs(*set, 0, 0, 6);
    set->Put(WeightItem(EE_CHAR_WEIGHT, WEIGHT_LIGHT));
    engine.QuickSetAttribs(*set, 0, 2, 4);
    const auto& attribs = *engine.GetCharAttribs(0);
    ASSERT_EQ(attribs.size(), 3u);
    // Light on 2 to 4 cuts the bold run 0 to 6 in two and takes the middle, so the ranges neither
    // overlap nor leave a gap.
    const uint16_t expect[3][3] = {{0, 2, WEIGHT_BOLD}, {2, 4, WEIGHT_LIGHT}, {4, 6, WEIGHT_BOLD}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(attribs[i].GetStart(), expect[i][0]) << i;
        EXPECT_EQ(attribs[i].GetEnd(), expect[i][1]) << i;
        EXPECT_EQ(static_cast<const WeightItem&>(attribs[i].GetItem()).GetWeight(), expect[i][2]) << i;
    }
    // A range past the text is clipped to it; an empty one does nothing.
    engine.QuickSetAttribs(*set, 0, 5, 100);
    EXPECT_EQ(engine.GetCharAttribs(0)->back().GetEnd(), 6);
    // Clipped to the six characters this becomes 6 to 6, which is empty. The next call names a
    // paragraph that does not exist and changes nothing either.
    engine.QuickSetAttribs(*set, 0, 6, 100);
    engine.QuickSetAttribs(*set, 3, 0, 1);
    // The fourth run comes from the clipped call above: light on 5 to 6 shortened the last bold
    // run to 4 to 5.
    EXPECT_EQ(engine.GetCharAttribs(0)->size(), 4u);
}

TEST(EditTextObject, StoreLoadRoundTrip) {
    EditEngine engine;
    std::vector<std::unique_ptr<EditTextObject>> objects;
    // The three objects cover a default one, plain text with an empty paragraph and characters
    // beyond ASCII, and text with attributes.
    objects.push_back(std::make_unique<EditTextObject>());
    objects.push_back(std::make_unique<EditTextObject>(String("eins\nzwei\n\ndrei \xE4\xF6\xFC")));
    objects.push_back(RichText(engine));
    for (size_t i = 0; i < objects.size(); ++i) {
        MemoryStream stream;
        ASSERT_TRUE(engine.Write(stream, *objects[i])) << i;
        // A marker right behind the object: it reads back correctly only if the load stops exactly
        // where the object ends.
        stream << uint16_t(0xBEEF);
        stream.Seek(0);
        auto back = engine.Read(stream);
        ASSERT_TRUE(back) << i;
        EXPECT_TRUE(*back == *objects[i]) << i;
        uint16_t tail = 0;
        stream >> tail;
        EXPECT_EQ(tail, 0xBEEF) << "object " << i << " read more or less than it wrote";
    }
}

TEST(EditTextObject, StoredFormStartsWithVersionAndCount) {
    EditTextObject obj{String("a\nb")};
    // Numbers are two bytes, low byte first: version 1, then 2 paragraphs. Each paragraph is its
    // length, its characters and its attribute count, here 1, 'a', 0 and 1, 'b', 0, which makes 4
    // + 2 * 5 = 14 bytes.
    const std::vector<uint8_t> expect = {1, 0, 2, 0, 1, 0, 'a', 0, 0, 1, 0, 'b', 0, 0};
    EXPECT_EQ(Stored(obj), expect);
}

TEST(EditTextObject, UnknownAttributesAreSkipped) {
    EditEngine engine;
    auto rich = RichText(engine);
    MemoryStream stream;
    rich->Store(stream);
    stream << uint16_t(0xBEEF);
    stream.Seek(0);
    // With null here, unlike a read through the engine, the attributes cannot be turned into
    // items. They are dropped, but their bytes must still be stepped over, as the marker behind
    // them shows.
    auto back = EditTextObject::Create(stream, nullptr);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->HasCharAttribs());
    EXPECT_STREQ(back->GetText().GetStr(), "abc\ndef");
    uint16_t tail = 0;
    stream >> tail;
    EXPECT_EQ(tail, 0xBEEF);
}

TEST(EditTextObject, TruncatedOrDamagedRecordsFail) {
    EditEngine engine;
    const std::vector<uint8_t> bytes = Stored(*RichText(engine));
    // Every length short of the whole is tried, so the cut falls inside each field once. The read
    // must give no object and also leave an error on the stream.
    for (size_t len = 0; len < bytes.size(); ++len) {
        MemoryStream stream(bytes.data(), static_cast<uint32_t>(len));
        EXPECT_FALSE(engine.Read(stream)) << "length " << len;
        EXPECT_NE(stream.GetError(), ERRCODE_NONE) << "length " << len;
    }
    struct Damage {
        const char* name;
        size_t offset;
        uint8_t value;
    } damages[] = {
        {"version", 0, 9},
        {"no paragraphs", 2, 0},
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> bad = bytes;
        bad[d.offset] = d.value;
        // The paragraph count takes bytes 2 and 3, and it is zero only when both are.
        if (d.offset == 2) bad[3] = 0;
        MemoryStream stream(bad.data(), static_cast<uint32_t>(bad.size()));
        EXPECT_FALSE(engine.Read(stream)) << d.name;
        EXPECT_EQ(stream.GetError(), ERRCODE_IO_WRONGFORMAT) << d.name;
    }
}

TEST(EditTextObject, AttributeSizePastTheEndFails) {
    // Version 1, 65535 paragraphs, 65535 attributes, sizes -12 and -16: a
    // skip by such a size wrapped the position backwards and the load went
    // round for billions of steps.
    const std::vector<uint8_t> wrap = {0x01, 0x00, 0xff, 0xff, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00, 0xff, 0xff,
                                       0x00, 0x00, 0x00, 0x00, 0xf4, 0xff, 0xff, 0xff, 0xf0, 0xff, 0xff, 0xff};
    MemoryStream stream(wrap.data(), static_cast<uint32_t>(wrap.size()));
    // Read without a sign, f4 ff ff ff is 4294967284, far beyond the 24 bytes of this record, so
    // the load has to end with an error.
    EXPECT_FALSE(EditTextObject::Create(stream, nullptr));
    EXPECT_NE(stream.GetError(), ERRCODE_NONE);
}

TEST(EditEngine, TextInAndOut) {
    EditEngine engine;
    EXPECT_EQ(engine.GetParagraphCount(), 1);
    engine.SetText(String("a\r\nbc"));
    EXPECT_EQ(engine.GetParagraphCount(), 2);
    EXPECT_EQ(engine.GetTextLen(1), 2);
    // The break between the paragraphs counts as one character: 1 + 1 + 2 = 4.
    EXPECT_EQ(engine.GetTextLen(), 4u);
    EXPECT_STREQ(engine.GetText().GetStr(), "a\nbc");
    // A position past the last paragraph appends the new one at the end.
    engine.InsertParagraph(0xFFFF, String("z"));
    EXPECT_STREQ(engine.GetText(2).GetStr(), "z");

    auto obj = engine.CreateTextObject(34);
    EditEngine other;
    other.SetText(*obj);
    EXPECT_STREQ(other.GetText().GetStr(), "a\nbc\nz");
    EXPECT_TRUE(*other.CreateTextObject() == *obj);
    other.Clear();
    // The engine keeps at least one paragraph, so clearing leaves an empty one, just as in a new
    // engine.
    EXPECT_EQ(other.GetParagraphCount(), 1);
    EXPECT_TRUE(other.GetText().IsEmpty());
}

TEST(EditEngine, DefaultsComeFromThePoolUntilSet) {
    EditEngine engine;
    const auto& height = static_cast<const FontHeightItem&>(engine.GetDefaults().Get(EE_CHAR_FONTHEIGHT));
    EXPECT_EQ(height.GetHeight(), 351);
    engine.SetDefaultItem(FontHeightItem(EE_CHAR_FONTHEIGHT, 500, 100));
    // The item is fetched again, as the reference above was taken before the default changed.
    EXPECT_EQ(static_cast<const FontHeightItem&>(engine.GetDefaults().Get(EE_CHAR_FONTHEIGHT)).GetHeight(), 500);
    // Defaults are kept apart from the empty set, so sets cloned from it do not carry them as
    // items of their own.
    EXPECT_EQ(engine.GetEmptyItemSet().Count(), 0);
}
