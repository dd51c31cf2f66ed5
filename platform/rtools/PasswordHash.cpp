/*
 * Turns a clear password into a self-describing text record and checks a typed password against
 * one. Hashing draws a random salt, derives a key from it and writes prefix, iteration count, salt
 * and key into one String. Checking goes the other way: the parser takes the record apart, and the
 * key is derived again with the record's own salt and count before the two keys are compared.
 */
#include "rtools/PasswordHash.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

constexpr std::string_view kPrefix = "$pbkdf2-sha256$";
constexpr unsigned kIterations = 100000;
constexpr size_t kSaltBytes = 16;
constexpr size_t kKeyBytes = 32;

std::string Hex(const unsigned char* p, size_t n) {
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += kDigits[p[i] >> 4];
        s += kDigits[p[i] & 15];
    }
    return s;
}

// Takes exactly 2 * n digits, lower case only, as Hex writes them: "3f" gives 3 * 16 + 15 = 63. On
// false, p may already be partly filled.
bool FromHex(std::string_view s, unsigned char* p, size_t n) {
    if (s.size() != 2 * n) return false;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < n; ++i) {
        const int hi = digit(s[2 * i]), lo = digit(s[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        p[i] = static_cast<unsigned char>(hi * 16 + lo);
    }
    return true;
}

bool Derive(const String& clear, const unsigned char* salt, unsigned iterations, unsigned char* key) {
    return PKCS5_PBKDF2_HMAC(clear.GetStr(), clear.Len(), salt, int(kSaltBytes), int(iterations), EVP_sha256(),
                             int(kKeyBytes), key) == 1;
}

struct Parsed {
    unsigned iterations = 0;
    unsigned char salt[kSaltBytes];
    unsigned char key[kKeyBytes];
};

// Fills r piece by piece, so r may be used only after true.
bool Parse(const String& stored, Parsed& r) {
    const std::string_view s(stored.GetStr(), stored.Len());
    if (s.substr(0, kPrefix.size()) != kPrefix) return false;
    const std::string_view rest = s.substr(kPrefix.size());
    const size_t a = rest.find('$');
    // At most seven digits, so n below cannot overflow.
    if (a == std::string_view::npos || a == 0 || a > 7) return false;
    const size_t b = rest.find('$', a + 1);
    if (b == std::string_view::npos) return false;
    unsigned n = 0;
    for (char c : rest.substr(0, a)) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + unsigned(c - '0');
    }
    if (n == 0 || n > 10000000) return false;
    r.iterations = n;
    // The key is everything after the second '$'; one more '$' or a trailing character fails the
    // length check in FromHex.
    return FromHex(rest.substr(a + 1, b - a - 1), r.salt, kSaltBytes) && FromHex(rest.substr(b + 1), r.key, kKeyBytes);
}

}  // namespace

String HashPassword(const String& clear) {
    if (clear.IsEmpty()) return String();
    unsigned char salt[kSaltBytes], key[kKeyBytes];
    if (RAND_bytes(salt, int(kSaltBytes)) != 1 || !Derive(clear, salt, kIterations, key)) return String();
    std::string s(kPrefix);
    s += std::to_string(kIterations);
    s += '$';
    s += Hex(salt, kSaltBytes);
    s += '$';
    s += Hex(key, kKeyBytes);
    OPENSSL_cleanse(key, sizeof key);
    return String(s.c_str());
}

bool IsPasswordHash(const String& stored) {
    Parsed p;
    return Parse(stored, p);
}

String StoredPassword(const String& loaded) {
    if (loaded.IsEmpty() || IsPasswordHash(loaded)) return loaded;
    return HashPassword(loaded);
}

bool VerifyPassword(const String& stored, const String& clear) {
    Parsed p;
    if (clear.IsEmpty() || !Parse(stored, p)) return false;
    unsigned char key[kKeyBytes];
    // The count comes from the record, not from kIterations, so records made with another count
    // still verify.
    if (!Derive(clear, p.salt, p.iterations, key)) return false;
    // CRYPTO_memcmp takes the same time wherever the keys differ.
    const bool bSame = CRYPTO_memcmp(key, p.key, kKeyBytes) == 0;
    OPENSSL_cleanse(key, sizeof key);
    return bSame;
}
