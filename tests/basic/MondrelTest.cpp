// Libraries, modules and the run-time library table: finding names, the
// factory, the stored form of a library, error texts and breakpoints.
#include <gtest/gtest.h>

#include <string>

#include "MdTestRun.h"
#include "basic/MdRtl.h"
#include "basic/MdTextPortions.h"
#include "rtools/ObStream.h"

namespace {

// The lookup is given the name in lower case and must return the member under the table's own
// spelling. The count is fixed by number, so a new table entry means changing it here.
TEST(MdRtl, EveryEntryOfTheTableIsFound) {
    BASICDLL dll;
    MDXREF<MONDREL> lib(new MONDREL);
    uint16_t count = 0;
    const MDRTLENTRY* table = MdRtlTable(count);
    EXPECT_EQ(count, 104);  // with MsgBox
    for (uint16_t i = 0; i < count; ++i) {
        String lower(table[i].name);
        lower.ToLower();
        MDXVARIABLE* found = lib->FIND(lower, MDXCLASS_ANY);
        // ASSERT, because found is dereferenced right after; a null must end the test here.
        ASSERT_NE(found, nullptr) << table[i].name;
        EXPECT_EQ(found->GetName(), table[i].name);
        EXPECT_TRUE(found->IsSet(MDFLAG_RTL));
        // The second lookup gives the member the first one made.
        EXPECT_EQ(lib->FIND(String(table[i].name), MDXCLASS_ANY), found) << table[i].name;
    }
    // Between "Abs" and "Asc": the scan stops at "Asc".
    EXPECT_EQ(lib->FIND(String("Abt"), MDXCLASS_ANY), nullptr);
    EXPECT_EQ(lib->FIND(String("Zzz"), MDXCLASS_ANY), nullptr);
}

// Constants and properties of the run-time library are ordinary members found by name. The table
// gives their values as text, so True must read "True" and not a number.
TEST(MdRtl, ConstantsAndProperties) {
    const struct {
        const char* name;
        const char* value;
    } rows[] = {
        {"V_INTEGER", "2"}, {"V_STRING", "8"}, {"V_EMPTY", "0"}, {"ATTR_DIRECTORY", "16"},
        {"ATTR_ARCHIVE", "32"}, {"True", "True"}, {"False", "False"}, {"Err", "0"}, {"Erl", "0"},
    };
    BASICDLL dll;
    MDXREF<MONDREL> lib(new MONDREL);
    for (const auto& row : rows) {
        MDXVARIABLE* member = lib->FIND(String(row.name), MDXCLASS_ANY);
        ASSERT_NE(member, nullptr) << row.name;
        // Copying the member into a new variable is what reads its value; the text is then taken
        // from the copy.
        MDXREF<MDXVARIABLE> value(new MDXVARIABLE(*member));
        EXPECT_STREQ(value->GETSTRING().GetStr(), row.value) << row.name;
    }
    // Assigning Err while nothing runs raises nothing.
    lib->FIND(String("Err"), MDXCLASS_ANY)->PUTLONG(65536);
    EXPECT_FALSE(MONDREL::ISRUNNING());
}

// FIND ignores case and respects the class asked for: "@mdrtl" is found as any class but not as a
// method, and a module's name gives the module itself as an object.
TEST(Mondrel, FindsNames) {
    MdTestRun run;
    MONDREL& lib = run.Library();
    MDMODULE* a = run.Module(".public Main\nLEAVE\n.public Hilfe\nLEAVE\n", "Auswertung");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(lib.FINDMODULE(String("auswertung")), a);
    EXPECT_EQ(lib.FINDMODULE(String("Fehlt")), nullptr);
    EXPECT_EQ(lib.FIND(String("@mdrtl"), MDXCLASS_ANY), lib.GetRtl());
    EXPECT_EQ(lib.FIND(String("@mdrtl"), MDXCLASS_METHOD), nullptr);
    EXPECT_EQ(lib.FIND(String("Auswertung"), MDXCLASS_OBJECT), a);
    // A module's name as a method is its Main.
    MDXVARIABLE* main = lib.FIND(String("Auswertung"), MDXCLASS_METHOD);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetName(), "Main");
    EXPECT_EQ(lib.FIND(String("hilfe"), MDXCLASS_METHOD)->GetName(), "Hilfe");
    // A hidden module takes its methods out of the library's search, though they still exist.
    a->SetFlag(MDFLAG_HIDDEN);
    EXPECT_EQ(lib.FIND(String("Hilfe"), MDXCLASS_METHOD), nullptr);
    lib.CLEAR();
    EXPECT_EQ(lib.GetModules().Count(), 0u);
    // Clearing a library that is already empty must work as well.
    lib.CLEAR();
}

