/*
 * Lets BASIC programs talk to named services over numbered channels, and lets this process offer
 * such services. A channel leads either straight to a handler in the same process or over a Unix
 * domain socket to another program of the same user. On the socket each request is a
 * length-prefixed message, answered by an error code and a text. A conversation opens with a
 * topic, which the server remembers for the requests that follow. The server accepts and answers
 * only while Poll runs, so its owner has to call that regularly.
 */
#include "basic/MdDdeControl.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include "basic/MdAppData.h"
#include "basic/MdRtlArgs.h"
#include "basic/MdRuntime.h"

namespace {

enum : uint8_t { OP_INITIATE = 1, OP_REQUEST = 2, OP_POKE = 3, OP_EXECUTE = 4 };

// Bounds the length a peer may announce, in both directions. The largest request, a poke with two
// texts of 65535 bytes, needs 1 + 2 * (2 + 65535) = 131075 bytes and fits.
constexpr uint32_t MAX_MESSAGE = 1 << 20;

// Folds ASCII letters only. Service names pass through here for the registries and for the socket
// path, so "Calc" and "calc" are the same service.
std::string Lower(const String& s) {
    std::string t(s.GetStr(), s.Len());
    for (char& c : t)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return t;
}

// Holds the started servers, while the handler map below also has handlers registered without a
// socket. Both keep plain pointers and own nothing, so an entry must be removed before its object
// goes.
std::map<std::string, MDDDESERVER*>& LocalServers() {
    static std::map<std::string, MDDDESERVER*> servers;
    return servers;
}
std::map<std::string, MDDDEHANDLER*>& LocalHandlers() {
    static std::map<std::string, MDDDEHANDLER*> handlers;
    return handlers;
}

// Writes a 16-bit length, low byte first, then the bytes without a terminator: "abc" becomes 03 00
// 61 62 63.
void PutText(std::string& out, const String& s) {
    const uint16_t n = s.Len();
    out += char(n & 0xFF);
    out += char(n >> 8);
    out.append(s.GetStr(), n);
}

// Checks the length against what is left before reading. On success it moves at behind the text,
// so calls in a row read consecutive texts; on failure s keeps its value.
bool GetText(const std::string& in, size_t& at, String& s) {
    if (at + 2 > in.size()) return false;
    const uint16_t n = uint16_t(uint8_t(in[at]) | (uint8_t(in[at + 1]) << 8));
    at += 2;
    if (at + n > in.size()) return false;
    s = String(in.data() + at, n);
    at += n;
    return true;
}

std::string Frame(const std::string& payload) {
    const uint32_t n = uint32_t(payload.size());
    std::string out;
    for (int i = 0; i < 4; ++i) out += char((n >> (8 * i)) & 0xFF);
    return out + payload;
}

// The other end runs as this user.
bool SameUser(int fd) {
    // The kernel supplies the peer's credentials, not the peer itself. A failed query counts as a
    // different user.
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::geteuid();
}

bool SendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// A service served in this process: its handler is called directly.
class LocalConnection final : public MDDDECONNECTION {
public:
    // Keeps a reference to the handler, which must therefore outlive the connection.
    LocalConnection(MDDDEHANDLER& handler, const String& topic) : handler_(handler), topic_(topic) {}
    uint16_t Request(const String& item, String& data) override { return lastError_ = handler_.Request(topic_, item, data); }
    uint16_t Poke(const String& item, const String& data) override { return lastError_ = handler_.Poke(topic_, item, data); }
    uint16_t Execute(const String& command) override { return lastError_ = handler_.Execute(topic_, command); }

private:
    MDDDEHANDLER& handler_;
    String topic_;
};

// A service of another program, over its socket.
class SocketConnection final : public MDDDECONNECTION {
public:
    // Takes over the descriptor and closes it in the destructor.
    explicit SocketConnection(int fd) : fd_(fd) {}
    ~SocketConnection() override {
        if (fd_ >= 0) ::close(fd_);
    }
    // Has to succeed before the other requests: they carry no topic, and the server refuses them
    // until it has one.
    uint16_t Initiate(const String& topic) {
        std::string m(1, char(OP_INITIATE));
        PutText(m, topic);
        String none;
        return Transact(m, none);
    }
    uint16_t Request(const String& item, String& data) override {
        std::string m(1, char(OP_REQUEST));
        PutText(m, item);
        return Transact(m, data);
    }
    uint16_t Poke(const String& item, const String& data) override {
        std::string m(1, char(OP_POKE));
        PutText(m, item);
        PutText(m, data);
        String none;
        return Transact(m, none);
    }
    uint16_t Execute(const String& command) override {
        std::string m(1, char(OP_EXECUTE));
        PutText(m, command);
        String none;
        return Transact(m, none);
    }

private:
    // Reads exactly n bytes before the deadline.
    uint16_t ReadAll(std::string& out, size_t n, std::chrono::steady_clock::time_point deadline) {
        out.clear();
        while (out.size() < n) {
            // The deadline is a fixed point in time, so an answer arriving in small pieces cannot
            // prolong the wait. Less than a millisecond left is cut to 0 and counts as a timeout.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return DDEERR_DATAACKTIMEOUT;
            pollfd p{fd_, POLLIN, 0};
            const int r = ::poll(&p, 1, int(left.count()));
            if (r < 0 && errno == EINTR) continue;
            if (r == 0) return DDEERR_DATAACKTIMEOUT;
            char buffer[4096];
            // Asks for no more than is still missing, so bytes behind the wanted part stay in the
            // socket for the next call.
            const ssize_t got = ::recv(fd_, buffer, std::min(sizeof buffer, n - out.size()), 0);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return DDEERR_SERVERDIED;
            out.append(buffer, size_t(got));
        }
        return DDEERR_NONE;
    }
    uint16_t Transact(const std::string& payload, String& data) {
        if (fd_ < 0) return lastError_ = DDEERR_SERVERDIED;
        if (!SendAll(fd_, Frame(payload))) return lastError_ = DDEERR_POSTMSGFAILED;
        // One deadline, started after sending, covers both the length and the body.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(MD_DDE_TIMEOUT);
        std::string head, body;
        uint16_t e = ReadAll(head, 4, deadline);
        if (e) return lastError_ = e;
        const uint32_t n = uint32_t(uint8_t(head[0])) | uint32_t(uint8_t(head[1])) << 8 |
                           uint32_t(uint8_t(head[2])) << 16 | uint32_t(uint8_t(head[3])) << 24;
        // The body must at least hold the two bytes of the error code read below.
        if (n < 2 || n > MAX_MESSAGE) return lastError_ = DDEERR_SERVERDIED;
        if ((e = ReadAll(body, n, deadline))) return lastError_ = e;
        const uint16_t code = uint16_t(uint8_t(body[0]) | (uint8_t(body[1]) << 8));
        size_t at = 2;
        String text;
        // An answer without a readable text leaves data as the caller set it.
        if (GetText(body, at, text)) data = text;
        return lastError_ = code;
    }

