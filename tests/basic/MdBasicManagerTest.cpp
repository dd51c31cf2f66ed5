// The library manager: libraries stored with a document's compound storage
// (inside it or in storage files of their own), loaded again, found by name
// and run; the folders a library list may point into.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "MdTestRun.h"
#include "basic/MdBasicManager.h"
#include "obstore/ObStorage.h"

namespace {

namespace fs = std::filesystem;

// Saves libraries through one manager and checks them through a second one that is opened from the
// stored file, so that nothing passes between the two except what is on disk. Modules are
// assembled from a few instructions instead of being compiled, and RunMacro turns the outcome of a
// run into a text to compare. Each test works in a temporary folder with a "doc" subfolder, and
// XDG_DATA_HOME points into that folder, which puts the user's library folder under the test's
// control. The runtime object is a member of the fixture and so outlives the managers and storages
// that a test creates.
class MdBasicManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/mdlibsXXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder_ = name;
        fs::create_directory(folder_ + "/doc");
        const char* old = std::getenv("XDG_DATA_HOME");
        // The value is copied before setenv, which may invalidate the pointer from getenv.
        // hadData_ tells a variable that was unset from one that was set but empty.
        oldData_ = old ? old : "";
        hadData_ = old != nullptr;
        ::setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
    }
    void TearDown() override {
        if (hadData_) ::setenv("XDG_DATA_HOME", oldData_.c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
        // Whatever a test creates or renames stays below folder_, so one recursive removal clears
        // it.
        fs::remove_all(folder_);
    }
    String Path(const std::string& name) const { return String::FromUtf8(folder_ + "/" + name); }

    // A module whose Main prints the text.
    static void AddModule(MONDREL& lib, const char* module, const char* text) {
        // The assertions in this helper leave the helper and not the calling test. A module that
        // failed to assemble shows up later as "?" from RunMacro.
        auto image = std::make_unique<MDIMAGE>();
        String error;
        // The text is placed between quotes in the assembler source, so it must not contain a
        // quote itself. PRINT adds no line end, which is why the tests compare with the bare text.
        const std::string program = std::string(".public Main\nSTRING \"") + text + "\"\nPRINT\nLEAVE\n";
        ASSERT_TRUE(MdAssemble(program.c_str(), *image, error)) << error.GetStr();
        // The source is taken from the image here, before the next line moves the image into the
        // module.
        MDMODULE* m = lib.MAKEMODULE(String(module), image->GetSource());
        ASSERT_TRUE(m->SETIMAGE(std::move(image)));
    }
    // What the macro prints, as the spreadsheet runs it; "?" when absent.
    static std::string RunMacro(BASICMANAGER& manager, const char* library, const char* module) {
        // A run of its own for each call, so the console holds the output of this macro alone.
        MdTestRun run;
        MONDREL* lib = manager.GETLIB(String(library));
        MDMODULE* m = lib ? lib->FINDMODULE(String(module)) : nullptr;
        MDXVARIABLE* method = m ? m->FIND(String("Main"), MDXCLASS_METHOD) : nullptr;
        if (!method) return "?";
        // Reading the value of the method is what runs it; the number itself is not used.
        method->GETINTEGER();
        return run.host.console;
    }
    static void Save(BASICMANAGER& manager, const String& path) {
        // STREAM_TRUNC drops earlier content of the file, so a library removed from the manager
        // cannot survive from an older save.
        ObStorage storage(path, STREAM_READWRITE | STREAM_TRUNC);
        manager.STORE(storage);
        ASSERT_TRUE(storage.Commit());
    }

    BASICDLL dll_;
    std::string folder_;
    std::string oldData_;
    bool hadData_ = false;
};

