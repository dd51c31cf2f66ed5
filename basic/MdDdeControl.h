// DDE channels of BASIC programs (MDDDECONTROL) and the DDE server of a
// program of this system (MDDDESERVER). Windows DDE does not exist here: a
// conversation runs between programs of this system over a Unix-domain
// socket of the service in the user's runtime folder
// ($XDG_RUNTIME_DIR/tabrix/dde-<service>, folder and socket the user's
// alone); both ends check that the other runs as the same user. A service
// served in the same process is called directly. Foreign DDE servers are
// not reachable.
//
// Errors are the DDE management library's codes (DDEERR_*), which the
// control maps to BASIC errors: 286 time-out, 288 busy, 285 not processed,
// 293 no conversation, 291 the partner ended, 295 the message could not be
// sent, 250 any other. Every transaction waits at most 30 seconds.
//
// The wire: a message is a u32 length and that many bytes: a byte (1
// initiate, 2 request, 3 poke, 4 execute), then Strings (u16 length and
// code page 1252 bytes): the topic (initiate), the item (request, poke),
// the data (poke) or the command (execute). The answer: u16 DDE error and a
// String (the data of a request).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rtools/String.h"

constexpr uint16_t DDEERR_NONE = 0;
constexpr uint16_t DDEERR_DATAACKTIMEOUT = 0x4002;
constexpr uint16_t DDEERR_BUSY = 0x4001;
constexpr uint16_t DDEERR_NOTPROCESSED = 0x4009;
constexpr uint16_t DDEERR_NOCONVESTABLISHED = 0x400A;
constexpr uint16_t DDEERR_POSTMSGFAILED = 0x400C;
constexpr uint16_t DDEERR_SERVERDIED = 0x400E;

constexpr uint32_t MD_DDE_TIMEOUT = 30000;  // milliseconds per transaction

// What a served program answers. The answers are DDE error codes.
class MDDDEHANDLER {
public:
    virtual ~MDDDEHANDLER() = default;
    virtual bool HasTopic(const String& topic) = 0;
    virtual uint16_t Request(const String& topic, const String& item, String& data) = 0;
    virtual uint16_t Poke(const String& topic, const String& item, const String& data) = 0;
    virtual uint16_t Execute(const String& topic, const String& command) = 0;
};

// One conversation of the client.
class MDDDECONNECTION {
public:
    virtual ~MDDDECONNECTION() = default;
    uint16_t GetLastError() const { return lastError_; }
    virtual uint16_t Request(const String& item, String& data) = 0;
    virtual uint16_t Poke(const String& item, const String& data) = 0;
    virtual uint16_t Execute(const String& command) = 0;

protected:
    uint16_t lastError_ = DDEERR_NONE;
};

class MDDDECONTROL {
public:
    MDDDECONTROL() = default;
    ~MDDDECONTROL() { TERMINATEALL(); }
    MDDDECONTROL(const MDDDECONTROL&) = delete;
    MDDDECONTROL& operator=(const MDDDECONTROL&) = delete;

    // All answer BASIC error codes, 0 for success.
    uint16_t INITIATE(const String& application, const String& topic, uint16_t& channel);
    uint16_t TERMINATE(uint16_t channel);
    uint16_t TERMINATEALL();
    uint16_t REQUEST(uint16_t channel, const String& item, String& text);
    uint16_t EXECUTE(uint16_t channel, const String& command);
    uint16_t POKE(uint16_t channel, const String& item, const String& data);
    // The BASIC error of a DDE error.
    static uint16_t MAPERROR(uint16_t ddeError);

private:
    uint16_t GETFREECHANNEL();
    MDDDECONNECTION* Channel(uint16_t channel) const;

    // Slot 0 is never handed out; a free slot is null.
    std::vector<std::unique_ptr<MDDDECONNECTION>> channels_{1};
};

// The server of a service: registered for this process and listening on
// the service's socket. Poll serves what has come (the program calls it
// from a timer of its message loop).
class MDDDESERVER {
public:
    // False when the service name is no plain name or the socket cannot be
    // made (another program serves it).
    bool Start(const String& service, MDDDEHANDLER& handler);
    void Stop();
    ~MDDDESERVER() { Stop(); }
    // Serves the waiting clients, waiting at most waitMs for the first.
    void Poll(int waitMs = 0);
    bool IsRunning() const { return fd_ >= 0; }

    // The socket path of a service; empty for a name that is no plain name.
    static std::string SocketPath(const String& service, bool makeFolder);
    // A service of this process without a socket (the program's own
    // macros reach it; Start serves it to other programs too). Null
    // removes it.
    static void RegisterLocal(const String& service, MDDDEHANDLER* handler);

private:
    struct Client {
        int fd;
        std::string topic;
        std::string in;
    };
    void Serve(Client& c);

    String service_;
    MDDDEHANDLER* handler_ = nullptr;
    std::string path_;
    int fd_ = -1;
    std::vector<Client> clients_;
};
