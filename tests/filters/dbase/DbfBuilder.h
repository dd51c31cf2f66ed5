// Writes small dBase tables and memo files byte by byte for the tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct DbfFieldSpec {
    // Up to 10 characters leave a zero byte between the name and the type at offset 11 of the
    // descriptor.
    std::string name;
    char type;
    uint8_t length;
    uint8_t decimals = 0;
};

// Set the fields before the first Add, which pads each value to its field's length. The other
// members may change up to the call of Bytes, which builds the whole file anew each time.
struct DbfBuilder {
    uint8_t version = 0x03;
    uint8_t language = 0;  // the language byte (offset 29): the texts' code page
    std::vector<DbfFieldSpec> fields;
    // Each record: the deletion mark and then the field bytes, padded.
    std::vector<std::string> records;

    // Values missing at the end become blanks, and values beyond the last field are ignored.
    void Add(const std::vector<std::string>& values, bool deleted = false) {
        std::string r(1, deleted ? '*' : ' ');
        for (size_t i = 0; i < fields.size(); ++i) {
            std::string v = i < values.size() ? values[i] : std::string();
            // This pads and cuts alike: in a field of 5, "35" becomes "35" and three blanks.
            v.resize(fields[i].length, ' ');
            r += v;
        }
        records.push_back(r);
    }

    uint16_t RecordLength() const {
        // The 1 is the deletion mark; fields of 10, 5 and 8 bytes give 24.
        uint16_t n = 1;
        for (const auto& f : fields) n += f.length;
        return n;
    }

    std::string Bytes() const {
        std::string out(32, '\0');
        out[0] = char(version);
        out[1] = 96;
        out[2] = 12;
        out[3] = 31;
        uint32_t n = uint32_t(records.size());
        // Numbers are stored low byte first, whatever the byte order of the machine.
        for (int i = 0; i < 4; ++i) out[4 + i] = char(n >> (8 * i));
        // One descriptor of 32 bytes per field and the closing 0x0D follow the fixed 32 bytes:
        // three fields give 129.
        uint16_t hl = uint16_t(32 + 32 * fields.size() + 1);
        out[8] = char(hl & 0xFF);
        out[9] = char(hl >> 8);
        uint16_t rl = RecordLength();
        out[10] = char(rl & 0xFF);
        out[11] = char(rl >> 8);
        out[29] = char(language);
        for (const auto& f : fields) {
            std::string d(32, '\0');
            d.replace(0, f.name.size(), f.name);
            d[11] = f.type;
            d[16] = char(f.length);
            d[17] = char(f.decimals);
            out += d;
        }
        out += '\x0D';
        for (const auto& r : records) out += r;
        out += '\x1A';
        return out;
    }
};

// Binary mode keeps bytes such as 0x0A and 0x1A as they are. An existing file is replaced.
inline void WriteFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A missing file and an empty one both give an empty string.
inline std::string ReadFileBytes(const std::string& path) {
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

#include <filesystem>

#include <stdlib.h>

// A fresh folder for one test, removed with its contents.
class ScratchDir {
public:
    ScratchDir() {
        std::string t = (std::filesystem::temp_directory_path() / "tabrix-test-XXXXXX").string();
        // mkdtemp writes the final name into the buffer of t itself. If it fails, path_ stays
        // empty and the destructor removes nothing.
        if (mkdtemp(t.data())) path_ = t;
    }
    ~ScratchDir() {
        // With an error code remove_all reports a failure there instead of throwing out of the
        // destructor.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the folder while the other object still uses it.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};
