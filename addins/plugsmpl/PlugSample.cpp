// The sample add-in. Its functions, as formulas call them:
//   ANTWORT()               42
//   VERDOPPELN(Zahl)        the number times 2
//   SPIEGELN(Text)          the text backwards
//   SUMME15(Z1; ...; Z15)   the sum of 15 numbers (the most an add-in takes)
//   ZAHLENBLOCK(Bereich)    the number block of the range as a text
//   TEXTBLOCK(Bereich)      the text block of the range as a text
//   MISCHBLOCK(Bereich)     the mixed block of the range as a text
// The three block functions show what an add-in receives: the entry count,
// then per entry "column/row/table/error/value" separated by ";" (a mixed
// entry's value is "N:" and the number or "T:" and the text); numbers are
// written with %g. Results longer than 255 characters are cut.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#define PLUG_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Function {
    const char* name;
    const char* proc;
    uint16_t count;
    uint16_t types[16];
};

const Function kFunctions[] = {
    {"ANTWORT", "PlugAnswer", 1, {0}},
    {"VERDOPPELN", "PlugDouble", 2, {0, 0}},
    {"SPIEGELN", "PlugReverse", 2, {1, 1}},
    {"SUMME15", "PlugSum15", 16, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"ZAHLENBLOCK", "PlugNumberBlock", 2, {1, 2}},
    {"TEXTBLOCK", "PlugTextBlock", 2, {1, 3}},
    {"MISCHBLOCK", "PlugMixedBlock", 2, {1, 4}},
};
constexpr uint16_t kCount = sizeof kFunctions / sizeof kFunctions[0];

void CopyText(char* out, const std::string& s) {
    const size_t n = s.size() < 255 ? s.size() : 255;
    std::memcpy(out, s.data(), n);
    out[n] = 0;
}

uint16_t Word(const unsigned char*& p) {
    const uint16_t w = uint16_t(p[0] | (p[1] << 8));
    p += 2;
    return w;
}

std::string Number(const unsigned char*& p) {
    double v;
    std::memcpy(&v, p, 8);
    p += 8;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string Text(const unsigned char*& p) {
    const uint16_t n = Word(p);
    std::string s(reinterpret_cast<const char*>(p), n ? n - 1 : 0);
    p += n;
    return s;
}

// kind 2, 3 or 4 as the block's type.
void Describe(char* out, const unsigned char* block, int kind) {
    const unsigned char* p = block + 12;
    const uint16_t entries = Word(p);
    std::string s = std::to_string(entries) + ":";
    for (uint16_t i = 0; i < entries; ++i) {
        if (i) s += ";";
        for (int w = 0; w < 4; ++w) s += std::to_string(Word(p)) + "/";
        if (kind == 2)
            s += Number(p);
        else if (kind == 3)
            s += Text(p);
        else if (Word(p))
            s += "T:" + Text(p);
        else
            s += "N:" + Number(p);
    }
    CopyText(out, s);
}

}  // namespace

PLUG_EXPORT void GetFunctionCount(uint16_t* count) { *count = kCount; }

PLUG_EXPORT void GetFunctionData(uint16_t* index, char* proc, uint16_t* count, uint16_t* types, char* name) {
    if (*index >= kCount) return;
    const Function& f = kFunctions[*index];
    std::strcpy(proc, f.proc);
    std::strcpy(name, f.name);
    *count = f.count;
    std::memcpy(types, f.types, sizeof f.types);
}

PLUG_EXPORT void PlugAnswer(double* result) { *result = 42; }

PLUG_EXPORT void PlugDouble(double* result, const double* x) { *result = 2 * *x; }

PLUG_EXPORT void PlugReverse(char* result, const char* text) {
    std::string s(text);
    CopyText(result, std::string(s.rbegin(), s.rend()));
}

PLUG_EXPORT void PlugSum15(double* result, const double* a, const double* b, const double* c, const double* d,
                           const double* e, const double* f, const double* g, const double* h, const double* i,
                           const double* j, const double* k, const double* l, const double* m, const double* n,
                           const double* o) {
    *result = *a + *b + *c + *d + *e + *f + *g + *h + *i + *j + *k + *l + *m + *n + *o;
}

PLUG_EXPORT void PlugNumberBlock(char* result, const unsigned char* block) { Describe(result, block, 2); }
PLUG_EXPORT void PlugTextBlock(char* result, const unsigned char* block) { Describe(result, block, 3); }
PLUG_EXPORT void PlugMixedBlock(char* result, const unsigned char* block) { Describe(result, block, 4); }