    int fd_;
};

}  // namespace

// ---------------------------------------------------------------- the control

uint16_t MDDDECONTROL::MAPERROR(uint16_t e) {
    // Turns the DDEERR codes of a connection into BASIC error numbers. 293 is also what the
    // methods below return for a channel that is not open, and a code not listed gives 250.
    switch (e) {
    case 0: return 0;
    case 0x4000: case 0x4002: case 0x4005: case 0x400B: case 0x4010: return 286;
    case 0x4001: return 288;
    case 0x4009: return 285;
    case 0x400A: case 0x4011: return 293;
    case 0x400C: return 295;
    case 0x400E: return 291;
    default: return 250;
    }
}

// Reuses the lowest free slot: with channels 1, 2 and 3 and 2 terminated, the next is 2. Slot 0
// must already exist and is never handed out, so that 0 can mean no channel.
uint16_t MDDDECONTROL::GETFREECHANNEL() {
    for (size_t i = 1; i < channels_.size(); ++i)
        if (!channels_[i]) return uint16_t(i);
    channels_.emplace_back();
    return uint16_t(channels_.size() - 1);
}

MDDDECONNECTION* MDDDECONTROL::Channel(uint16_t channel) const {
    return channel > 0 && channel < channels_.size() ? channels_[channel].get() : nullptr;
}