TEST_F(MdBasicManagerTest, LibrariesGoWithTheDocument) {
    const String doc = Path("doc/a.txd");
    {
        ObStorage empty(String(), STREAM_READWRITE);
        BASICMANAGER manager(empty);
        // The standard library exists from the start, at index 0, before anything is created.
        EXPECT_EQ(manager.GETLIBCOUNT(), 1);
        // The cast selects the overload that takes an index, next to the one that takes a name.
        AddModule(*manager.GETLIB(uint16_t(0)), "Modul1", "standard");
        // A module not compiled keeps its source.
        manager.GETLIB(uint16_t(0))->MAKEMODULE(String("Entwurf"), String("Sub Main\n  Print 1\nEnd Sub"));
        ASSERT_TRUE(manager.CREATELIBARY(empty, String("Werkzeuge")));
        // Created as "Werkzeuge" and looked up in lower case. The name keeps the spelling of its
        // creation, as the reloaded manager shows.
        AddModule(*manager.GETLIB(String("werkzeuge")), "Zellen", "werkzeuge");
        EXPECT_EQ(manager.GETLIBCOUNT(), 2);
        Save(manager, doc);
        EXPECT_TRUE(manager.GetErrors().IsEmpty());
    }
    // The first manager and its storage are gone by now, so the results below can come from the
    // file alone.
    ObStorage storage(doc, STREAM_READ);
    BASICMANAGER manager(storage);
    EXPECT_TRUE(manager.GetErrors().IsEmpty());
    ASSERT_EQ(manager.GETLIBCOUNT(), 2);
    EXPECT_EQ(manager.GETLIB(uint16_t(0))->GetName(), "STANDARD");
    EXPECT_EQ(manager.GETLIB(uint16_t(1))->GetName(), "Werkzeuge");
    // An index equal to the count gives null instead of an error.
    EXPECT_EQ(manager.GETLIB(uint16_t(2)), nullptr);
    // The standard library by its exact name only; a further one in any case.
    EXPECT_EQ(manager.GETLIB(String("standard")), nullptr);
    EXPECT_EQ(RunMacro(manager, "STANDARD", "Modul1"), "standard");
    ASSERT_NE(manager.GETLIB(uint16_t(0))->FINDMODULE(String("Entwurf")), nullptr);
    EXPECT_EQ(manager.GETLIB(uint16_t(0))->FINDMODULE(String("Entwurf"))->GetSource(), "Sub Main\n  Print 1\nEnd Sub");
    // Library and module are both asked for in a different case than they were created in.
    EXPECT_EQ(RunMacro(manager, "WERKZEUGE", "zellen"), "werkzeuge");
    EXPECT_EQ(RunMacro(manager, "Fehlt", "Zellen"), "?");
    // Loaded once: a second load reads nothing.
    EXPECT_TRUE(manager.LOADLIBARY(storage, String("Werkzeuge"), false));
    EXPECT_EQ(manager.GETLIBCOUNT(), 2);
}

// $INCLUDE in a library of a stored document reads the files of the
// document's folder, and nothing outside it (error 53).
TEST_F(MdBasicManagerTest, IncludesComeFromTheDocumentsFolder) {
    const String doc = Path("doc/a.txd");
    std::ofstream(folder_ + "/doc/teil.bas") << "Sub Main\nPrint \"eingefuegt\"\nEnd Sub\n";
    // This file really exists, so the refusal below is due to its place and not to a failed
    // search.
    std::ofstream(folder_ + "/aussen.bas") << "Sub Main\nEnd Sub\n";
    {
        ObStorage empty(String(), STREAM_READWRITE);
        BASICMANAGER manager(empty);
        ASSERT_TRUE(manager.CREATELIBARY(empty, String("Werkzeuge")));
        Save(manager, doc);
    }
    ObStorage storage(doc, STREAM_READ);
    BASICMANAGER manager(storage);
    // The standard library and a further one are set up separately, so each must have received the
    // document's folder.
    for (const char* name : {"STANDARD", "Werkzeuge"}) {
        MONDREL* lib = manager.GETLIB(String(name));
        ASSERT_NE(lib, nullptr) << name;
        MdTestRun run;
        // The directive is the whole source. Main can come only from teil.bas, so a successful run
        // proves that the file was read.
        MDMODULE* inside = lib->MAKEMODULE(String("Innen"), String("' $INCLUDE: 'teil.bas'\n"));
        EXPECT_TRUE(lib->COMPILE(inside)) << name;
        EXPECT_EQ(RunMacro(manager, name, "Innen"), "eingefuegt\n") << name;
        MDMODULE* outside = lib->MAKEMODULE(String("Aussen"), String("' $INCLUDE: '../aussen.bas'\n"));
        EXPECT_FALSE(lib->COMPILE(outside)) << name;
        EXPECT_EQ(lib->GetErrorCode(), 53) << name;
    }
}

