// rescomp NAME OUTPUT.cpp INPUT...
//
// Reads resource texts (UTF-8) and writes a C++ table of them in code page
// 1252 that registers itself with the resource manager under NAME.
//
// Input format, one text per line:
//   # a comment
//   [strings]            following lines are strings:    ID = text
//   [list ID]            following lines are list entries: INDEX = text
// A text runs from after "= " to the end of the line, trailing blanks dropped.
// Escapes: \n new line, \r carriage return, \t tab, \\ backslash, \s blank,
// \xHH the byte HH of code page 1252.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Unicode code points of bytes 0x80..0x9F in code page 1252 (0 = unassigned).
const uint16_t kHigh1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int To1252(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh1252[i] == cp && cp != 0) return 0x80 + i;
    return -1;
}

struct Entry {
    int kind;  // 1 string, 2 list entry
    int id;
    int index;
    std::string bytes;
};

bool Fail(const std::string& file, int line, const std::string& what) {
    std::cerr << file << ":" << line << ": " << what << "\n";
    return false;
}

bool Decode(const std::string& file, int line, const std::string& in, std::string& out) {
    for (size_t i = 0; i < in.size();) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        if (c == '\\' && i + 1 < in.size()) {
            char e = in[i + 1];
            i += 2;
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 's':
                out += ' ';
                break;
            case '\\':
                out += '\\';
                break;
            case 'x':
                if (i + 2 > in.size()) return Fail(file, line, "short \\x escape");
                out += static_cast<char>(std::stoi(in.substr(i, 2), nullptr, 16));
                i += 2;
                break;
            default:
                return Fail(file, line, std::string("unknown escape \\") + e);
            }
            continue;
        }
        uint32_t cp;
        int n;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            n = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            n = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            n = 4;
        } else
            return Fail(file, line, "bad UTF-8");
        if (i + n > in.size()) return Fail(file, line, "bad UTF-8");
        for (int k = 1; k < n; ++k) {
            unsigned char d = static_cast<unsigned char>(in[i + k]);
            if ((d & 0xC0) != 0x80) return Fail(file, line, "bad UTF-8");
            cp = (cp << 6) | (d & 0x3F);
        }
        i += n;
        int b = To1252(cp);
        if (b < 0) return Fail(file, line, "character outside code page 1252");
        out += static_cast<char>(b);
    }
    return true;
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool ReadFile(const std::string& file, std::vector<Entry>& entries) {
    std::ifstream in(file);
    if (!in) return Fail(file, 0, "cannot open");
    std::string text;
    int kind = 0, listId = 0, lineNo = 0;
    while (std::getline(in, text)) {
        ++lineNo;
        std::string line = Trim(text);
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            if (line == "[strings]") {
                kind = 1;
                continue;
            }
            int id;
            if (std::sscanf(line.c_str(), "[list %d]", &id) == 1 && id >= 0 && id <= 0xFFFF) {
                kind = 2;
                listId = id;
                continue;
            }
            return Fail(file, lineNo, "unknown section " + line);
        }
        size_t eq = line.find('=');
        if (kind == 0 || eq == std::string::npos) return Fail(file, lineNo, "expected NUMBER = text");
        std::string key = Trim(line.substr(0, eq));
        if (key.empty() || key.find_first_not_of("0123456789") != std::string::npos)
            return Fail(file, lineNo, "bad number " + key);
        int num = std::stoi(key);
        if (num > 0xFFFF) return Fail(file, lineNo, "number out of range");
        std::string value = Trim(line.substr(eq + 1));
        Entry e{kind, kind == 1 ? num : listId, kind == 1 ? 0 : num, {}};
        if (!Decode(file, lineNo, value, e.bytes)) return false;
        if (e.bytes.size() > 0xFFFF) return Fail(file, lineNo, "text too long");
        entries.push_back(std::move(e));
    }
    return true;
}

std::string Quote(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: rescomp NAME OUTPUT.cpp INPUT...\n";
        return 2;
    }
    std::vector<Entry> entries;
    for (int i = 3; i < argc; ++i)
        if (!ReadFile(argv[i], entries)) return 1;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.kind, a.id, a.index) < std::tie(b.kind, b.id, b.index);
    });
    for (size_t i = 1; i < entries.size(); ++i) {
        const Entry& a = entries[i - 1];
        const Entry& b = entries[i];
        if (a.kind == b.kind && a.id == b.id && a.index == b.index) {
            std::cerr << "resource " << (a.kind == 1 ? "string " : "list ") << a.id
                      << (a.kind == 2 ? "." + std::to_string(a.index) : "") << " defined twice\n";
            return 1;
        }
    }
    std::ostringstream out;
    out << "// Generated by rescomp from the resource texts; do not edit.\n"
        << "#include \"rtools/ResourceManager.h\"\n\nnamespace {\n"
        << "const ResourceEntry kEntries[] = {\n";
    for (const Entry& e : entries)
        out << "    {" << e.kind << ", " << e.id << ", " << e.index << ", " << e.bytes.size() << ", " << Quote(e.bytes)
            << "},\n";
    if (entries.empty()) out << "    {0, 0, 0, 0, \"\"},\n";
    out << "};\nconst ResourceTableRegistration kRegistration(\"" << argv[1] << "\", kEntries, " << entries.size()
        << ");\n}  // namespace\n";
    std::ofstream file(argv[2]);
    file << out.str();
    return file ? 0 : 1;
}
