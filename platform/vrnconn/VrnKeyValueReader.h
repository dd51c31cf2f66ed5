// Reads a text of entries such as «typ=TXT;hdr;del=59;»: entries end at the
// entry separator, an entry is a key, the value separator and a value, or a
// bare key (a flag that is on). The key ends at the first value separator,
// so a value may hold further ones; blanks around a key are ignored, the
// value is kept as it stands. Keys compare without regard to case when the
// reader is built so (the connection string's reader is).
#pragma once

#include <cstdint>
#include <vector>

#include "rtools/String.h"

class VrnKeyValueReader {
public:
    VrnKeyValueReader(const String& text, char entrySeparator = ';', char valueSeparator = '=',
                      bool ignoreCase = true);

    // The value of the first entry with the key; "" when absent or bare.
    String GetString(const String& key) const;
    // True for a bare key, and for a value "1" or "true" (any case).
    bool GetBool(const String& key) const;
    // The value as a decimal number; 0 when absent or not a number.
    int32_t GetNumber(const String& key) const;
    // True when an entry (bare or not) has the key.
    bool HasKey(const String& key) const;
    // The entries whose key is not in knownKeys (a list of keys, each ended
    // by the entry separator), as they stand and in their order, joined by
    // the entry separator without a final one.
    String GetRest(const String& knownKeys) const;

private:
    struct Entry {
        String key;
        String value;
        String text;  // the entry as written
        bool bare;
    };
    const Entry* Find(const String& key) const;
    bool SameKey(const String& a, const String& b) const;

    std::vector<Entry> entries_;
    char entrySeparator_;
    bool ignoreCase_;
};