// A document moved to another folder still finds the library inside it;
// a library file moved with it is found by its relative path.
TEST_F(MdBasicManagerTest, MovedFilesAreFound) {
    const String doc = Path("doc/a.txd"), lib = Path("doc/werkzeuge.sbl");
    {
        ObStorage empty(String(), STREAM_READWRITE);
        BASICMANAGER manager(empty);
        manager.CREATELIBARY(empty, String("Innen"));
        AddModule(*manager.GETLIB(String("Innen")), "M", "innen");
        // The storage passed to CREATELIBARY decides where the library lives: "Innen" goes into
        // the document, "Aussen" into this file.
        ObStorage libFile(lib, STREAM_READWRITE);
        manager.CREATELIBARY(libFile, String("Aussen"));
        AddModule(*manager.GETLIB(String("Aussen")), "M", "aussen");
        Save(manager, doc);
        EXPECT_TRUE(manager.GetErrors().IsEmpty());
    }
    ASSERT_TRUE(fs::exists(folder_ + "/doc/werkzeuge.sbl"));
    // Both files move together and the old folder is gone. An absolute path in the list would lead
    // nowhere, so "Aussen" is found by its place relative to the document.
    fs::rename(folder_ + "/doc", folder_ + "/moved");
    ObStorage storage(Path("moved/a.txd"), STREAM_READ);
    BASICMANAGER manager(storage);
    EXPECT_TRUE(manager.GetErrors().IsEmpty());
    EXPECT_EQ(RunMacro(manager, "Innen", "M"), "innen");
    EXPECT_EQ(RunMacro(manager, "Aussen", "M"), "aussen");
    EXPECT_EQ(manager.GetStorageName(manager.GETLIB(String("Aussen"))), Path("moved/werkzeuge.sbl"));
}

