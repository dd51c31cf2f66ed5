/*
 * These tests drive ObStorage, a compound file with named streams and sub-storages, and
 * ObStorageWriter, which writes such a file in one pass. Most follow one path: open a storage for
 * writing, fill streams through the shift operators or Write, Commit, then open the file again and
 * compare. Changes stay in memory until the root's Commit, so many checks look at the file on disk
 * before or after that call. Opening a stream or sub-storage gives an object even on failure, and
 * the error is read from it. The later tests make a save fail on purpose and require the old file
 * to be unchanged with nothing left beside it.
 */
#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ObstoreTestUtil.h"
#include "obstore/ObStorage.h"

namespace {

constexpr uint16_t MODE_READ = 0x0801;       // read, deny all
constexpr uint16_t MODE_READWRITE = 0x0803;  // read and write, deny all

// Writes the storage every round-trip test starts from: two streams at the
// top and a sub-storage with one stream, as a document with a BASIC library
// looks. The style stream is larger than 4096 bytes so that it lies in the
// file's big sectors; the others stay in the small-sector stream.
bool WriteSample(const String& path) {
    ObStorage storage(path, MODE_READWRITE);
    if (!storage.IsOpen()) return false;
    {
        // The inner block ends the streams and the sub-storage before the Commit below, so what
        // they buffered has been handed over by then. This stream comes to 24 bytes: 4 for the
        // number, 10 for the text, 8 for the double and 2 for the short.
        auto doc = storage.OpenStream("TabrixDocument", MODE_READWRITE, 1);
        *doc << uint32_t(42) << String("Tabelle1") << double(3.25) << int16_t(-7);
        auto pool = storage.OpenStream("PlxStyleSheets", MODE_READWRITE, 1);
        // 3000 values of two bytes make 6000 bytes, above the threshold of 4096.
        for (uint32_t i = 0; i < 3000; ++i) *pool << uint16_t(i);
        auto lib = storage.OpenStorage("Mondrel", MODE_READWRITE);
        auto module = lib->OpenStream("Library1", MODE_READWRITE);
        *module << String("Sub Main") << uint8_t(0);
        // An error stays set on a stream once it occurs, so one look after the writes covers them.
        // Returning here skips the Commit, and no file is made.
        if (doc->GetError() || pool->GetError() || lib->GetError() || module->GetError()) return false;
    }
    storage.SetClassId(ObClassId{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    return storage.Commit();
}

}  // namespace

TEST(ObStorageTest, RoundTripReadsBackEveryStreamAndSubStorage) {
    TempDir dir;
    String path = dir.Name("sample.txd");
    ASSERT_TRUE(WriteSample(path));

    ObStorage storage(path, MODE_READ);
    ASSERT_TRUE(storage.IsOpen());
    EXPECT_EQ(storage.GetError(), ERRCODE_NONE);
    EXPECT_FALSE(storage.IsWritable());

    auto doc = storage.OpenStream("TabrixDocument", MODE_READ);
    // The start values differ from the stored ones, so a read that does nothing fails the
    // comparisons below.
    uint32_t id = 0;
    String table;
    double value = 0;
    int16_t small = 0;
    *doc >> id >> table >> value >> small;
    EXPECT_EQ(doc->GetError(), ERRCODE_NONE);
    EXPECT_EQ(id, 42u);
    EXPECT_EQ(table, "Tabelle1");
    EXPECT_EQ(value, 3.25);
    EXPECT_EQ(small, -7);

    auto pool = storage.OpenStream("PlxStyleSheets", MODE_READ);
    EXPECT_EQ(pool->GetStreamSize(), 6000u);
    bool same = true;
    // The loop stops at the first wrong value, which gives one failure and not thousands.
    for (uint32_t i = 0; i < 3000 && same; ++i) {
        uint16_t v = 0;
        *pool >> v;
        same = v == i;
    }
    EXPECT_TRUE(same);
    EXPECT_EQ(pool->GetError(), ERRCODE_NONE);

    auto lib = storage.OpenStorage("Mondrel", MODE_READ);
    ASSERT_TRUE(lib->IsOpen());
    auto module = lib->OpenStream("Library1", MODE_READ);
    String text;
    uint8_t end = 1;
    *module >> text >> end;
    EXPECT_EQ(text, "Sub Main");
    EXPECT_EQ(end, 0);

    EXPECT_EQ(storage.GetClassId(), (ObClassId{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    auto list = storage.GetElementList();
    // Three and not four: the list covers the top level, and Library1 belongs to the sub-storage.
    ASSERT_EQ(list.size(), 3u);
    size_t streams = 0, storages = 0;
    // The conditional picks one of the two counters itself, not a copy, and the increment acts on
    // it.
    for (const auto& e : list) (e.isStorage ? storages : streams)++;
    EXPECT_EQ(streams, 2u);
    EXPECT_EQ(storages, 1u);
}

TEST(ObStorageTest, ElementKinds) {
    TempDir dir;
    String path = dir.Name("kinds.txd");
    ASSERT_TRUE(WriteSample(path));
    ObStorage storage(path, MODE_READ);
    ASSERT_TRUE(storage.IsOpen());

    // contained is true for a stream and for a storage alike, and IsContained and HasElement must
    // agree on it. The other two columns tell the kinds apart.
    struct Row {
        const char* name;
        bool contained, stream, storage;
    } rows[] = {
        {"TabrixDocument", true, true, false},
        {"tabrixdocument", true, true, false},  // compound files compare names without case
        {"PlxStyleSheets", true, true, false},
        {"Mondrel", true, false, true},
        {"MONDREL", true, false, true},
        {"Book", false, false, false},
        {"Library1", false, false, false},  // lives one level down
        {"", false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(storage.IsContained(r.name), r.contained);
        EXPECT_EQ(storage.HasElement(r.name), r.contained);
        EXPECT_EQ(storage.IsStream(r.name), r.stream);
        EXPECT_EQ(storage.IsStorage(r.name), r.storage);
    }
    auto lib = storage.OpenStorage("Mondrel", MODE_READ);
    EXPECT_TRUE(lib->IsStream("Library1"));
    // A stream is no storage and a storage no stream.
    EXPECT_NE(storage.OpenStorage("TabrixDocument", MODE_READ)->GetError(), ERRCODE_NONE);
    EXPECT_NE(storage.OpenStream("Mondrel", MODE_READ)->GetError(), ERRCODE_NONE);
}

TEST(ObStorageTest, MissingStreamIsCreatedOnlyForWriting) {
    TempDir dir;
    String path = dir.Name("new.kvq");
    {
        ObStorage storage(path, MODE_READWRITE);
        ASSERT_TRUE(storage.IsOpen());
        EXPECT_EQ(storage.GetError(), ERRCODE_NONE);
        // Asking with read mode must not create the stream, even though this storage could. The
        // result is still an object that can be asked for its error.
        auto missing = storage.OpenStream("QRY", MODE_READ);
        EXPECT_EQ(missing->GetError(), ERRCODE_IO_NOTEXISTS);
        EXPECT_FALSE(storage.IsContained("QRY"));
        // Clears the error state before the writing half, so the Commit below is judged by that
        // half alone.
        storage.ResetError();

        auto qry = storage.OpenStream("QRY", MODE_READWRITE);
        EXPECT_EQ(qry->GetError(), ERRCODE_NONE);
        EXPECT_TRUE(storage.IsStream("QRY"));
        *qry << String("SELECT * FROM kunden");
        EXPECT_FALSE(access(dir.File("new.kvq").c_str(), F_OK) == 0) << "nothing is written before Commit";
        EXPECT_TRUE(storage.Commit());
    }
    ObStorage storage(path, MODE_READ);
    ASSERT_TRUE(storage.IsOpen());
    // Asked for writing in a read-only storage: a missing stream is not made,
    // an existing one opens for reading and refuses writes.
    EXPECT_EQ(storage.OpenStream("Other", MODE_READWRITE)->GetError(), ERRCODE_IO_ACCESSDENIED);
    auto qry = storage.OpenStream("QRY", MODE_READWRITE);
    String sql;
    *qry >> sql;
    EXPECT_EQ(sql, "SELECT * FROM kunden");
    EXPECT_FALSE(qry->IsWritable());
    *qry << uint8_t(1);
    // The same stream has just read its text correctly, so the error comes from the write. Commit
    // and Remove on the read-only storage answer false in the same way.
    EXPECT_EQ(qry->GetError(), ERRCODE_IO_CANTWRITE);
    EXPECT_FALSE(storage.Commit());
    EXPECT_FALSE(storage.Remove("QRY"));
}

TEST(ObStorageTest, RewriteShrinksRemovesAndKeepsUntouchedStreams) {
    TempDir dir;
    String path = dir.Name("edit.txd");
    ASSERT_TRUE(WriteSample(path));
    {
        ObStorage storage(path, MODE_READWRITE);
        ASSERT_TRUE(storage.IsOpen());
        auto pool = storage.OpenStream("PlxStyleSheets", MODE_READWRITE, 1);
        // Emptying the stream first is what shortens it: overwriting two bytes in place would
        // leave a stream of 6000.
        ASSERT_TRUE(pool->SetSize(0));  // as the document shell's Save does
        *pool << uint16_t(0xBEEF);
        EXPECT_TRUE(storage.Remove("Mondrel"));
        // The first Remove already counts inside this storage before any Commit, so the second
        // finds nothing to remove.
        EXPECT_FALSE(storage.Remove("Mondrel"));
        // Nothing is put into this sub-storage. It must still be in the file after the Commit, as
        // an empty one.
        auto keep = storage.OpenStorage("Neu", MODE_READWRITE);
        EXPECT_TRUE(keep->IsOpen());
        ASSERT_TRUE(storage.Commit());
    }
    ObStorage storage(path, MODE_READ);
    ASSERT_TRUE(storage.IsOpen());
    auto pool = storage.OpenStream("PlxStyleSheets", MODE_READ);
    // From 6000 bytes to 2, the stream falls below the 4096 threshold, so it also moves from the
    // big sectors to the small ones.
    EXPECT_EQ(pool->GetStreamSize(), 2u);
    uint16_t v = 0;
    *pool >> v;
    EXPECT_EQ(v, 0xBEEF);
    EXPECT_FALSE(storage.IsContained("Mondrel"));
    EXPECT_TRUE(storage.IsStorage("Neu"));
    auto doc = storage.OpenStream("TabrixDocument", MODE_READ);
    uint32_t id = 0;
    *doc >> id;
    // This stream was never opened during the edit, so Commit had to carry its bytes over from the
    // old file.
    EXPECT_EQ(id, 42u);
}

// The document shell keeps its two streams open while the document is open
// and saves into them again: Commit must take what their buffers still hold.
TEST(ObStorageTest, CommitTakesBytesOfStreamsStillOpen) {
    TempDir dir;
    String path = dir.Name("open.txd");
    ObStorage storage(path, MODE_READWRITE);
    auto doc = storage.OpenStream("TabrixDocument", MODE_READWRITE, 1);
    *doc << uint32_t(42) << uint32_t(1);
    ASSERT_TRUE(storage.Commit());
    // SetSize(0) must also bring the write position back to the start. If it stayed at 8, the next
    // 12 bytes would end at 20, and the size check below expects 12.
    ASSERT_TRUE(doc->SetSize(0));
    *doc << uint32_t(42) << uint32_t(2) << uint32_t(3);
    ASSERT_TRUE(storage.Commit());

    // The writing storage and its stream are still alive here, so what the reader finds was put
    // there by Commit and not by a destructor.
    ObStorage reader(path, MODE_READ);
    auto back = reader.OpenStream("TabrixDocument", MODE_READ);
    uint32_t id = 0, a = 0, b = 0;
    *back >> id >> a >> b;
    EXPECT_EQ(back->GetError(), ERRCODE_NONE);
    EXPECT_EQ(back->GetStreamSize(), 12u);
    EXPECT_EQ(a, 2u);
    EXPECT_EQ(b, 3u);
}

TEST(ObStorageTest, RevertDropsUncommittedChanges) {
    TempDir dir;
    String path = dir.Name("revert.txd");
    ASSERT_TRUE(WriteSample(path));
    ObStorage storage(path, MODE_READWRITE);
    ASSERT_TRUE(storage.Remove("TabrixDocument"));
    // The stream is let go at once. Creating it is enough to enter the name in the storage, and
    // Revert has to take that name out again.
    storage.OpenStream("Extra", MODE_READWRITE);
    ASSERT_TRUE(storage.Revert());
    EXPECT_TRUE(storage.IsStream("TabrixDocument"));
    EXPECT_FALSE(storage.IsContained("Extra"));
    // The sub-storage is part of the root's uncommitted state and answers false when asked to
    // revert alone.
    EXPECT_FALSE(storage.OpenStorage("Mondrel", MODE_READ)->Revert()) << "only the root reverts";
}

TEST(ObStorageTest, BadNamesAreRefused) {
    ObStorage storage(String(), MODE_READWRITE);  // temporary, in memory
    ASSERT_TRUE(storage.IsOpen());
    // The last name has 32 characters, 26 letters and 6 digits, one more than a compound file can
    // hold. The 31-character name further down is accepted.
    const char* bad[] = {"", "a/b", "a\\b", "a:b", "a!b", "abcdefghijklmnopqrstuvwxyz123456"};
    for (const char* name : bad) {
        SCOPED_TRACE(name);
        EXPECT_NE(storage.OpenStream(name, MODE_READWRITE)->GetError(), ERRCODE_NONE);
        EXPECT_NE(storage.OpenStorage(name, MODE_READWRITE)->GetError(), ERRCODE_NONE);
    }
    // A refused name must leave no entry behind. This has to be checked before the next line,
    // which adds a valid stream.
    EXPECT_TRUE(storage.GetElementList().empty());
    EXPECT_EQ(storage.OpenStream("abcdefghijklmnopqrstuvwxyz12345", MODE_READWRITE)->GetError(), ERRCODE_NONE);
    EXPECT_TRUE(storage.Commit()) << "a temporary storage has nothing to write";
}

TEST(ObStorageTest, NamesOutsideAsciiSurviveTheFile) {
    TempDir dir;
    String path = dir.Name("umlaut.txd");
    // The literal is split because a hex escape takes as many hex digits as follow: written in one
    // piece, the c of "cher" would become part of the escape.
    String name(
        "B\xFC"
        "cher");  // Bücher
    {
        ObStorage storage(path, MODE_READWRITE);
        *storage.OpenStream(name, MODE_READWRITE) << uint8_t(7);
        ASSERT_TRUE(storage.Commit());
    }
    ObStorage storage(path, MODE_READ);
    ASSERT_TRUE(storage.IsStream(name));
    ASSERT_EQ(storage.GetElementList().size(), 1u);
    EXPECT_EQ(storage.GetElementList()[0].name, name);
}

// ---------------------------------------------------------------- damaged files

TEST(ObStorageTest, DamagedFilesFailToOpen) {
    TempDir dir;
    String good = dir.Name("good.txd");
    ASSERT_TRUE(WriteSample(good));
    std::string bytes = ReadWholeFile(dir.File("good.txd"));
    // The cuts below assume a file well beyond its 512-byte header, so that each of them takes
    // away something that is needed.
    ASSERT_GT(bytes.size(), 4096u);

    struct Row {
        const char* what;
        std::string content;
    } rows[] = {
        {"empty file", ""},
        {"plain text", "Name;Wert\r\nAlpha;1\r\nBeta;2\r\n"},
        {"signature only", bytes.substr(0, 8)},
        {"header only", bytes.substr(0, 512)},
        {"cut in half", bytes.substr(0, bytes.size() / 2)},
        {"last sector missing", bytes.substr(0, bytes.size() - 512)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        WriteWholeFile(dir.File("bad.txd"), r.content);
        ObStorage storage(dir.Name("bad.txd"), MODE_READ);
        EXPECT_FALSE(storage.IsOpen());
        EXPECT_EQ(storage.GetError(), ERRCODE_IO_WRONGFORMAT);
        // A storage that did not open still gives a stream object, so callers can read from it
        // without a null check.
        auto stream = storage.OpenStream("TabrixDocument", MODE_READ);
        uint32_t id = 1;
        *stream >> id;
        EXPECT_NE(stream->GetError(), ERRCODE_NONE);
        // A failed read sets the variable to zero and does not leave the 1 in it, so code that
        // skips the error check gets a fixed value.
        EXPECT_EQ(id, 0u);
        EXPECT_TRUE(storage.GetElementList().empty());

        // Opened for writing it is not taken for an empty storage either:
        // a Commit would destroy what is there.
        ObStorage writer(dir.Name("bad.txd"), MODE_READWRITE);
        EXPECT_FALSE(writer.IsOpen());
        EXPECT_FALSE(writer.Commit());
        // The failed Commit must leave the damaged bytes as they were, since they may be the one
        // copy there is.
        EXPECT_EQ(ReadWholeFile(dir.File("bad.txd")), r.content);

        // The same content given as a memory block must be refused in the same way as from a file.
        auto memory = ObStorage::OpenMemory(r.content.data(), uint32_t(r.content.size()));
        EXPECT_FALSE(memory->IsOpen());
    }
    ObStorage missing(dir.Name("nowhere.txd"), MODE_READ);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.GetError(), ERRCODE_IO_NOTEXISTS);

    // The counterpart to the rows above: the uncut bytes do open from memory, so the refusals come
    // from the cuts.
    auto memory = ObStorage::OpenMemory(bytes.data(), uint32_t(bytes.size()));
    EXPECT_TRUE(memory->IsStream("TabrixDocument"));
}

// --------------------------------------------------------- a save never damages

namespace {

// While it lives the kernel refuses every write past 64 KB, as a full disk
// does. The signal that would end the program is ignored, so the write
// answers the error.
class SmallFileLimit {
public:
    // The signal is ignored before the limit is set, so no write can meet the limit while the
    // signal would still end the program. The hard limit stays as it was, which is what lets the
    // destructor raise the soft one again. If a step fails, set_ stays false and the test can tell
    // through IsSet.
    SmallFileLimit() : handler_(std::signal(SIGXFSZ, SIG_IGN)) {
        if (getrlimit(RLIMIT_FSIZE, &old_) != 0) return;
        struct rlimit small = old_;
        small.rlim_cur = 65536;
        set_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    // Undone in the reverse order: the limit goes first, and then the signal gets its old handler
    // back. The handler is restored even when no limit was set, because the constructor had
    // replaced it by then.
    ~SmallFileLimit() {
        if (set_) setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, handler_);
    }
    // A copy would put back the old limit and handler a second time, possibly while another object
    // still relies on its own.
    SmallFileLimit(const SmallFileLimit&) = delete;
    SmallFileLimit& operator=(const SmallFileLimit&) = delete;
    bool IsSet() const { return set_; }

private:
    // The handler that was in place before, as std::signal returned it.
    void (*handler_)(int);
    struct rlimit old_ {};
    bool set_ = false;
};

// A storage big enough that writing it runs into a small file size limit.
void AddBigStream(ObStorage& storage) {
    // STREAM_TRUNC drops what the stream held. The 100000 values of four bytes make 400000 bytes,
    // several times the 65536 that SmallFileLimit allows. The stream ends with the function, so
    // the storage has the bytes when the caller commits.
    auto big = storage.OpenStream("TabrixDocument", MODE_READWRITE | STREAM_TRUNC);
    for (uint32_t i = 0; i < 100000; ++i) *big << i;
}

bool OnlyFile(const TempDir& dir, const std::string& name) {
    auto names = dir.List();
    // The size is tested first, so an empty folder answers false and names[0] is not touched.
    return names.size() == 1 && names[0] == name;
}

}  // namespace

TEST(ObStorageTest, FailedWriteLeavesOldFileByteIdentical) {
    TempDir dir;
    String path = dir.Name("keep.txd");
    ASSERT_TRUE(WriteSample(path));
    std::string before = ReadWholeFile(dir.File("keep.txd"));

    ObStorage storage(path, MODE_READWRITE);
    ASSERT_TRUE(storage.IsOpen());
    AddBigStream(storage);

    // The new file cannot be written whole.
    bool committed = false;
    {
        // The limit holds for the whole process, so its block covers little more than the Commit.
        // The checks after it read and report without the limit, and a failed assertion inside
        // still lifts it through the destructor.
        SmallFileLimit limit;
        ASSERT_TRUE(limit.IsSet());
        committed = storage.Commit();
    }

    EXPECT_FALSE(committed);
    EXPECT_EQ(storage.GetError(), ERRCODE_IO_CANTWRITE);
    EXPECT_EQ(ReadWholeFile(dir.File("keep.txd")), before);
    EXPECT_TRUE(OnlyFile(dir, "keep.txd")) << "the new file is removed";

    // Without the limit the same storage saves.
    storage.ResetError();
    // The failed Commit must have kept the changes in memory: nothing is put into the storage
    // again before this second try.
    EXPECT_TRUE(storage.Commit());
    EXPECT_NE(ReadWholeFile(dir.File("keep.txd")), before);
    EXPECT_TRUE(OnlyFile(dir, "keep.txd"));
}

TEST(ObStorageTest, CommitRefusedByFileSystemLeavesOldFile) {
    TempDir dir;
    String path = dir.Name("locked.txd");
    ASSERT_TRUE(WriteSample(path));
    std::string file = dir.File("locked.txd");
    std::string before = ReadWholeFile(file);

    // The second row matters because renaming a new file over an old one needs rights on the
    // folder alone. Commit has to respect the file's own write permission as well.
    struct Row {
        const char* what;
        mode_t folderMode, fileMode;
    } rows[] = {
        {"read-only folder", 0555, 0644},
        {"read-only file", 0755, 0444},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Opened while the folder and the file are still writable, so the refusal falls on the
        // Commit and not on the opening.
        ObStorage storage(path, MODE_READWRITE);
        ASSERT_TRUE(storage.IsOpen());
        AddBigStream(storage);
        ASSERT_EQ(chmod(file.c_str(), r.fileMode), 0);
        ASSERT_EQ(chmod(dir.Path().c_str(), r.folderMode), 0);
        // The superuser writes anyway; there the row shows nothing.
        bool enforced = r.folderMode == 0555 ? access(dir.Path().c_str(), W_OK) != 0 : access(file.c_str(), W_OK) != 0;
        bool committed = storage.Commit();
        // Permissions go back before any check can leave the test, because TempDir could not clear
        // a read-only folder.
        chmod(dir.Path().c_str(), 0755);
        chmod(file.c_str(), 0644);
        if (!enforced) {
            std::printf("[ SKIPPED  ] %s: the file system lets this user write anyway\n", r.what);
            // Without enforcement the Commit may have replaced the file. The sample is written
            // anew and before is read again, so the next row compares against the right bytes.
            ASSERT_TRUE(WriteSample(path));
            before = ReadWholeFile(file);
            continue;
        }
        EXPECT_FALSE(committed);
        EXPECT_EQ(storage.GetError(), ERRCODE_IO_ACCESSDENIED);
        EXPECT_EQ(ReadWholeFile(file), before);
        EXPECT_TRUE(OnlyFile(dir, "locked.txd"));
    }
}

TEST(ObStorageTest, CommitKeepsPermissionsAndFollowsLinks) {
    TempDir dir;
    String path = dir.Name("perm.txd");
    ASSERT_TRUE(WriteSample(path));
    ASSERT_EQ(chmod(dir.File("perm.txd").c_str(), 0640), 0);
    // The link's target is a bare name, which is resolved from the folder the link lies in.
    ASSERT_EQ(symlink("perm.txd", dir.File("link.txd").c_str()), 0);
    {
        ObStorage storage(dir.Name("link.txd"), MODE_READWRITE);
        ASSERT_TRUE(storage.IsOpen());
        AddBigStream(storage);
        ASSERT_TRUE(storage.Commit());
    }
    struct stat st {};
    // lstat looks at the link itself, stat at what it points to. A save that replaced the link
    // would leave a plain file here and the target unchanged.
    ASSERT_EQ(lstat(dir.File("link.txd").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    ASSERT_EQ(stat(dir.File("perm.txd").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ObStorage storage(path, MODE_READ);
    // 100000 values of four bytes, read through the real name: the data went into the target, with
    // its mode of 0640 kept.
    EXPECT_EQ(storage.OpenStream("TabrixDocument", MODE_READ)->GetStreamSize(), 400000u);
}

// A stream grows by appends, by writes in the middle and by SetSize; room
// that SetSize adds is zero, in memory and in the committed file.
TEST(ObStorageTest, StreamsGrowWithZeroBytes) {
    struct Row {
        const char* what;
        // Both references are given the same stream object. raw is there for SetSize, s for
        // buffered writing, so a row can mix the two.
        void (*change)(ObStream& s, ObStorageStream& raw);
        std::vector<uint8_t> (*expect)();
    } rows[] = {
        {"SetSize extends",
         [](ObStream& s, ObStorageStream& raw) {
             s << uint8_t(7);
             // The byte before may still be in the buffer when the size changes. It must end up at
             // position 0 and not be lost or put behind the new end.
             ASSERT_TRUE(raw.SetSize(300000));
         },
         [] {
             std::vector<uint8_t> b(300000, 0);
             b[0] = 7;
             return b;
         }},
        {"a write in the middle of a grown stream",
         [](ObStream& s, ObStorageStream&) {
             s << uint8_t(1);
             std::vector<uint8_t> block(200000, 0xAB);
             s.Write(block.data(), uint32_t(block.size()));
             // Going back overwrites one byte and must not cut off the rest: 1 + 200000 bytes stay
             // 200001, with the 9 at position 100.
             s.Seek(100);
             s << uint8_t(9);
             s.Flush();
         },
         [] {
             std::vector<uint8_t> b(200001, 0xAB);
             b[0] = 1;
             b[100] = 9;
             return b;
         }},
        {"cut and grown again",
         [](ObStream& s, ObStorageStream& raw) {
             std::vector<uint8_t> block(100000, 0xCD);
             s.Write(block.data(), uint32_t(block.size()));
             s.Flush();
             // Positions 10 to 89999 held 0xCD before the cut. After growing again they must read
             // as zero, so the old content may not show through.
             ASSERT_TRUE(raw.SetSize(10));
             ASSERT_TRUE(raw.SetSize(90000));
             // The end is now 90000, so the next byte goes to that position and the size becomes
             // 90001.
             s.Seek(STREAM_SEEK_TO_END);
             s << uint8_t(5);
         },
         [] {
             std::vector<uint8_t> b(90001, 0);
             std::fill(b.begin(), b.begin() + 10, 0xCD);
             b[90000] = 5;
             return b;
         }},
    };
    TempDir dir;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const String path = dir.Name("grow.txd");
        const std::vector<uint8_t> expected = r.expect();
        const auto size = uint32_t(expected.size());
        {
            // The rows share one path, and STREAM_TRUNC makes each start from an empty storage.
            ObStorage storage(path, MODE_READWRITE | STREAM_TRUNC);
            auto stream = storage.OpenStream("TabrixDocument", MODE_READWRITE);
            r.change(*stream, *stream);
            // An assertion that fails inside a row's lambda leaves the lambda alone, so the result
            // is checked again here before the Commit.
            ASSERT_EQ(stream->GetError(), ERRCODE_NONE);
            ASSERT_EQ(stream->GetStreamSize(), size);
            ASSERT_TRUE(storage.Commit());
        }
        ObStorage storage(path, MODE_READ);
        auto stream = storage.OpenStream("TabrixDocument", MODE_READ);
        std::vector<uint8_t> bytes(size);
        ASSERT_EQ(stream->GetStreamSize(), size);
        ASSERT_EQ(stream->Read(bytes.data(), size), size);
        EXPECT_TRUE(bytes == expected);
    }
}

// --------------------------------------------------------- the writer of a new file

namespace {

// The bytes of stream number n of a row: a pattern that differs per stream
// and per position.
std::vector<uint8_t> StreamBytes(uint32_t size, uint32_t n) {
    std::vector<uint8_t> bytes(size);
    // i * 7 alone repeats after 256 bytes, which would hide swapped sectors. Adding i >> 9 shifts
    // the pattern by one every 512 bytes: for stream 0, byte 0 is 0 and byte 512 is 1. n * 31 sets
    // the streams apart, and the cast keeps the low eight bits.
    for (uint32_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + n * 31 + (i >> 9));
    return bytes;
}

// Puts the bytes in chunks of mixed sizes, as a document's records go out:
// small values through the buffer and blocks larger than it past it.
void PutInChunks(ObStream& stream, const std::vector<uint8_t>& bytes) {
    static const uint32_t chunks[] = {1, 700, 3, 20000, 4096, 8192, 65};
    size_t done = 0;
    for (size_t k = 0; done < bytes.size(); ++k) {
        // The last chunk is cut to what is left: 4095 bytes go out as 1, 700, 3 and 3391. An empty
        // vector writes nothing, and longer ones go through the table again.
        const uint32_t n = uint32_t(std::min<size_t>(chunks[k % std::size(chunks)], bytes.size() - done));
        stream.Write(bytes.data() + done, n);
        done += n;
    }
}

}  // namespace

// The writer streams what a committed storage holds, byte for byte: streams
// in the small sectors and in the big ones, either side of the threshold of
// 4096 bytes, empty ones and one of several megabytes.
TEST(ObStorageTest, WriterWritesTheBytesOfACommittedStorage) {
    // The position of a size in the list gives both the stream's name and its byte pattern, so the
    // two files below are filled alike.
    struct Row {
        const char* what;
        std::vector<uint32_t> sizes;
    } rows[] = {
        {"no stream", {}},
        {"one empty stream", {0}},
        {"small sectors only", {10, 4095}},
        {"either side of the threshold", {4095, 4096, 4097}},
        {"small after big", {100000, 3, 0, 9000}},
        {"several megabytes", {200, 5u << 20, 77}},
    };
    TempDir dir;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<String> names;
        for (size_t i = 0; i < r.sizes.size(); ++i) names.push_back(String("Stream") + String(uint32_t(i)));
        {
            ObStorage storage(dir.Name("committed.txd"), MODE_READWRITE | STREAM_TRUNC);
            for (size_t i = 0; i < r.sizes.size(); ++i) {
                auto stream = storage.OpenStream(names[i], MODE_READWRITE);
                PutInChunks(*stream, StreamBytes(r.sizes[i], uint32_t(i)));
            }
            ASSERT_TRUE(storage.Commit());
        }
        ObStorageWriter writer(dir.Name("written.txd"));
        ASSERT_TRUE(writer.IsOpen());
        for (size_t i = 0; i < r.sizes.size(); ++i) {
            // The stream is returned by reference and stays with the writer. One stream is filled
            // completely before the next is asked for, which is the order a single pass through
            // the file needs.
            ObStream& stream = writer.NewStream(names[i]);
            PutInChunks(stream, StreamBytes(r.sizes[i], uint32_t(i)));
            EXPECT_EQ(stream.GetError(), ERRCODE_NONE);
        }
        ASSERT_TRUE(writer.Commit());
        EXPECT_EQ(writer.GetError(), ERRCODE_NONE);
        const std::string committed = ReadWholeFile(dir.File("committed.txd"));
        const std::string written = ReadWholeFile(dir.File("written.txd"));
        // The sizes are compared first because their difference says more than a plain false.
        // Equal bytes mean that the layout, the directory and the streams agree, not merely the
        // content.
        EXPECT_EQ(committed.size(), written.size());
        EXPECT_TRUE(committed == written);
    }
    auto names = dir.List();
    // The rows reuse the same two names, so two files is the right count after the whole table.
    EXPECT_EQ(names.size(), 2u) << "no temporary file is left";
}

// A writer that fails, or is dropped before its Commit, leaves the old file
// byte for byte and no new file beside it.
TEST(ObStorageTest, FailedWriterLeavesOldFile) {
    TempDir dir;
    const String path = dir.Name("keep.txd");
    ASSERT_TRUE(WriteSample(path));
    const std::string before = ReadWholeFile(dir.File("keep.txd"));
    const auto big = StreamBytes(400000, 1);

    // ERRCODE_NONE marks the row in which Commit is never called. For the others, the Commit after
    // write must fail and the writer must report this error.
    struct Row {
        const char* what;
        uint32_t error;  // what the stream or the Commit reports
        void (*write)(ObStorageWriter&, const std::vector<uint8_t>&);
    } rows[] = {
        {"dropped without a Commit", ERRCODE_NONE,
         [](ObStorageWriter& w, const std::vector<uint8_t>& b) { PutInChunks(w.NewStream("TabrixDocument"), b); }},
        {"a name taken twice", ERRCODE_IO_GENERAL,
         [](ObStorageWriter& w, const std::vector<uint8_t>& b) {
             PutInChunks(w.NewStream("TabrixDocument"), b);
             // Names are compared without case here too, so this one is already taken. The error
             // is on the new stream at once and also makes the later Commit fail.
             EXPECT_EQ(w.NewStream("tabrixdocument").GetError(), ERRCODE_IO_GENERAL);
         }},
        {"a bad name", ERRCODE_IO_GENERAL,
         [](ObStorageWriter& w, const std::vector<uint8_t>&) {
             EXPECT_EQ(w.NewStream("a/b").GetError(), ERRCODE_IO_GENERAL);
         }},
        {"a write back into the stream", ERRCODE_IO_GENERAL,
         [](ObStorageWriter& w, const std::vector<uint8_t>& b) {
             ObStream& s = w.NewStream("TabrixDocument");
             PutInChunks(s, b);
             // Position 100 lies in bytes already passed to a writer that goes forward only. Flush
             // brings the refusal out now, before it could stay hidden in the buffer.
             s.Seek(100);
             s << uint32_t(1);
             s.Flush();
             EXPECT_NE(s.GetError(), ERRCODE_NONE);
         }},
        {"a stream read", ERRCODE_IO_GENERAL,
         [](ObStorageWriter& w, const std::vector<uint8_t>& b) {
             ObStream& s = w.NewStream("TabrixDocument");
             PutInChunks(s, b);
             // Reading back is refused for the same reason as writing back, and the error is on
             // the stream right after the read.
             s.Seek(0);
             uint32_t v = 0;
             s >> v;
             EXPECT_NE(s.GetError(), ERRCODE_NONE);
         }},
        {"a full disk", ERRCODE_IO_CANTWRITE,
         [](ObStorageWriter& w, const std::vector<uint8_t>& b) {
             // The file cannot be written.
             bool committed = false;
             {
                 SmallFileLimit limit;
                 ASSERT_TRUE(limit.IsSet());
                 ObStream& s = w.NewStream("TabrixDocument");
                 // Four times 400000 bytes, far past the limit of 65536, so the failure does not
                 // depend on what is held back in buffers.
                 for (int k = 0; k < 4; ++k) PutInChunks(s, b);
                 // Commit is tried here under the limit and again by the loop below without it.
                 // The second try must fail too, because part of the data never reached the file.
                 committed = w.Commit();
             }
             EXPECT_FALSE(committed);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        {
            ObStorageWriter writer(path);
            ASSERT_TRUE(writer.IsOpen());
            r.write(writer, big);
            if (r.error != ERRCODE_NONE) {
                EXPECT_FALSE(writer.Commit());
                EXPECT_EQ(writer.GetError(), r.error);
            }
        }
        // Read after the block, since in the dropped row it is the writer's destructor that
        // removes the unfinished file.
        EXPECT_EQ(ReadWholeFile(dir.File("keep.txd")), before);
        EXPECT_TRUE(OnlyFile(dir, "keep.txd")) << "the new file is removed";
    }

    // A target that may not be written is refused before anything is written.
    if (geteuid() != 0) {
        // The folder is read-only just while the writer is constructed. It is writable again
        // before the checks, so their refusals show that the constructor made the decision and the
        // writer keeps to it.
        ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
        ObStorageWriter writer(dir.Name("new.txd"));
        chmod(dir.Path().c_str(), 0755);
        EXPECT_FALSE(writer.IsOpen());
        EXPECT_EQ(writer.GetError(), ERRCODE_IO_ACCESSDENIED);
        // Even a writer that did not open returns a stream, one that carries an error, so the
        // reference can be used.
        EXPECT_NE(writer.NewStream("TabrixDocument").GetError(), ERRCODE_NONE);
        EXPECT_FALSE(writer.Commit());
        EXPECT_TRUE(OnlyFile(dir, "keep.txd"));
    }
}

// --------------------------------------------------------- outside cross-checks

TEST(ObStorageTest, OlefileListsOurStreams) {
    std::string python = PythonWithOlefile();
    if (python.empty()) GTEST_SKIP() << "python3-olefile is not installed";
    TempDir dir;
    ASSERT_TRUE(WriteSample(dir.Name("sample.txd")));
    bool ok = false;
    std::string out = RunCommand(python +
                                     " -c 'import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                                     "print(sorted(o.listdir())); "
                                     "print(o.get_size(\"PlxStyleSheets\"), o.get_size(\"TabrixDocument\"), "
                                     "o.get_size(\"Mondrel/Library1\")); "
                                     "print(o.openstream(\"TabrixDocument\").read()[:4].hex())' '" +
                                     dir.File("sample.txd") + "'",
                                 ok);
    ASSERT_TRUE(ok) << out;
    // olefile names a stream by its path and gives the sub-storage no entry of its own. A text
    // takes two bytes more than its characters, so the sizes are 4 + 10 + 8 + 2 = 24 and 10 + 1 =
    // 11. The last line is 42 as four bytes, low byte first.
    EXPECT_EQ(out,
              "[['Mondrel', 'Library1'], ['PlxStyleSheets'], ['TabrixDocument']]\n"
              "6000 24 11\n"
              "2a000000\n");
}
