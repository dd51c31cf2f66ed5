// The native document file: a round trip through a .txd file, damaged and
// incomplete files, a failed save over an old file, and the file as an
// outside reader of compound files sees it.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxCellPattern.h"
#include "core/TxDocument.h"
#include "core/TxFormulaCell.h"
#include "core/TxNamedRange.h"
#include "core/TxNativeFile.h"
#include "core/TxOutline.h"
#include "core/TxStyleSheet.h"
#include "core/TxTable.h"
#include "obitems/FontItem.h"
#include "obstore/ObStorage.h"
#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxItemSet.h"
#include "rtools/ObStream.h"

namespace {

// A directory of its own for each test, removed with all its content at the end. If it cannot be
// created, path_ stays empty and the destructor does nothing.
class TempDir {
public:
    TempDir() {
        // A writable array, because mkdtemp replaces the X characters in place.
        char templ[] = "/tmp/txd-test-XXXXXX";
        if (mkdtemp(templ)) path_ = templ;
    }
    ~TempDir() {
        if (path_.empty()) return;
        // Entries can only be removed from a directory that is writable, so its permissions are
        // set before the removal.
        chmod(path_.c_str(), 0755);
        const std::string cmd = "rm -rf '" + path_ + "'";
        (void)!std::system(cmd.c_str());
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    String Name(const std::string& name) const { return String::FromUtf8(File(name)); }
    // Counts all entries except "." and "..", hidden ones included. The save tests expect exactly
    // 1 and so notice a temporary file under whatever name it was left.
    size_t Count() const {
        size_t n = 0;
        if (DIR* d = opendir(path_.c_str())) {
            while (dirent* e = readdir(d)) n += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
            closedir(d);
        }
        return n;
    }

private:
    std::string path_;
};

// Reads byte by byte without skipping white space. A file that cannot be opened gives an empty
// string, so comparing two results means little unless one is known to have content.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Runs the command through the shell and collects its standard output. ok becomes true only for
// exit status 0, so a missing program counts as a failure just like one that ran and failed.
std::string RunCommand(const std::string& cmd, bool& ok) {
    std::string out;
    ok = false;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
    ok = pclose(p) == 0;
    return out;
}

// The number of tables Fill makes. ExpectSame looks into just these slots, so the two have to
// change together.
constexpr uint16_t kTabs = 3;

// Every cell kind, notes, a bold area, a cell style, hidden rows, page
// breaks, an outline, a named range, three tables.
void Fill(TxDocument& doc) {
    doc.GetStyleSheetPool()->CreateStandardStyles();
    doc.UpdateStyleLinks();
    doc.MakeTable(0);
    // MakeTable filled slot 0, so the appended tables become 1 and 2. A failed assertion here only
    // leaves Fill, but as Fill runs in SetUp, the test body is then not run.
    ASSERT_TRUE(doc.InsertTable(TXTAB_APPEND, String("Zweite")));
    ASSERT_TRUE(doc.InsertTable(TXTAB_APPEND, String("Dritte")));
    auto* names = new TxNamedRangeList(4, 4, doc.GetFormulaContext());
    // The list is handed over first and filled afterwards through the same pointer. Preis has to
    // be in it before the formula =Preis*2 is entered below, since the name is looked up in this
    // list.
    doc.SetRangeName(names);
    ASSERT_TRUE(names->Insert(
        new TxNamedRange(doc.GetFormulaContext(), String("Preis"), String("$A$1"), 0, 0, 0, TXNAME_SINGLEREF)));

    doc.SetValue(0, 0, 0, 4.0);
    // A large exponent and a fraction without an exact binary form need all bits of the double to
    // survive the file.
    doc.SetValue(0, 1, 0, -1.5e300);
    doc.SetValue(0, 2, 0, 0.1);
    doc.SetString(1, 0, 0, String("Text \xE4\xF6\xFC\xDF"));
    doc.SetString(1, 1, 0, String("=Preis*2"));
    doc.SetString(1, 2, 0, String("=SUMME(A1:A3)+Zweite.A1"));
    doc.SetValue(0, 0, 1, 10.0);
    doc.SetString(0, 1, 1, String("=A1*3"));
    doc.SetNote(0, 0, 0, TxNote(String("am Wert"), String("1.2.2026"), String("Autor")));
    // This position has no other content, so the note alone has to bring a cell into being and
    // through the file.
    doc.SetNote(5, 9, 0, TxNote(String("nur Notiz"), String(""), String("")));
    doc.PutCell(2, 0, 0, ObNew<TxEditCell>(String("Zeile 1\nZeile 2")));
    doc.SetNote(2, 0, 0, TxNote(String("am Edit"), String("x"), String("y")));
    // The last column and row, so that the far corner of a table is stored too.
    doc.SetString(255, 8191, 2, String("Ecke"));

    TxCellPattern bold(doc.GetPool());
    bold.GetItemSet().Put(WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
    // Covers columns 1 to 3 and rows 1 to 4. The round trip test looks at the last row inside and
    // the first one below.
    doc.ApplyPatternArea(1, 1, 3, 4, 0, bold);
    TxStyleSheet& style =
        static_cast<TxStyleSheet&>(doc.GetStyleSheetPool()->Make(String("Betont"), TX_STYLE_CELL, 0xFFFF));
    // The format is set on the style, not on the cells, so it reaches column 4 only through the
    // link from pattern to style. Cell 6/6 carries a format of its own for contrast.
    style.GetItemSet().Put(TxNumberFormatItem(10));
    doc.ApplyStyleArea(4, 0, 4, 5, 1, &style);
    doc.ApplyAttr(6, 6, 1, TxNumberFormatItem(4));

    for (uint16_t row = 7; row <= 9; ++row) doc.ShowRow(row, 0, false);
    doc.SetRowFlags(20, 0, CR_MANUALBREAK);
    doc.SetColFlags(3, 2, CR_MANUALBREAK);
    doc.SetColWidth(3, 1, 3000);
    doc.SetRowHeight(4, 1, 600);
    bool depth = false;
    // The argument true has the outline table created; the calls after it rely on it being there.
    // Rows 11 to 12 lie inside 10 to 14, which gives ExpectSame nested groups to compare.
    ASSERT_TRUE(doc.GetOutlineTable(0, true)->GetRowArray().Insert(10, 14, depth));
    ASSERT_TRUE(doc.GetOutlineTable(0)->GetRowArray().Insert(11, 12, depth));
    ASSERT_TRUE(doc.GetOutlineTable(0)->GetColArray().Insert(2, 3, depth));
    doc.CalcAll();
}

std::string NoteText(const TxDocument& doc, uint16_t c, uint16_t r, uint16_t t) {
    TxNote note;
    // A missing note gives "-", while an empty one gives "||", so the two never compare equal.
    if (!doc.GetNote(c, r, t, note)) return "-";
    return std::string(note.GetText().GetStr()) + "|" + note.GetDate().GetStr() + "|" + note.GetAuthor().GetStr();
}

std::string Where(uint16_t c, uint16_t r, uint16_t t) {
    return "cell " + std::to_string(c) + "/" + std::to_string(r) + "/" + std::to_string(t);
}

// Cell by cell, attribute by attribute, size by size.
void ExpectSame(TxDocument& a, TxDocument& b) {
    // Covers all slots, so a table that turns up where none belongs is noticed, and the loop below
    // does not ask a missing table for its cells. The fatal checks in here leave only this
    // function; the calling test goes on.
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t) ASSERT_EQ(a.HasTable(t), b.HasTable(t)) << "slot " << t;
    for (uint16_t t = 0; t < kTabs; ++t) {
        String na, nb;
        a.GetTableName(t, na);
        b.GetTableName(t, nb);
        EXPECT_EQ(na, nb) << t;
        for (uint16_t c = 0; c <= TX_MAXCOL; ++c) {
            EXPECT_EQ(a.GetColWidth(c, t), b.GetColWidth(c, t)) << "col " << c << " tab " << t;
            EXPECT_EQ(a.GetColFlags(c, t), b.GetColFlags(c, t)) << "col " << c << " tab " << t;
        }
        for (uint16_t r = 0; r <= TX_MAXROW; ++r) {
            // Fatal, unlike the checks for columns, so that one wrong range of rows does not
            // report a failure for each of its rows.
            ASSERT_EQ(a.GetRowHeight(r, t), b.GetRowHeight(r, t)) << "row " << r << " tab " << t;
            ASSERT_EQ(a.GetRowFlags(r, t), b.GetRowFlags(r, t)) << "row " << r << " tab " << t;
        }
        const TxCellPattern* lastA = nullptr;
        const TxCellPattern* lastB = nullptr;
        for (uint16_t c = 0; c <= TX_MAXCOL; ++c) {
            for (uint16_t r = 0; r <= TX_MAXROW; ++r) {
                const uint16_t kind = a.GetCellType(c, r, t);
                ASSERT_EQ(kind, b.GetCellType(c, r, t)) << Where(c, r, t);
                const TxCellPattern* pa = a.GetPattern(c, r, t);
                const TxCellPattern* pb = b.GetPattern(c, r, t);
                ASSERT_TRUE(pa && pb) << Where(c, r, t);
                // Pooled patterns are shared: a pair seen before was compared.
                if (pa != lastA || pb != lastB) {
                    // Neighbouring cells often share a pattern, so remembering the last pair saves
                    // comparing all its attributes for each cell. If only one side changes its
                    // pattern, the pair counts as new and is compared again.
                    lastA = pa;
                    lastB = pb;
                    for (uint16_t w = ATTR_PATTERN_START; w <= ATTR_PATTERN_END; ++w)
                        ASSERT_TRUE(pa->GetItem(w) == pb->GetItem(w)) << Where(c, r, t) << " which " << w;
                    const TxStyleSheet* sa = pa->GetStyleSheet();
                    const TxStyleSheet* sb = pb->GetStyleSheet();
                    // The sheets belong to two different pools, so their addresses always differ.
                    // What must agree is whether there is a style, and its name.
                    ASSERT_EQ(sa != nullptr, sb != nullptr) << Where(c, r, t);
                    if (sa) {
                        ASSERT_EQ(sa->GetName(), sb->GetName()) << Where(c, r, t);
                    }
                }
                // Patterns are compared before this point, because an empty cell can carry
                // attributes too.
                if (kind == CELLTYPE_NONE) continue;
                EXPECT_EQ(NoteText(a, c, r, t), NoteText(b, c, r, t)) << Where(c, r, t);
                String xa, xb;
                a.GetInputString(c, r, t, xa);
                b.GetInputString(c, r, t, xb);
                EXPECT_EQ(xa, xb) << Where(c, r, t);
                if (kind == CELLTYPE_VALUE) {
                    // Exact equality is intended: the displayed or edited text of a number may
                    // hide lost digits, while the stored double must come back unchanged.
                    EXPECT_EQ(a.GetValue(c, r, t), b.GetValue(c, r, t)) << Where(c, r, t);
                } else if (kind == CELLTYPE_FORMULA) {
                    // Only the formula text is compared here; the results are checked with known
                    // numbers in the round trip test.
                    a.GetFormula(c, r, t, xa);
                    b.GetFormula(c, r, t, xb);
                    EXPECT_EQ(xa, xb) << Where(c, r, t);
                } else {
                    a.GetString(c, r, t, xa);
                    b.GetString(c, r, t, xb);
                    EXPECT_EQ(xa, xb) << Where(c, r, t);
                }
            }
        }
        TxOutlineTable* oa = a.GetOutlineTable(t);
        TxOutlineTable* ob = b.GetOutlineTable(t);
        ASSERT_EQ(oa != nullptr, ob != nullptr) << t;
        if (!oa) continue;
        for (int dir = 0; dir < 2; ++dir) {
            const TxOutlineArray& ra = dir ? oa->GetRowArray() : oa->GetColArray();
            const TxOutlineArray& rb = dir ? ob->GetRowArray() : ob->GetColArray();
            // Depth and counts are fatal checks because the bounds of the first document are used
            // to index the entries of the second.
            ASSERT_EQ(ra.GetDepth(), rb.GetDepth()) << t;
            for (uint16_t l = 0; l < ra.GetDepth(); ++l) {
                ASSERT_EQ(ra.GetCount(l), rb.GetCount(l)) << t << " level " << l;
                for (uint16_t i = 0; i < ra.GetCount(l); ++i) {
                    EXPECT_EQ(ra.GetEntry(l, i)->GetStart(), rb.GetEntry(l, i)->GetStart());
                    EXPECT_EQ(ra.GetEntry(l, i)->GetSize(), rb.GetEntry(l, i)->GetSize());
                    EXPECT_EQ(ra.GetEntry(l, i)->IsHidden(), rb.GetEntry(l, i)->IsHidden());
                }
            }
        }
    }
    ASSERT_NE(b.GetRangeName(), nullptr);
    ASSERT_EQ(a.GetRangeName()->GetCount(), b.GetRangeName()->GetCount());
    // Compares by list position, so the order of the names has to survive as well as their
    // content.
    for (uint16_t i = 0; i < a.GetRangeName()->GetCount(); ++i) {
        String sa, sb;
        a.GetRangeName()->GetRange(i)->GetSymbol(sa);
        b.GetRangeName()->GetRange(i)->GetSymbol(sb);
        EXPECT_EQ(a.GetRangeName()->GetRange(i)->GetName(), b.GetRangeName()->GetRange(i)->GetName());
        EXPECT_EQ(sa, sb);
    }
}

class TxNativeFileTest : public ::testing::Test {
protected:
    void SetUp() override { Fill(doc); }
    String Saved(const std::string& name) {
        const String path = dir.Name(name);
        // Starts as 1 so that a successful save has to write ERRCODE_NONE. The checks are not
        // fatal, so the path is returned even if the save failed.
        uint32_t error = 1;
        EXPECT_TRUE(TxSaveNativeDocument(doc, path, nullptr, &error));
        EXPECT_EQ(error, ERRCODE_NONE);
        return path;
    }
    // After a failed load the document still takes tables, cells and
    // attributes.
    static void ExpectUsable(TxDocument& d, const std::string& what) {
        // Whatever was read before the failure must be gone again: a half-loaded file may not
        // leave a table behind.
        EXPECT_EQ(d.GetTableCount(), 0) << what;
        d.MakeTable(0);
        d.SetValue(0, 0, 0, 2.0);
        d.SetString(1, 0, 0, String("=A1*2"));
        TxCellPattern bold(d.GetPool());
        bold.GetItemSet().Put(WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
        d.ApplyPatternArea(0, 0, 1, 1, 0, bold);
        EXPECT_EQ(d.GetValue(0, 0, 0), 2.0) << what;
        // A1 * 2 with A1 = 2 gives 4, so formulas still compile and compute after the failed load.
        EXPECT_EQ(d.GetValue(1, 0, 0), 4.0) << what;
        EXPECT_TRUE(d.GetPattern(1, 1, 0)->GetItem(ATTR_FONT_WEIGHT) == WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD))
            << what;
    }