uint16_t MDDDECONTROL::INITIATE(const String& application, const String& topic, uint16_t& channel) {
    channel = 0;
    // Keeps channel numbers within 16 bits: at 65534 slots one more, number 65534, is still
    // allowed, at 65535 it is refused.
    if (channels_.size() > 0xFFFE) return 250;
    std::unique_ptr<MDDDECONNECTION> connection;
    const auto local = LocalHandlers().find(Lower(application));
    if (local != LocalHandlers().end()) {
        // A service known in this process is decisive: when it lacks the topic, no socket is
        // tried.
        if (!local->second->HasTopic(topic)) return MAPERROR(DDEERR_NOCONVESTABLISHED);
        connection = std::make_unique<LocalConnection>(*local->second, topic);
    } else {
        const std::string path = MDDDESERVER::SocketPath(application, false);
        if (path.empty()) return MAPERROR(DDEERR_NOCONVESTABLISHED);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return MAPERROR(DDEERR_POSTMSGFAILED);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The copy includes the final zero; SocketPath returns only paths that leave room for it.
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || !SameUser(fd)) {
            ::close(fd);
            return MAPERROR(DDEERR_NOCONVESTABLISHED);
        }
        // From here the connection owns the descriptor, so a refused topic closes it on return.
        auto s = std::make_unique<SocketConnection>(fd);
        if (const uint16_t e = s->Initiate(topic)) return MAPERROR(e);
        connection = std::move(s);
    }
    channel = GETFREECHANNEL();
    channels_[channel] = std::move(connection);
    return 0;
}

uint16_t MDDDECONTROL::TERMINATE(uint16_t channel) {
    if (!Channel(channel)) return 293;
    channels_[channel].reset();
    return 0;
}

uint16_t MDDDECONTROL::TERMINATEALL() {
    for (size_t i = channels_.size(); i-- > 1;) channels_[i].reset();
    // Keeps slot 0, which GETFREECHANNEL relies on to start numbering at 1.
    channels_.resize(1);
    return 0;
}

uint16_t MDDDECONTROL::REQUEST(uint16_t channel, const String& item, String& text) {
    MDDDECONNECTION* c = Channel(channel);
    if (!c) return 293;
    // Only what this request received: a failed one gives an empty text,
    // never the data of an earlier one.
    text = String();
    // Received separately because an answer can carry a text together with an error code; it
    // reaches the caller only on success.
    String data;
    const uint16_t e = MAPERROR(c->Request(item, data));
    if (!e) text = data;
    return e;
}

uint16_t MDDDECONTROL::EXECUTE(uint16_t channel, const String& command) {
    MDDDECONNECTION* c = Channel(channel);
    return c ? MAPERROR(c->Execute(command)) : 293;
}

uint16_t MDDDECONTROL::POKE(uint16_t channel, const String& item, const String& data) {
    MDDDECONNECTION* c = Channel(channel);
    return c ? MAPERROR(c->Poke(item, data)) : 293;
}

// ---------------------------------------------------------------- the server

std::string MDDDESERVER::SocketPath(const String& service, bool makeFolder) {
    // Returns an empty path for a name or folder that cannot be used. Only letters, digits, "_",
    // "-" and "." are accepted, so a name holds no slash and stays in the folder. "Calc" gives
    // dde-calc, while "my calc" is refused for its space.
    const std::string name = Lower(service);
    if (name.empty() || name.size() > 40 || name[0] == '.') return std::string();
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.')) return std::string();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = runtime && *runtime == '/' ? std::string(runtime) + "/tabrix"
                                                    : "/tmp/tabrix-" + std::to_string(::geteuid());
    // The result is ignored because the folder usually exists already; the check below decides
    // either way.
    if (makeFolder) ::mkdir(folder.c_str(), 0700);
    // The folder must be the user's alone: nobody else can put a socket or
    // a link there.
    struct stat st;
    // lstat does not follow links, so a link to a folder fails the directory test. The mask
    // refuses rights for group or others: 0700 passes, 0750 does not.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077))
        return std::string();
    const std::string path = folder + "/dde-" + name;
    return path.size() < sizeof(sockaddr_un::sun_path) ? path : std::string();
}