// The first library creates the factory, later ones only raise the count, and the factory goes
// with the last one. The test needs a count of 0 at the start, so no other test may leave a
// library behind.
TEST(Mondrel, TheFactoryLivesWhileALibraryDoes) {
    const uint16_t before = GETMDAPPDATA()->libraryCount;
    ASSERT_EQ(before, 0);
    MDXREF<MONDREL> one(new MONDREL);
    MDFACTORY* factory = GETMDAPPDATA()->factory;
    ASSERT_NE(factory, nullptr);
    {
        // A library inside another one counts like any other, and the factory pointer must stay
        // the same.
        MDXREF<MONDREL> two(new MONDREL(one.get()));
        EXPECT_EQ(GETMDAPPDATA()->factory, factory);
        EXPECT_EQ(GETMDAPPDATA()->libraryCount, 2);
        // The class is found by name without regard to case. The object is held in the block and
        // thus released before the library two.
        MDXREF<MDXOBJECT> made(MDXBASE::CreateObject(String("mondrelmodule")));
        EXPECT_NE(dynamic_cast<MDMODULE*>(made.get()), nullptr);
    }
    EXPECT_EQ(GETMDAPPDATA()->libraryCount, 1);
    // Assigning an empty reference drops the last library. After that CreateObject no longer knows
    // the class and gives null.
    one = MDXREF<MONDREL>();
    EXPECT_EQ(GETMDAPPDATA()->factory, nullptr);
    EXPECT_EQ(MDXBASE::CreateObject(String("Mondrel")), nullptr);
}

TEST(Mondrel, StoredLibraryLoadsBackAndRuns) {
    MemoryStream stored;
    {
        // The block ends the first run before the second begins. The host is global and a run's
        // destructor sets it to null, so a run ending later would take away the second one's
        // console. stored stands outside, so its bytes outlast the run.
        MdTestRun run;
        // The text after .src becomes the image's source, and the helper hands it on to the
        // module. That is why GetSource gives "Sub Main" after loading.
        MDMODULE* m = run.Module(".src Sub Main\n.public Main\nSTRING \"geladen\"\nPRINT\nLEAVE\n", "Modul1");
        m->SetComment(String("Notiz"));
        // A module with source but no image must survive storing too; it comes back without
        // methods and cannot be disassembled.
        run.Library().MAKEMODULE(String("OhneCode"), String("Sub X"));
        ASSERT_TRUE(MDXBASE::Store(stored, run.Library()));
    }
    MdTestRun run;
    MemoryStream in(stored.GetData(), stored.GetEndOfData());
    MDXREF<MDXBASE> loaded(MDXBASE::Load(in));
    auto* lib = dynamic_cast<MONDREL*>(loaded.get());
    ASSERT_NE(lib, nullptr);
    ASSERT_EQ(lib->GetModules().Count(), 2u);
    MDMODULE* m = lib->FINDMODULE(String("Modul1"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetSource(), "Sub Main");
    EXPECT_EQ(m->GetComment(), "Notiz");
    MDMODULE* empty = lib->FINDMODULE(String("OhneCode"));
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->GetImage());
    EXPECT_EQ(empty->GetMethods().Count(), 0u);
    MDXVARIABLE* main = lib->FIND(String("Main"), MDXCLASS_METHOD);
    ASSERT_NE(main, nullptr);
    // The copy runs Main in the loaded library. Its output still reaches run.host, since the host
    // is not tied to the run's own library.
    MDXREF<MDXVARIABLE> value(new MDXVARIABLE(*main));
    EXPECT_EQ(run.host.console, "geladen");
    String listing;
    EXPECT_TRUE(lib->DISASSEMBLE(m, listing));
    EXPECT_FALSE(lib->DISASSEMBLE(empty, listing));
}