    // Declared before doc and so destroyed after it: the directory outlives the document.
    TempDir dir;
    TxDocument doc;
};

TEST_F(TxNativeFileTest, RoundTripComparesEqual) {
    const String path = Saved("round.txd");
    // Loaded into a document that had content and styles of its own.
    TxDocument back;
    back.GetStyleSheetPool()->CreateStandardStyles();
    back.UpdateStyleLinks();
    back.MakeTable(0);
    back.ApplyStyleArea(0, 0, 3, 3, 0, back.GetStandardCellStyle());
    // Slot 4 is not used by the saved file, so this table has to disappear on loading; ExpectSame
    // checks all slots.
    back.MakeTable(4);
    back.SetValue(9, 9, 4, 1.0);
    {
        // Patterns outside the document must not outlive the pool's items.
        TxCellPattern bold(back.GetPool());
        bold.GetItemSet().Put(WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
        back.ApplyPatternArea(0, 0, 9, 9, 0, bold);
    }
    uint32_t error = 1;
    ASSERT_TRUE(TxLoadNativeDocument(path, back, nullptr, &error));
    EXPECT_EQ(error, ERRCODE_NONE);
    // Formulas are dirty after loading and compute when read.
    auto* f = static_cast<TxFormulaCell*>(back.GetCell(1, 2, 0));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->GetDirty());
    ExpectSame(doc, back);

    // Saved again from the loaded document, both streams are the same bytes.
    const String again = dir.Name("again.txd");
    ASSERT_TRUE(TxSaveNativeDocument(back, again));
    for (const char* name : {TX_STREAM_STYLES, TX_STREAM_DOCUMENT}) {
        ObStorage s1(path, STREAM_READ), s2(again, STREAM_READ);
        auto a = s1.OpenStream(String(name), STREAM_READ);
        auto b = s2.OpenStream(String(name), STREAM_READ);
        const uint32_t n = a->GetStreamSize();
        ASSERT_EQ(n, b->GetStreamSize()) << name;
        std::vector<uint8_t> ba(n), bb(n);
        a->Read(ba.data(), n);
        b->Read(bb.data(), n);
        // Counts the equal bytes from the start, so a failure tells the position and the two
        // values instead of only that the streams differ.
        size_t diff = 0;
        while (diff < n && ba[diff] == bb[diff]) ++diff;
        EXPECT_EQ(diff, n) << name << ": first difference at " << diff << " of " << n << ": "
                           << int(diff < n ? ba[diff] : 0) << " / " << int(diff < n ? bb[diff] : 0);
    }

    EXPECT_EQ(back.GetValue(1, 1, 0), 8.0);
    // The sum is dominated by -1.5e300; the other terms are far below the precision of a double of
    // that size. The comparison allows a few units in the last place because the order of adding
    // may differ.
    EXPECT_DOUBLE_EQ(back.GetValue(1, 2, 0), 4.0 - 1.5e300 + 0.1 + 10.0);
    EXPECT_EQ(back.GetValue(0, 1, 1), 30.0);
    // Changing A1 after loading shows that the loaded formula still follows its cell: 2 * 3 = 6
    // instead of 30.
    back.SetValue(0, 0, 1, 2.0);
    back.CalcAll();
    EXPECT_EQ(back.GetValue(0, 1, 1), 6.0);
    ASSERT_NE(back.GetStyle(4, 3, 1), nullptr);
    EXPECT_EQ(back.GetStyle(4, 3, 1)->GetName(), String("Betont"));
    EXPECT_EQ(back.GetNumberFormat(4, 3, 1), 10u);
    EXPECT_EQ(back.GetCellType(2, 0, 0), CELLTYPE_EDIT);
    EXPECT_EQ(NoteText(back, 2, 0, 0), "am Edit|x|y");
    const WeightItem boldWeight(ATTR_FONT_WEIGHT, WEIGHT_BOLD);
    EXPECT_TRUE(back.GetPattern(3, 4, 0)->GetItem(ATTR_FONT_WEIGHT) == boldWeight);
    // Row 5 is directly below the bold area, which ends at row 4.
    EXPECT_FALSE(back.GetPattern(3, 5, 0)->GetItem(ATTR_FONT_WEIGHT) == boldWeight);
    EXPECT_TRUE(back.GetRowFlags(8, 0) & CR_HIDDEN);
    EXPECT_EQ(back.GetRowFlags(20, 0), CR_MANUALBREAK);
}

// The save writes its streams straight into the new file; the file has the
// bytes of the two streams put into a storage and committed.
TEST_F(TxNativeFileTest, SaveWritesTheBytesOfACommittedStorage) {
    const String path = Saved("direct.txd");
    const String committed = dir.Name("committed.txd");
    {
        // The storage lives in its own block so that it is closed before the file is read back.
        ObStorage storage(committed, STREAM_READWRITE | STREAM_TRUNC);
        ASSERT_TRUE(TxSaveNativeStreams(doc, storage));
        ASSERT_TRUE(storage.Commit());
    }
    const std::string a = ReadFile(path.ToUtf8()), b = ReadFile(committed.ToUtf8());
    // ReadFile gives an empty string for a file it cannot open, so without this check two missing
    // files would compare equal.
    EXPECT_GT(a.size(), 4096u);
    EXPECT_TRUE(a == b) << a.size() << " / " << b.size() << " bytes";
}

// Repeated texts in a column load into cells that share one block; texts
// that differ only in their last character, their case or their length, a
// text longer than the stream's buffer and one with a note stay apart.
TEST_F(TxNativeFileTest, RepeatedTextsLoadAsWritten) {
    const std::string longText(9000, 'L');
    const std::vector<std::string> texts = {
        "Kategorie", "Kategorie", "Kategorif", "kategorie", "Kategorie", "Kat", "Kategorie",
        longText,    longText,    "Kategorie", "Kategorie!", "Kategorie",
    };
    TxDocument d;
    d.GetStyleSheetPool()->CreateStandardStyles();
    d.UpdateStyleLinks();
    d.MakeTable(0);
    for (uint16_t r = 0; r < texts.size(); ++r) d.SetString(3, r, 0, String(texts[r].c_str()));
    // Row 4 holds a repeated "Kategorie". With the note it differs from the cells around it, and
    // both its text and its note have to come back.
    d.SetNote(3, 4, 0, TxNote(String("Notiz"), String(""), String("")));
    const String path = dir.Name("texts.txd");
    ASSERT_TRUE(TxSaveNativeDocument(d, path));
    TxDocument back;
    ASSERT_TRUE(TxLoadNativeDocument(path, back));
    for (uint16_t r = 0; r < texts.size(); ++r) {
        String text;
        back.GetString(3, r, 0, text);
        // Takes the length from Len, so a text cut short or run into its neighbour is noticed,
        // also for the 9000 characters.
        EXPECT_EQ(std::string(text.GetStr(), text.Len()), texts[r]) << "row " << r;
    }
    EXPECT_EQ(NoteText(back, 3, 4, 0), "Notiz||");
    // A cell given a new text leaves the others that shared its old one.
    back.SetString(3, 1, 0, String("neu"));
    String first, second;
    back.GetString(3, 0, 0, first);
    back.GetString(3, 1, 0, second);
    EXPECT_EQ(first, String("Kategorie"));
    EXPECT_EQ(second, String("neu"));
}

TEST_F(TxNativeFileTest, SaveOverAnOldFileReplacesIt) {
    const String path = Saved("over.txd");
    // The new value and the deleted table tell the new file from the old one. B2 doubles Preis,
    // which is A1, hence 198 below.
    doc.SetValue(0, 0, 0, 99.0);
    doc.DeleteTable(2);
    ASSERT_TRUE(TxSaveNativeDocument(doc, path));
    TxDocument back;
    ASSERT_TRUE(TxLoadNativeDocument(path, back));
    EXPECT_EQ(back.GetValue(0, 0, 0), 99.0);
    EXPECT_EQ(back.GetValue(1, 1, 0), 198.0);
    EXPECT_FALSE(back.HasTable(2));
    EXPECT_EQ(dir.Count(), 1u) << "no temporary file is left";
}

// Damaged and incomplete files fail to load and leave a usable document.
TEST_F(TxNativeFileTest, BadFilesFailToLoad) {
    const String good = Saved("good.txd");
    const std::string bytes = ReadFile(good.ToUtf8());
    // Makes sure that both half the file and its first 512 bytes really leave something out.
    ASSERT_GT(bytes.size(), 1024u);

    struct Row {
        const char* name;
        // A plain function pointer: the lambdas capture nothing, so the target path and the good
        // bytes come in as arguments.
        void (*make)(const std::string& path, const std::string& good);
    };
    const Row rows[] = {
        {"truncated", [](const std::string& p, const std::string& g) { WriteFile(p, g.substr(0, g.size() / 2)); }},
        {"cut to the header", [](const std::string& p, const std::string& g) { WriteFile(p, g.substr(0, 512)); }},
        {"no compound file", [](const std::string& p, const std::string&) { WriteFile(p, "Tabelle;1;2\n"); }},
        {"missing file", [](const std::string&, const std::string&) {}},
        {"wrong id",
         [](const std::string& p, const std::string& g) {
             WriteFile(p, g);
             ObStorage s(String::FromUtf8(p), STREAM_READWRITE);
             auto stream = s.OpenStream(String(TX_STREAM_DOCUMENT), STREAM_READWRITE);
             // The document stream begins with a four-byte id of 42. Overwriting it with 43 leaves
             // the rest of the stream and the storage around it intact, so the load has to fail on
             // the id alone.
             stream->Seek(0);
             *stream << uint32_t(43);
             ASSERT_TRUE(s.Commit());
         }},
        {"damaged content",
         [](const std::string& p, const std::string& g) {
             WriteFile(p, g);
             ObStorage s(String::FromUtf8(p), STREAM_READWRITE);
             auto stream = s.OpenStream(String(TX_STREAM_DOCUMENT), STREAM_READWRITE);
             // The change goes through the storage and is committed, so the compound file stays
             // well formed. The failure has to be found while the content is read, not when the
             // file is opened.
             ASSERT_TRUE(stream->SetSize(stream->GetStreamSize() / 2));
             ASSERT_TRUE(s.Commit());
         }},
        {"damaged pool",
         [](const std::string& p, const std::string& g) {
             WriteFile(p, g);
             ObStorage s(String::FromUtf8(p), STREAM_READWRITE);
             auto stream = s.OpenStream(String(TX_STREAM_STYLES), STREAM_READWRITE);
             // Three bytes less at the end damage only the last part of the pool, so most of it
             // has been read by the time the error appears.
             ASSERT_TRUE(stream->SetSize(stream->GetStreamSize() - 3));
             ASSERT_TRUE(s.Commit());
         }},
        {"no content stream",
         [](const std::string& p, const std::string& g) {
             WriteFile(p, g);
             ObStorage s(String::FromUtf8(p), STREAM_READWRITE);
             ASSERT_TRUE(s.Remove(String(TX_STREAM_DOCUMENT)));
             ASSERT_TRUE(s.Commit());
         }},
        {"no pool stream",
         [](const std::string& p, const std::string& g) {
             WriteFile(p, g);
             ObStorage s(String::FromUtf8(p), STREAM_READWRITE);
             ASSERT_TRUE(s.Remove(String(TX_STREAM_STYLES)));
             ASSERT_TRUE(s.Commit());
         }},
        {"streams of another kind",
         [](const std::string& p, const std::string&) {
             // No file exists under this path yet; opening it for writing creates an empty
             // compound file, which gets streams that do not make up a document.
             ObStorage s(String::FromUtf8(p), STREAM_READWRITE);
             auto stream = s.OpenStream(String("Book"), STREAM_READWRITE);
             *stream << uint32_t(42);
             // A storage, not a stream, under the document stream's name.
             s.OpenStorage(String(TX_STREAM_DOCUMENT), STREAM_READWRITE);
             s.OpenStream(String(TX_STREAM_STYLES), STREAM_READWRITE);
             ASSERT_TRUE(s.Commit());
         }},
    };
    int n = 0;
    for (const Row& row : rows) {
        const std::string file = dir.File("bad" + std::to_string(n++) + ".txd");
        row.make(file, bytes);
        TxDocument back;
        // Starts as success so that the failed load has to set an error of its own.
        uint32_t error = ERRCODE_NONE;
        EXPECT_FALSE(TxLoadNativeDocument(String::FromUtf8(file), back, nullptr, &error)) << row.name;
        EXPECT_NE(error, ERRCODE_NONE) << row.name;
        ExpectUsable(back, row.name);
    }
}

// Files of this process cannot grow past the given size while it lives: a
// write past it fails with EFBIG (SIGXFSZ ignored), as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // By default SIGXFSZ ends the process. It is ignored before the limit is set, and the
        // destructor goes the opposite way: limit first, handler second.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        // Only the soft limit is lowered. The hard limit stays, because without privileges a
        // process can raise its soft limit again only up to that.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    // A copy would restore the old limit a second time, possibly while another limit is meant to
    // hold.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

// A save that fails, whether the target may not be written or a stream
// cannot be, leaves the old file's bytes and no new file beside it.
TEST_F(TxNativeFileTest, FailedSaveLeavesTheOldFile) {
    const String path = Saved("old.txd");
    const std::string before = ReadFile(path.ToUtf8());
    {
        // Without pools the pool stream fails.
        TxDocument undo(TXDOC_UNDO);
        uint32_t error = ERRCODE_NONE;
        EXPECT_FALSE(TxSaveNativeDocument(undo, path, nullptr, &error));
        EXPECT_NE(error, ERRCODE_NONE);
        EXPECT_TRUE(ReadFile(path.ToUtf8()) == before);
        EXPECT_EQ(dir.Count(), 1u) << "no temporary file is left";
    }
    // The file on disk still has 4.0, so the load at the end shows which state the file holds.
    doc.SetValue(0, 0, 0, 5.0);
    {
        // A full disk (root too runs into it): every write past 4 KiB of a
        // file fails with EFBIG while the limit holds.
        FileSizeLimit limit(4096);
        uint32_t error = ERRCODE_NONE;
        EXPECT_FALSE(TxSaveNativeDocument(doc, path, nullptr, &error));
        EXPECT_NE(error, ERRCODE_NONE);
    }
    EXPECT_TRUE(ReadFile(path.ToUtf8()) == before) << "the old file is byte for byte as it was";
    EXPECT_EQ(dir.Count(), 1u) << "no temporary file is left";
    if (geteuid() != 0) {
        // A target that may not be written (root may write it anyway).
        ASSERT_EQ(chmod(path.ToUtf8().c_str(), 0444), 0);
        // The file is read-only but its directory is not, so renaming a new file over it would be
        // permitted by the system. The save has to refuse because of the target's own permissions.
        uint32_t error = ERRCODE_NONE;
        EXPECT_FALSE(TxSaveNativeDocument(doc, path, nullptr, &error));
        EXPECT_NE(error, ERRCODE_NONE);
        EXPECT_TRUE(ReadFile(path.ToUtf8()) == before);
        EXPECT_EQ(dir.Count(), 1u) << "no temporary file is left";
    }
    TxDocument back;
    ASSERT_TRUE(TxLoadNativeDocument(path, back));
    // 4.0 is the value from the first save; 5.0 would mean that a failed save had got through.
    EXPECT_EQ(back.GetValue(0, 0, 0), 4.0);
}

TEST_F(TxNativeFileTest, OlefileListsTheTwoStreams) {
    std::string python;
    for (const char* py : {"/usr/bin/python3", "python3"}) {
        bool ok = false;
        // Importing the module tests the interpreter and the package in one step; the error output
        // is dropped because a failure here is an expected answer.
        RunCommand(std::string(py) + " -c 'import olefile' 2>/dev/null", ok);
        if (ok) {
            python = py;
            break;
        }
    }
    // Skipped, not failed, because the package is optional on the machine running the tests.
    if (python.empty()) GTEST_SKIP() << "python3-olefile is not installed";
    const String path = Saved("ole.txd");
    bool ok = false;
    const std::string out =
        RunCommand(python +
                       " -c 'import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                       "print(sorted(\"/\".join(e) for e in o.listdir())); "
                       "print(o.get_size(\"TabrixDocument\"), o.openstream(\"TabrixDocument\").read(4).hex())' '" +
                       path.ToUtf8() + "'",
                   ok);
    ASSERT_TRUE(ok) << out;
    ObStorage s(path, STREAM_READ);
    const uint32_t size = s.OpenStream(String(TX_STREAM_DOCUMENT), STREAM_READ)->GetStreamSize();
    // The id 42 is 0x2a and is stored with its lowest byte first, hence 2a000000. The size comes
    // from ObStorage, so both readers have to agree on it.
    EXPECT_EQ(out, "['PlxStyleSheets', 'TabrixDocument']\n" + std::to_string(size) + " 2a000000\n");
}

}  // namespace

// LoadPool straight on a document whose patterns link styles: the pool's
// default pattern outlives the reload and must follow the new styles, not
// the deleted ones; the loaded patterns link the new styles of their names.
TEST_F(TxNativeFileTest, LoadPoolLinksPatternsToTheNewStyles) {
    MemoryStream stream;
    ASSERT_TRUE(doc.SavePool(stream));
    // The reload replaces every pooled item: no table may keep one.
    doc.DeleteAllTables();
    const PlxItemPool& pool = *doc.GetPool();
    // The pointer is taken before the reload and used after it: the default pattern stays the same
    // object while the styles it may link to are replaced.
    const auto* def = static_cast<const TxCellPattern*>(pool.GetDefaultItemPtr(ATTR_PATTERN));
    ASSERT_TRUE(def && def->GetStyleSheet());
    // Copied as text, because the style sheet itself is deleted by the reload and only its name
    // can be compared afterwards.
    const String defStyle = def->GetStyleSheet()->GetName();

    stream.Seek(0);
    ASSERT_TRUE(doc.LoadPool(stream));
    TxStyleSheetPool& styles = *doc.GetStyleSheetPool();
    // The default pattern comes first, as number 0, followed by the loaded ones. Pool slots can be
    // empty, which is why the loop tests for null.
    std::vector<const TxCellPattern*> patterns{def};
    for (uint16_t i = 0; i < pool.GetItemCount(ATTR_PATTERN); ++i)
        if (const PlxPoolItem* item = pool.GetItem(ATTR_PATTERN, i))
            patterns.push_back(static_cast<const TxCellPattern*>(item));
    bool betontSeen = false;
    for (size_t n = 0; n < patterns.size(); ++n) {
        const TxCellPattern& p = *patterns[n];
        const std::string what = n ? "pattern " + std::to_string(n) : "default pattern";
        // Every link and every parent is a style of the pool as it is now.
        const PlxItemSet* parent = p.GetItemSet().GetParent();
        bool parentKnown = !parent;
        // The mask admits all families, so First and Next pass through the whole pool. The parent
        // is compared by address only and is not read while it may still point to a deleted style.
        styles.SetSearchMask(PLX_STYLE_FAMILY_ALL, PLX_STYLE_MASK_ALL);
        for (PlxStyleSheet* s = styles.First(); s; s = styles.Next())
            parentKnown = parentKnown || parent == &s->GetItemSet();
        // Fatal, because the checks below read through the style link and the parent, which is
        // only possible if both belong to living styles.
        ASSERT_TRUE(parentKnown) << what;
        if (TxStyleSheet* sheet = p.GetStyleSheet()) {
            EXPECT_EQ(parent, &sheet->GetItemSet()) << what;
            // Find has to return this very sheet, not just one with an equal name.
            EXPECT_EQ(styles.Find(sheet->GetName(), sheet->GetFamily()), sheet) << what;
            betontSeen = betontSeen || sheet->GetName() == "Betont";
        }
        for (uint16_t w = ATTR_PATTERN_START; w <= ATTR_PATTERN_END; ++w)
            EXPECT_EQ(p.GetItem(w).Which(), w) << what << " which " << w;
    }
    ASSERT_TRUE(def->GetStyleSheet());
    EXPECT_EQ(def->GetStyleSheet()->GetName(), defStyle);
    // Without this the loop could pass on patterns that link no named style at all; Betont shows
    // that a style made by the user was linked again.
    EXPECT_TRUE(betontSeen);
}