// A list naming a file outside the document's folder and the user's
// library folder is refused; one in the user's library folder is taken.
TEST_F(MdBasicManagerTest, ListsOnlyReachTheAllowedFolders) {
    fs::create_directories(folder_ + "/data/tabrix/basic");
    // This folder lies beside "doc" and "data", hence outside both places a list may reach.
    fs::create_directory(folder_ + "/elsewhere");
    const String user = Path("data/tabrix/basic/eigen.sbl"), foreign = Path("elsewhere/fremd.sbl");
    const String doc = Path("doc/a.txd");
    {
        ObStorage empty(String(), STREAM_READWRITE);
        BASICMANAGER manager(empty);
        ObStorage userFile(user, STREAM_READWRITE);
        manager.CREATELIBARY(userFile, String("Eigen"));
        AddModule(*manager.GETLIB(String("Eigen")), "M", "eigen");
        ObStorage foreignFile(foreign, STREAM_READWRITE);
        manager.CREATELIBARY(foreignFile, String("Fremd"));
        AddModule(*manager.GETLIB(String("Fremd")), "M", "fremd");
        // A refused library does not fail the save of the document; it leaves an entry in the
        // error list.
        Save(manager, doc);
        // The foreign file is not written.
        ASSERT_EQ(manager.GetErrors().Count(), 1u);
        EXPECT_EQ(manager.GetErrors().Get(0).code, 5);
        EXPECT_EQ(manager.GetErrors().Get(0).reason, BASICERR_REASON_OUTSIDE);
        // Written there by hand, it is still not read.
        foreignFile.Commit();
        // This writes straight into the given storage and succeeds where STORE refused, which puts
        // a readable library into the forbidden place.
        ASSERT_TRUE(manager.IMPSTORELIBARY(manager.GETLIB(String("Fremd")), foreignFile));
        ASSERT_TRUE(foreignFile.Commit());
        // Nor removed.
        EXPECT_TRUE(manager.REMOVELIBARY(String("Fremd"), false, true));
        // The removal returns true, yet its last entry tells that the file was left alone.
        EXPECT_EQ(manager.GetErrors().Get(manager.GetErrors().Count() - 1).reason, BASICERR_REASON_OUTSIDE);
    }
    EXPECT_TRUE(ObStorage(foreign, STREAM_READ).IsContained(String("Mondrel")));
    // The document was saved before the removal, so its list still names "Fremd" and the refusal
    // on loading is really exercised.
    ObStorage storage(doc, STREAM_READ);
    BASICMANAGER manager(storage);
    EXPECT_EQ(RunMacro(manager, "Eigen", "M"), "eigen");
    EXPECT_EQ(manager.GETLIB(String("Fremd")), nullptr);
    ASSERT_EQ(manager.GetErrors().Count(), 1u);
    EXPECT_EQ(manager.GetErrors().Get(0).code, 3);
    EXPECT_EQ(manager.GetErrors().Get(0).reason, BASICERR_REASON_OUTSIDE);

    EXPECT_TRUE(BASICMANAGER::IsAllowedPath(Path("doc/sub/x.sbl"), doc));
    // The text of this path starts with the document's folder, so the ".." has to be resolved
    // before the comparison.
    EXPECT_FALSE(BASICMANAGER::IsAllowedPath(Path("doc/../elsewhere/x.sbl"), doc));
    // "docx" begins with "doc"; the comparison must end at a folder boundary and not at a common
    // prefix.
    EXPECT_FALSE(BASICMANAGER::IsAllowedPath(Path("docx/x.sbl"), doc));
}

TEST_F(MdBasicManagerTest, ErrorsAreRecorded) {
    ObStorage empty(String(), STREAM_READWRITE);
    BASICMANAGER manager(empty);
    EXPECT_FALSE(manager.REMOVELIBARY(String("STANDARD"), false, false));
    EXPECT_FALSE(manager.REMOVELIBARY(String("Fehlt"), false, false));
    EXPECT_FALSE(manager.LOADLIBARY(empty, String("Fehlt"), false));
    EXPECT_FALSE(manager.STORELIBARY(String("Fehlt")));
    // A successful call adds no entry, which keeps the count below at four for five calls.
    EXPECT_TRUE(manager.STORELIBARY(String("STANDARD")));
    const BASICERRORMANAGER& errors = manager.GetErrors();
    ASSERT_EQ(errors.Count(), 4u);
    // Code and reason of each failing call in order: removing the standard library, removing,
    // loading and storing an unknown one.
    const int expected[][2] = {{9, 0}, {6, 0}, {3, 2}, {5, 16}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(errors.Get(i).code, expected[i][0]) << i;
        EXPECT_EQ(errors.Get(i).reason, expected[i][1]) << i;
    }

    // A damaged manager stream is recorded and the standard library stays.
    ObStorage damaged(String(), STREAM_READWRITE);
    // The length is given because the data contains zero bytes, at which a C string would end.
    damaged.OpenStream(String("BasicManager"), STREAM_READWRITE)->Write("\x08\0\0\0\x10\0\0\0xxxxxxxx", 16);
    BASICMANAGER broken(damaged);
    ASSERT_EQ(broken.GetErrors().Count(), 1u);
    EXPECT_EQ(broken.GetErrors().Get(0).code, 1);
    EXPECT_NE(broken.GETLIB(uint16_t(0)), nullptr);
}

}  // namespace