TEST(Mondrel, ADamagedStoredModuleIsRefused) {
    MemoryStream stored;
    {
        MdTestRun run;
        run.Module(".public Main\nJUMP weiter\nweiter: LEAVE\n");
        ASSERT_TRUE(MDXBASE::Store(stored, run.Library()));
    }
    std::vector<uint8_t> bytes(stored.GetData(), stored.GetData() + stored.GetEndOfData());
    // The jump's target, behind the code record's 8-byte header.
    bool patched = false;
    // A code record begins with 'P' 'C', so its first instruction lies at i + 8 and the jump's
    // target starts at i + 9. The bound i + 11 keeps these reads inside the bytes.
    for (size_t i = 0; i + 11 < bytes.size(); ++i) {
        if (bytes[i] == 'P' && bytes[i + 1] == 'C' && bytes[i + 8] == 0x49) {
            bytes[i + 9] = 0x40;
            patched = true;
        }
    }
    // If no jump was found the bytes are unchanged, and the test would say nothing about damage.
    ASSERT_TRUE(patched);
    MdTestRun run;
    MemoryStream in(bytes.data(), uint32_t(bytes.size()));
    MDXREF<MDXBASE> loaded(MDXBASE::Load(in));
    // One damaged module makes the load of the whole library fail; no library without it is
    // returned.
    EXPECT_EQ(loaded.get(), nullptr);
}

// CERROR passes on the answer of the error link, which is false here, and marks the error as one
// of the compiler. RTERROR takes that mark away again. A code without a text of its own, such as
// 999, gives the general message.
TEST(Mondrel, ErrorTexts) {
    MdTestRun run;
    MONDREL& lib = run.Library();
    const String name("Rechne");
    EXPECT_FALSE(lib.CERROR(35, name, 3, 1, 6));  // no host answer: the compile stops
    EXPECT_EQ(run.errors.text, "Sub oder Function nicht definiert: Rechne");
    EXPECT_TRUE(lib.IsCompileError());
    EXPECT_EQ(run.errors.line, 3);
    lib.RTERROR(999, 4, 1, 2);
    EXPECT_EQ(run.errors.text, "BASIC-Fehler.");
    EXPECT_FALSE(lib.IsCompileError());
    // A long argument is kept whole.
    String longName;
    longName.Fill(2000, 'x');
    lib.MAKEERRORTEXT(35, &longName);
    // The first 35 is the length of "Sub oder Function nicht definiert: " with its final blank;
    // that it equals the error code is chance.
    EXPECT_EQ(lib.GetErrorText().Len(), 35 + 2000);

    // A library without links answers for itself: no change at a break, and false for an error.
    // With nothing running there is also no error number and no active method.
    MDXREF<MONDREL> quiet(new MONDREL);
    EXPECT_EQ(quiet->BREAKHDL(), MD_BREAK_NOCHANGE);
    EXPECT_FALSE(quiet->ERRORHDL());
    EXPECT_EQ(MONDREL::GETERR(), 0);
    EXPECT_EQ(MONDREL::GETACTIVEMETHOD(0), nullptr);
}

// The program is inspected from the host's Reschedule, which is called while it runs. Level 0 is
// the method being executed, level 1 its caller, and beyond the outermost one there is null. seen
// is overwritten at each call, so the last one counts.
TEST(Mondrel, ActiveMethodsAndLocalsOfTheRunningProgram) {
    MdTestRun run;
    std::string seen;
    run.host.onReschedule = [&] {
        MDMETHOD* inner = MONDREL::GETACTIVEMETHOD(0);
        MDMETHOD* outer = MONDREL::GETACTIVEMETHOD(1);
        seen = std::string(inner ? inner->GetName().GetStr() : "-") + "/" + (outer ? outer->GetName().GetStr() : "-");
        if (MDXARRAY* locals = inner ? inner->GETLOCALS() : nullptr; locals && locals->Get(0))
            seen += "/" + std::string(locals->Get(0)->GetName().GetStr()) + "=" + locals->Get(0)->GETSTRING().GetStr();
        EXPECT_EQ(MONDREL::GETACTIVEMETHOD(2), nullptr);
    };
    std::string program = ".pool Innen local\n.sym zaehler Integer\n.public Main\nARGC0\nCALL \"Innen\"\nLEAVE\n.public Innen\nCONST 7\nSTORE L0 Integer\n";
    // The NOPs keep Innen busy after it has stored 7, so that a Reschedule falls into it while the
    // local variable already has its value.
    for (int i = 0; i < 40; ++i) program += "NOP\n";
    program += "LEAVE\n";
    run.Run(program.c_str());
    EXPECT_EQ(seen, "Innen/Main/zaehler=7");
}

