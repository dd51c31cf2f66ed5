// Secrets of the user (the passwords of named data sources) kept on disk
// only encrypted, with a random key of the user's own.
//
// The key: 32 random bytes in a key file readable and writable only by the
// user (mode 0600, in a folder of mode 0700), made on first use; a key file
// that others may read, or of the wrong size, is refused and never used.
// The stored form of a secret: "sbox1:" followed by the hex of the 24-byte
// nonce and of the secret sealed with XSalsa20-Poly1305 (libsodium's
// crypto_secretbox); a fresh nonce every time. No key is built into the
// program.
#pragma once

#include <string>

#include "rtools/String.h"

class SecretStore {
public:
    // The program's configuration folder of the user: $XDG_CONFIG_HOME/tabrix
    // ($HOME/.config when the variable is not an absolute path).
    static std::string UserConfigFolder();
    // The key file of the user: secret.key in that folder.
    static std::string DefaultKeyFile();

    explicit SecretStore(std::string keyFile = DefaultKeyFile());

    // The stored form of the secret (bytes of code page 1252); false when no
    // key could be read or made.
    bool Protect(const String& rSecret, String& rStored);
    // The secret of a stored form; false for a form of another key, a
    // damaged one, or no key.
    bool Reveal(const String& rStored, String& rSecret);
    // True for a text in the stored form.
    static bool IsProtected(const String& rText);

private:
    bool LoadKey(bool bCreate);

    std::string keyFile_;
    std::string key_;
};
