// Damaged add-ins for the loader's tests, one library per PLUG_VARIANT:
//   1 lacks GetFunctionCount            2 describes 17 parameters
//   3 has an argument type word of 5    4 declares a range block as result
//   5 a good function, then one with 0 parameters
//   6 describes a procedure it does not export
//   7 loads: LANGTEXT() fills its 256-byte result without a NUL, and
//     ZAEHLEN(Zahl) is declared with 2 parameters
#include <cstdint>
#include <cstring>

#define PLUG_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Function {
    const char* name;
    const char* proc;
    uint16_t count;
    uint16_t types[16];
};

#if PLUG_VARIANT == 2
const Function kFunctions[] = {{"BADZAHL", "PlugGood", 17, {0}}};
#elif PLUG_VARIANT == 3
const Function kFunctions[] = {{"BADTYP", "PlugGood", 2, {0, 5}}};
#elif PLUG_VARIANT == 4
const Function kFunctions[] = {{"BADERGEBNIS", "PlugGood", 2, {2, 0}}};
#elif PLUG_VARIANT == 5
const Function kFunctions[] = {{"GUTEFUNK", "PlugGood", 1, {0}}, {"NULLPARAM", "PlugGood", 0, {0}}};
#elif PLUG_VARIANT == 6
const Function kFunctions[] = {{"FEHLTFUNK", "PlugMissing", 1, {0}}};
#else
const Function kFunctions[] = {{"LANGTEXT", "PlugLong", 1, {1}}, {"ZAEHLEN", "PlugGood", 2, {0, 0}}};
#endif
constexpr uint16_t kCount = sizeof kFunctions / sizeof kFunctions[0];

}  // namespace

#if PLUG_VARIANT != 1
PLUG_EXPORT void GetFunctionCount(uint16_t* count) { *count = kCount; }
#endif

PLUG_EXPORT void GetFunctionData(uint16_t* index, char* proc, uint16_t* count, uint16_t* types, char* name) {
    if (*index >= kCount) return;
    const Function& f = kFunctions[*index];
    std::strcpy(proc, f.proc);
    std::strcpy(name, f.name);
    *count = f.count;
    std::memcpy(types, f.types, sizeof f.types);
}

PLUG_EXPORT void PlugGood(double* result) { *result = 7; }

PLUG_EXPORT void PlugLong(char* result) { std::memset(result, 'x', 256); }