TEST(Mondrel, RunHintsGoToTheLibrariesOfTheTree) {
    struct Listener : PlxListener {
        std::string hints;
        // Other hints pass through here too; those of another type or id add nothing to the text.
        void Notify(PlxBroadcaster&, const PlxHint& hint) override {
            if (auto* h = dynamic_cast<const MDXVARHINT*>(&hint))
                hints += h->GetId() == MDXHINT_RUNSTART ? "start " : h->GetId() == MDXHINT_RUNEND ? "end " : "";
        }
    };
    MdTestRun run;
    MDXREF<MONDREL> root(new MONDREL);
    // The tree is linked in both directions: the root holds the library, and the library knows its
    // parent. The run happens in the inner library, yet the root must announce it as well.
    root->INSERT(&run.Library());
    run.Library().SetParentLibrary(root.get());
    Listener atRoot, atLib;
    atRoot.StartListening(root->GetBroadcaster());
    atLib.StartListening(run.Library().GetBroadcaster());
    run.Run(".public Main\nLEAVE\n");
    EXPECT_EQ(atRoot.hints, "start end ");
    EXPECT_EQ(atLib.hints, "start end ");
    // The library belongs to run, so it is taken out of the root before the root is released.
    root->REMOVE(&run.Library());
}

// Module b is made a listener of a method that belongs to a. Reading the method notifies b, which
// does not own it and raises MDERR_FOREIGN.
TEST(MdModule, MethodsOfAnotherModuleAreRefused) {
    MdTestRun run;
    MDMODULE* a = run.Module(".public Main\nLEAVE\n", "A");
    MDMODULE* b = run.Module(".public Zwei\nLEAVE\n", "B");
    MDXVARIABLE* main = a->MDXOBJECT::FIND(String("Main"), MDXCLASS_METHOD);
    b->StartListening(main->GetBroadcaster());
    MDXREF<MDXVARIABLE> value(new MDXVARIABLE(*main));
    EXPECT_EQ(MDXBASE::GETERROR(), MDERR_FOREIGN);
    // The error is held statically and not in the library, so it would otherwise still be set in
    // the tests that follow.
    MDXBASE::RESETERROR();
}

TEST(MdModule, GlobalsArePropertiesAndFunctionsHaveLineRanges) {
    MdTestRun run;
    MDMODULE* m = run.Module(".pool 0 global\n.sym Summe Long\n.sym Name String\n.public Main Variant 1 4\nLEAVE\n"
                             ".public Zwei Integer 5 9\nLEAVE\n");
    ASSERT_EQ(m->GetProperties().Count(), 2u);
    EXPECT_EQ(m->GetProperties().Get(1)->GetName(), "Name");
    EXPECT_EQ(m->GetProperties().Get(1)->GetUserValue(), 2u);
    EXPECT_EQ(m->GETFUNCTIONFORLINE(6)->GetName(), "Zwei");
    EXPECT_EQ(m->GETFUNCTIONFORLINE(10), nullptr);
    // A module without an image must bear the breakpoint calls; setting one is answered with
    // false.
    MDMODULE none(String("leer"));
    none.CLEARALLBP();
    EXPECT_FALSE(none.SETBP(1));
}

}  // namespace