// Offers a service inside this process without a socket; a null handler withdraws it.
void MDDDESERVER::RegisterLocal(const String& service, MDDDEHANDLER* handler) {
    if (handler) LocalHandlers()[Lower(service)] = handler;
    else LocalHandlers().erase(Lower(service));
}

bool MDDDESERVER::Start(const String& service, MDDDEHANDLER& handler) {
    Stop();
    path_ = SocketPath(service, true);
    if (path_.empty()) return false;
    // Non-blocking, so that the accept loop in Poll ends when no connection is waiting.
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // A socket left by a program that ended: nobody answers on it.
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool alive = probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (probe >= 0) ::close(probe);
        struct stat st;
        // Only a socket is removed; another kind of file at that path makes Start fail. The unlink
        // must come before the second bind, which fails as long as the path exists.
        if (alive || ::lstat(path_.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || ::unlink(path_.c_str()) != 0 ||
            ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            // With no descriptor left, a later Stop does not remove the socket that another
            // program is serving.
            fd_ = -1;
            path_.clear();
            return false;
        }
    }
    ::chmod(path_.c_str(), 0600);
    if (::listen(fd_, 8) != 0) {
        Stop();
        return false;
    }
    service_ = service;
    handler_ = &handler;
    LocalServers()[Lower(service)] = this;
    // Makes INITIATE in this process call the handler directly. Over the socket, a caller on the
    // thread that runs Poll would wait for itself.
    LocalHandlers()[Lower(service)] = &handler;
    return true;
}

// Can be called repeatedly: without a listening descriptor neither the file nor the registries are
// touched.
void MDDDESERVER::Stop() {
    for (Client& c : clients_) ::close(c.fd);
    clients_.clear();
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(path_.c_str());
        const auto it = LocalServers().find(Lower(service_));
        // Another server may have been started under the same name since; its entries then stay.
        if (it != LocalServers().end() && it->second == this) {
            LocalServers().erase(it);
            LocalHandlers().erase(Lower(service_));
        }
    }
    fd_ = -1;
    path_.clear();
    handler_ = nullptr;
}

// Answers every complete message in the client's buffer and leaves an incomplete one for a later
// Poll. A length of 6 needs 10 bytes in all, so with 9 received it returns and waits.
void MDDDESERVER::Serve(Client& c) {
    for (;;) {
        if (c.in.size() < 4) return;
        const uint32_t n = uint32_t(uint8_t(c.in[0])) | uint32_t(uint8_t(c.in[1])) << 8 |
                           uint32_t(uint8_t(c.in[2])) << 16 | uint32_t(uint8_t(c.in[3])) << 24;
        if (n == 0 || n > MAX_MESSAGE) {
            ::close(c.fd);
            // Only marks the client: Poll is still iterating over the list and removes it
            // afterwards.
            c.fd = -1;
            return;
        }
        if (c.in.size() < 4 + size_t(n)) return;
        const std::string m = c.in.substr(4, n);
        c.in.erase(0, 4 + size_t(n));
        size_t at = 1;
        String a, b, data;
        // Stays the answer for an unknown operation or a text that cannot be read.
        uint16_t e = DDEERR_NOTPROCESSED;
        // An empty topic means that no conversation was opened, which is why OP_INITIATE refuses
        // an empty one. A refused later OP_INITIATE keeps the earlier topic.
        const bool haveTopic = !c.topic.empty();
        const String topic(c.topic.data(), uint16_t(c.topic.size()));
        switch (uint8_t(m[0])) {
        case OP_INITIATE:
            if (GetText(m, at, a) && handler_->HasTopic(a) && a.Len() > 0) {
                c.topic.assign(a.GetStr(), a.Len());
                e = DDEERR_NONE;
            } else {
                e = DDEERR_NOCONVESTABLISHED;
            }
            break;
        case OP_REQUEST:
            e = !haveTopic ? DDEERR_NOCONVESTABLISHED : GetText(m, at, a) ? handler_->Request(topic, a, data) : e;
            break;
        case OP_POKE:
            e = !haveTopic                                 ? DDEERR_NOCONVESTABLISHED
                : GetText(m, at, a) && GetText(m, at, b) ? handler_->Poke(topic, a, b)
                                                           : e;
            break;
        case OP_EXECUTE:
            e = !haveTopic ? DDEERR_NOCONVESTABLISHED : GetText(m, at, a) ? handler_->Execute(topic, a) : e;
            break;
        default:
            break;
        }
        std::string answer;
        answer += char(e & 0xFF);
        answer += char(e >> 8);
        // The text is written even when empty, so the shortest answer body is 4 bytes: code and
        // length.
        PutText(answer, data);
        if (!SendAll(c.fd, Frame(answer))) {
            ::close(c.fd);
            c.fd = -1;
            return;
        }
    }
}

