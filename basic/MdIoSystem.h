// The file channels of a running BASIC program (MDIOSYSTEM): channels
// 1..255 each hold at most one open file, channel 0 is the console (the
// host's console window or message boxes, MDHOST). The file statements
// (Open, Close, Print #, Write #, Input #, Line Input #) and the channel
// functions (EOF, Loc, Lof, Seek, FileAttr, FreeFile) work through it; an
// operation leaves its BASIC error pending for GETERROR, and a failed one
// leaves the channel as it was.
//
// Open modes are those the compiler gives (MDOPEN_*): Input reads from the
// start, Output starts the file empty, Append writes at its end, Random and
// Binary read and write anywhere, Random in records of the record length.
// The access value selects reading (1), writing (2) or both (3), and 8
// starts the file empty; the share bits are not used.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rtools/ObStream.h"
#include "rtools/String.h"

constexpr uint16_t MDOPEN_INPUT = 1;
constexpr uint16_t MDOPEN_OUTPUT = 2;
constexpr uint16_t MDOPEN_RANDOM = 4;
constexpr uint16_t MDOPEN_APPEND = 8;
constexpr uint16_t MDOPEN_BINARY = 16;

constexpr uint16_t MDACCESS_READ = 1;
constexpr uint16_t MDACCESS_WRITE = 2;
constexpr uint16_t MDACCESS_TRUNCATE = 8;

constexpr uint16_t MD_CHANNELS = 256;

struct MDIOCHANNEL {
    std::unique_ptr<FileStream> stream;  // null while the channel is closed
    uint32_t pendingPosition = 0;        // where the next write goes (Seek)
    bool hasPendingPosition = false;
    std::string lineBuffer;  // the rest of the line Input # reads fields from
    uint32_t lineCount = 0;  // lines read
    uint16_t recordLength = 0;
    uint16_t mode = 0;  // MDOPEN_*

    bool IsRecordMode() const { return (mode & (MDOPEN_RANDOM | MDOPEN_BINARY)) != 0; }
};

// What Dir keeps between its calls: the names of the last listing, the
// attribute mask and the next position.
struct MDRTLDATA {
    std::string folder;  // the listing's folder, with a final '/' (or empty)
    std::vector<std::string> listing;
    uint16_t mask = 0;
    size_t position = 0;
};

class MDIOSYSTEM {
public:
    MDIOSYSTEM() = default;
    ~MDIOSYSTEM();
    MDIOSYSTEM(const MDIOSYSTEM&) = delete;
    MDIOSYSTEM& operator=(const MDIOSYSTEM&) = delete;

    // The pending error, cleared.
    uint16_t GETERROR();
    // Selects a channel: error 52 outside 0..255 (the current channel is
    // then none, 256) or for a closed file channel.
    void SETCHANNEL(int32_t channel);
    uint16_t GetCurrentChannel() const { return current_; }
    // Opens the file on the channel (current afterwards: 0): 52 outside
    // 1..255, 55 when the channel is open, the file's error when it does not
    // open (53 not found, 76 no such folder, 75 no access).
    void OPEN(int32_t channel, const String& fileName, uint16_t access, uint16_t mode, int32_t recordLength);
    // The current channel; then the console is current.
    void CLOSE();
    // Channels 1..255; with the console, the console output not yet shown.
    void CLOSEALL(bool console = true);

    // One line (the rest of a line Input # began first). length > 0 or a
    // record length in record mode reads that many bytes instead (59 when
    // there is neither). 62 at the end of the file; 18 when the console's
    // user cancels.
    bool READ(String& text, uint16_t length = 0);
    // The next field of Input #: up to a comma or the line's end, a quoted
    // text without its quotes; a new line is read when the last is used up.
    bool READFIELD(String& field);
    // Writes on the current channel: at the Seek position (a gap past the
    // end filled with zero bytes), at the end in Append mode; in record mode
    // with a length (or the record length) that many bytes, a shorter text
    // filled with blanks.
    void WRITE(const String& text, uint16_t length = 0);

    // The open channel, or null.
    MDIOCHANNEL* GETSTREAM(int32_t channel);
    // The lowest closed channel of 1..255; 256 and error 67 when none is.
    uint16_t FIRSTFREECHANNEL();

    // Position functions of an open channel; false (and error 52) when it
    // is not open.
    bool IsEof(int32_t channel, bool& eof);
    bool Position(int32_t channel, int32_t& position);  // Seek(channel)
    bool SetPosition(int32_t channel, int32_t position);  // Seek channel, position
    bool Location(int32_t channel, int32_t& location);  // Loc
    bool Length(int32_t channel, int32_t& length);  // Lof

    // Forgets what is left of the console line (Input asks again).
    void DropConsoleInput() { consoleInput_.clear(); }

    MDRTLDATA& RtlData() { return rtlData_; }
    String prompt;  // the title of the next console input

private:
    void SetError(uint16_t code) {
        if (code && !error_) error_ = code;
    }
    void StreamError(const FileStream& stream);
    bool ReadLine(MDIOCHANNEL& c, std::string& line);

    MDIOCHANNEL channels_[MD_CHANNELS];
    MDRTLDATA rtlData_;
    std::string consoleInput_;  // the rest of a console line Input reads fields from
    uint16_t current_ = 0;
    uint16_t error_ = 0;
};

// The I/O system of the running program; null when none runs.
MDIOSYSTEM* MdGetIoSystem();