namespace {

TEST(MdTextPortions, InsertRemoveAndWalk) {
    // Start size and growth step are both 4, so the fifth insert raises the capacity to 8.
    MDTEXTPORTIONS p(4, 4);
    for (uint16_t i = 0; i < 5; ++i) p.INSERT(MDTEXTPORTION{1, uint16_t(i * 10), uint16_t(i * 10 + 5), i}, p.Count());
    EXPECT_EQ(p.Count(), 5);
    EXPECT_EQ(p.Capacity(), 8);
    const MDTEXTPORTION two[] = {{2, 0, 1, 7}, {2, 2, 3, 8}};
    // Inserting two at position 1 turns the kinds 0 1 2 3 4 into 0 7 8 1 2 3 4, and the REMOVE
    // below restores the first order.
    p.INSERT(two, 2, 1);
    EXPECT_EQ(p[1].kind, 7);
    EXPECT_EQ(p[3].kind, 1);  // the old second one moved up
    p.REMOVE(1, 2);
    EXPECT_EQ(p[1].kind, 1);
    std::string seen;
    // The lambda captures nothing, so it can be passed as a plain function pointer; the string it
    // writes to comes in through data.
    auto collect = [](const MDTEXTPORTION& x, void* data) {
        *static_cast<std::string*>(data) += std::to_string(x.kind);
        return x.kind < 2;
    };
    p._FOREACH(0, 5, collect, &seen);
    EXPECT_EQ(seen, "012");  // stops at the first false
    seen.clear();
    p._FOREACH(3, 3, collect, &seen);
    // A range that reaches past the 5 portions is refused as a whole and not cut to fit, so seen
    // stays empty.
    p._FOREACH(0, 6, collect, &seen);  // past the count
    EXPECT_EQ(seen, "");
    p.REMOVE(0, 4);
    EXPECT_EQ(p.Count(), 1);
    // Removing gives room back: one portion left needs only one step of 4.
    EXPECT_EQ(p.Capacity(), 4);
}

// The older library layout: tag "BL", a word, the module count, one image each.
TEST(Mondrel, OlderLayoutOfModules) {
    MdTestRun run;
    MemoryStream out;
    // Stored with the low byte first, 0x4C42 is the letters "BL"; the 0x4D42 further down is "BM"
    // and must be refused.
    out << uint16_t(0x4C42) << uint32_t(0) << int16_t(2);
    for (const char* name : {".name Erstes\n.public Main\nSTRING \"eins\"\nPRINT\nLEAVE\n", ".name Zweites\n.public Zwei\nLEAVE\n"}) {
        MDIMAGE image;
        String error;
        ASSERT_TRUE(MdAssemble(name, image, error));
        image.SAVE(out);
    }
    MemoryStream in(out.GetData(), out.GetEndOfData());
    ASSERT_TRUE(run.Library().LOADOLDMODULES(in));
    ASSERT_EQ(run.Library().GetModules().Count(), 2u);
    EXPECT_NE(run.Library().FINDMODULE(String("zweites")), nullptr);
    // The module got its name from the image's .name line. Called as a method, that name leads to
    // its Main.
    EXPECT_EQ(run.Call("Erstes"), "eins");

    MemoryStream wrong;
    wrong << uint16_t(0x4D42) << uint32_t(0) << int16_t(0);
    MemoryStream wrongIn(wrong.GetData(), wrong.GetEndOfData());
    EXPECT_FALSE(run.Library().LOADOLDMODULES(wrongIn));
    MemoryStream none;
    // A negative count means no modules and is not an error.
    none << uint16_t(0x4C42) << uint32_t(0) << int16_t(-1);
    MemoryStream noneIn(none.GetData(), none.GetEndOfData());
    EXPECT_TRUE(run.Library().LOADOLDMODULES(noneIn));
}

}  // namespace

namespace {

// The library exists before the resources do and still takes the error, only without a text. Error
// 11 has its text under resource 13011, and both ways of asking give the same string.
TEST(BasicDll, ErrorTextsComeThroughIt) {
    MDXREF<MONDREL> lib(new MONDREL);
    lib->MAKEERRORTEXT(11, nullptr);
    EXPECT_TRUE(lib->GetErrorText().IsEmpty());  // no resource manager yet
    {
        BASICDLL dll;
        EXPECT_EQ(BASICRESID(13011).GetString(), "Division durch Null.");
        lib->MAKEERRORTEXT(11, nullptr);
        EXPECT_EQ(lib->GetErrorText(), "Division durch Null.");
    }
    // The object deregisters itself at the end of its block.
    EXPECT_EQ(BASICDLL::Get(), nullptr);
}

}  // namespace
