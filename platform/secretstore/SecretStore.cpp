/*
 * Seals short secrets into printable text and opens them again with one symmetric key kept in a
 * file. Both directions go through LoadKey, which caches the key in the object after the first
 * success; sealing may create the key file, opening may not. The text carries its own nonce, so
 * the key file is the one other thing needed to open it.
 */
#include "secretstore/SecretStore.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr const char* PREFIX = "sbox1:";
constexpr size_t PREFIX_LEN = 6;

std::string Hex(const unsigned char* p, size_t n) {
    // sodium_bin2hex also writes a terminating zero, hence the extra byte that is dropped below: 2
    // bytes need a buffer of 5 and give 4 digits.
    std::string s(n * 2 + 1, '\0');
    sodium_bin2hex(s.data(), s.size(), p, n);
    s.pop_back();
    return s;
}

bool MakeFolders(const std::string& rFile) {
    // Every missing folder on the way is made for the user alone.
    for (size_t i = 1; i < rFile.size(); ++i) {
        // Just the parts before a slash are made, never the file name itself; starting at 1 skips
        // the root. For "/a/b/key" these are "/a" and "/a/b".
        if (rFile[i] != '/') continue;
        const std::string aDir = rFile.substr(0, i);
        if (mkdir(aDir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace

std::string SecretStore::UserConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/tabrix";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config/tabrix";
}

std::string SecretStore::DefaultKeyFile() { return UserConfigFolder() + "/secret.key"; }

SecretStore::SecretStore(std::string keyFile) : keyFile_(std::move(keyFile)) {}

bool SecretStore::LoadKey(bool bCreate) {
    // key_ stays empty until a load succeeds, so a failed attempt is tried again on the next call.
    if (key_.size() == crypto_secretbox_KEYBYTES) return true;
    if (sodium_init() < 0) return false;
    int fd = open(keyFile_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && bCreate) {
        if (!MakeFolders(keyFile_)) return false;
        // O_EXCL makes this fail if the file has appeared since the first open, instead of
        // overwriting a key that may already have sealed secrets.
        fd = open(keyFile_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        unsigned char aKey[crypto_secretbox_KEYBYTES];
        crypto_secretbox_keygen(aKey);
        const bool bWritten = write(fd, aKey, sizeof aKey) == ssize_t(sizeof aKey) && fsync(fd) == 0;
        close(fd);
        if (!bWritten) {
            // A partly written file would be refused for its size on every later load and block
            // the making of a new key.
            unlink(keyFile_.c_str());
            sodium_memzero(aKey, sizeof aKey);
            return false;
        }
        key_.assign(reinterpret_cast<const char*>(aKey), sizeof aKey);
        sodium_memzero(aKey, sizeof aKey);
        return true;
    }
    if (fd < 0) return false;
    struct stat st;
    // A key others can read, or not the user's own, is no secret any more.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 077) != 0 || st.st_uid != geteuid() ||
        st.st_size != off_t(crypto_secretbox_KEYBYTES)) {
        // The checks use the open descriptor, so they hold for the very file that is read next.
        // Mode 0640, for example, leaves 040 after the mask and is refused.
        close(fd);
        return false;
    }
    unsigned char aKey[crypto_secretbox_KEYBYTES];
    const bool bRead = read(fd, aKey, sizeof aKey) == ssize_t(sizeof aKey);
    close(fd);
    if (bRead) key_.assign(reinterpret_cast<const char*>(aKey), sizeof aKey);
    sodium_memzero(aKey, sizeof aKey);
    return bRead;
}

bool SecretStore::IsProtected(const String& rText) {
    // The bare prefix with nothing after it does not count as protected.
    return rText.Len() > PREFIX_LEN && std::string(rText.GetStr(), PREFIX_LEN) == PREFIX;
}

bool SecretStore::Protect(const String& rSecret, String& rStored) {
    if (!LoadKey(true)) return false;
    unsigned char aNonce[crypto_secretbox_NONCEBYTES];
    randombytes_buf(aNonce, sizeof aNonce);
    // The sealed form is 16 bytes longer than the secret. An 8-byte secret gives 24 sealed bytes,
    // so the text has 6 + 48 + 48 = 102 characters.
    std::vector<unsigned char> aSealed(rSecret.Len() + crypto_secretbox_MACBYTES);
    crypto_secretbox_easy(aSealed.data(), reinterpret_cast<const unsigned char*>(rSecret.GetStr()), rSecret.Len(),
                          aNonce, reinterpret_cast<const unsigned char*>(key_.data()));
    const std::string aText = PREFIX + Hex(aNonce, sizeof aNonce) + Hex(aSealed.data(), aSealed.size());
    rStored = String(aText.c_str());
    return true;
}

bool SecretStore::Reveal(const String& rStored, String& rSecret) {
    // No key is made here: a new one could not open a text sealed earlier.
    if (!IsProtected(rStored) || !LoadKey(false)) return false;
    const std::string aHex(rStored.GetStr() + PREFIX_LEN, rStored.Len() - PREFIX_LEN);
    std::vector<unsigned char> aBytes(aHex.size() / 2);
    size_t nLen = 0;
    if (aHex.size() % 2 != 0 ||
        sodium_hex2bin(aBytes.data(), aBytes.size(), aHex.data(), aHex.size(), nullptr, &nLen, nullptr) != 0 ||
        nLen < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return false;
    const unsigned char* pNonce = aBytes.data();
    const unsigned char* pSealed = pNonce + crypto_secretbox_NONCEBYTES;
    const size_t nSealed = nLen - crypto_secretbox_NONCEBYTES;
    // The extra byte keeps the buffer from being empty when the secret is, as nSealed is then just
    // the 16 bytes of the authentication tag.
    std::vector<unsigned char> aClear(nSealed - crypto_secretbox_MACBYTES + 1);
    if (crypto_secretbox_open_easy(aClear.data(), pSealed, nSealed, pNonce,
                                   reinterpret_cast<const unsigned char*>(key_.data())) != 0)
        return false;
    rSecret = String(reinterpret_cast<const char*>(aClear.data()), uint16_t(nSealed - crypto_secretbox_MACBYTES));
    sodium_memzero(aClear.data(), aClear.size());
    return true;
}