void MDDDESERVER::Poll(int waitMs) {
    if (fd_ < 0) return;
    // Used only to wake up: afterwards new connections are accepted and each client is read
    // without looking at its events.
    std::vector<pollfd> fds{{fd_, POLLIN, 0}};
    for (const Client& c : clients_) fds.push_back({c.fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), waitMs) <= 0) return;
    for (;;) {
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) break;
        // Only programs of the same user talk to this one.
        if (!SameUser(client)) {
            ::close(client);
            continue;
        }
        clients_.push_back({client, std::string(), std::string()});
    }
    for (Client& c : clients_) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                c.in.append(buffer, size_t(n));
                // Stops a fast sender from growing the buffer without limit. By then it holds a
                // whole message or a refused length, so Serve can always shorten it or close the
                // client.
                if (c.in.size() > MAX_MESSAGE + 4) break;
                continue;
            }
            // The listed errors mean that nothing more can be read now; the client stays and what
            // has arrived is served.
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                ::close(c.fd);
                c.fd = -1;
            }
            break;
        }
        if (c.fd >= 0) Serve(c);
    }
    std::erase_if(clients_, [](const Client& c) { return c.fd < 0; });
}

// ---------------------------------------------------------------- run-time functions

namespace mdrtl {

namespace {

// Channels belong to the running instance. Without one, error 293 is raised here, so callers
// simply return on null.
MDDDECONTROL* Control() {
    MDINSTANCE* instance = GETMDAPPDATA()->instance;
    if (!instance) MONDREL::ERROR(293);
    return instance ? &instance->GetDdeControl() : nullptr;
}

void Raise(uint16_t e) {
    if (e) MONDREL::ERROR(e);
}

}  // namespace

void DdeInitiate(MONDREL*, MDXARRAY& p, bool write) {
    // The count is one more than the arguments: 3 goes with arguments 1 and 2, and 1 with none in
    // DdeTerminateAll.
    if (write || !Exactly(p, 3)) return;
    MDDDECONTROL* c = Control();
    if (!c) return;
    uint16_t channel = 0;
    const uint16_t e = c->INITIATE(Arg(p, 1).GETSTRING(), Arg(p, 2).GETSTRING(), channel);
    if (!e) Result(p).PUTLONG(channel);
    Raise(e);
}

void DdeTerminate(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Exactly(p, 2)) return;
    // A channel of -1 becomes 65535 in the cast, above the highest number INITIATE gives out, and
    // so ends in error 293.
    if (MDDDECONTROL* c = Control()) Raise(c->TERMINATE(uint16_t(Arg(p, 1).GETINTEGER())));
}

void DdeTerminateAll(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Exactly(p, 1)) return;
    if (MDDDECONTROL* c = Control()) Raise(c->TERMINATEALL());
}

void DdeRequest(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Exactly(p, 3)) return;
    MDDDECONTROL* c = Control();
    if (!c) return;
    String text;
    const uint16_t e = c->REQUEST(uint16_t(Arg(p, 1).GETINTEGER()), Arg(p, 2).GETSTRING(), text);
    // Set before the error is raised, so a failed request leaves an empty text as the result.
    Result(p).PUTSTRING(text);
    Raise(e);
}

void DdeExecute(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Exactly(p, 3)) return;
    if (MDDDECONTROL* c = Control()) Raise(c->EXECUTE(uint16_t(Arg(p, 1).GETINTEGER()), Arg(p, 2).GETSTRING()));
}

void DdePoke(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Exactly(p, 4)) return;
    if (MDDDECONTROL* c = Control())
        Raise(c->POKE(uint16_t(Arg(p, 1).GETINTEGER()), Arg(p, 2).GETSTRING(), Arg(p, 3).GETSTRING()));
}

}  // namespace mdrtl
