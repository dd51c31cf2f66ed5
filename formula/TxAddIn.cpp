/*
 * Loads shared libraries with dlopen, registers the functions they describe, calls those functions
 * by name and packs cell ranges into byte blocks for their arguments. LoadAddIn puts the handle
 * into a process-wide list and an entry for each new function name into the program's add-in list.
 * Such an entry holds the names of library and procedure but no handle, so CallAddInProc looks
 * both up on each call and returns false for a library that has been freed. FindAddInFunction
 * triggers the one-time loading first; FindAddInDll and CallAddInProc do not.
 */
#include "formula/TxAddIn.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include <dlfcn.h>
#include <unistd.h>

#include "core/TxCell.h"
#include "core/TxCellDocument.h"
#include "core/TxFormulaCell.h"
#include "core/TxGlobal.h"
#include "core/TxTable.h"

namespace {

using CountProc = void (*)(uint16_t*);
using DataProc = void (*)(uint16_t*, char*, uint16_t*, uint16_t*, char*);

struct LoadedDll {
    String name;
    void* handle;
};

// Sorted by name without regard to case, no duplicates. Function-local so
// that it exists before any static initialiser asks for it; the libraries
// still loaded at program end are released with it.
struct DllTable {
    std::vector<LoadedDll> list;
    ~DllTable() {
        for (LoadedDll& d : list) dlclose(d.handle);
    }
};

std::vector<LoadedDll>& DllList() {
    static DllTable table;
    return table.list;
}

std::string& ConfiguredFolder() {
    static std::string folder;
    return folder;
}

std::vector<LoadedDll>::iterator FindDll(const String& name) {
    auto& list = DllList();
    return std::find_if(list.begin(), list.end(), [&](const LoadedDll& d) { return d.name.EqualsIgnoreCase(name); });
}

void LogRefusal(const std::string& path, const char* why) {
    std::fprintf(stderr, "tabrix3: Add-in %s abgelehnt: %s\n", path.c_str(), why);
}

// A text an add-in wrote into a 256-byte buffer: up to its NUL, or cut at
// 255 characters when it has none.
String TextOfBuffer(const char* buffer) {
    const void* nul = std::memchr(buffer, 0, TXADDIN_TEXTSIZE);
    const size_t len = nul ? size_t(static_cast<const char*>(nul) - buffer) : TXADDIN_TEXTSIZE - 1;
    return String(buffer, uint16_t(len));
}

// The defaults matter: a library that fills in nothing leaves a count of 0 and empty names, which
// CheckDescription refuses.
struct Description {
    String func;
    String proc;
    uint16_t count = 0;
    uint16_t types[TXADDIN_MAXPARAMS] = {};
};

// Returns the reason for a refusal, or null. The count is checked before the loop, which keeps i
// inside types; words from count on are ignored. Count 3 with types 0, 2, 1 passes: a number as
// the result, a number block and a text as arguments.
const char* CheckDescription(const Description& d) {
    if (d.func.IsEmpty() || d.proc.IsEmpty()) return "Funktion ohne Namen";
    if (d.count < 1 || d.count > TXADDIN_MAXPARAMS) return "Parameterzahl ausserhalb von 1..16";
    if (d.types[0] > TXADDIN_TEXT) return "Ergebnistyp ist kein Zahl- oder Texttyp";
    for (uint16_t i = 1; i < d.count; ++i)
        if (d.types[i] > TXADDIN_MIXEDBLOCK) return "Parametertyp ausserhalb von 0..4";
    return nullptr;
}

// Calls proc with one void* for each index in I; the indices 0, 1, 2 give the type void (*)(void*,
// void*, void*).
template <size_t... I>
void CallWith(void* proc, void* const* p, std::index_sequence<I...>) {
    using Fn = void (*)(decltype((void)I, static_cast<void*>(nullptr))...);
    reinterpret_cast<Fn>(proc)(p[I]...);
}

// Turns the run-time count into a compile-time argument list: the fold tests each N, and only the
// one with N + 1 == count makes a call. Count 3 matches N = 2 and passes p[0] to p[2]; a count
// outside the sequence calls nothing.
template <size_t... N>
void Dispatch(void* proc, uint16_t count, void* const* p, std::index_sequence<N...>) {
    ((count == N + 1 ? CallWith(proc, p, std::make_index_sequence<N + 1>()) : void()), ...);
}

void PutWord(std::vector<uint8_t>& b, uint16_t w) {
    b.push_back(uint8_t(w & 0xFF));
    b.push_back(uint8_t(w >> 8));
}

// Unlike PutWord, which writes the low byte first on any host, this copies the bytes in the host's
// own order.
void PutDouble(std::vector<uint8_t>& b, double v) {
    uint8_t raw[8];
    std::memcpy(raw, &v, 8);
    b.insert(b.end(), raw, raw + 8);
}

// The length word counts the closing NUL: "abc" gives the word 4, three characters and a 0.
// Nothing is padded, so the next entry may start at an odd offset.
void PutText(std::vector<uint8_t>& b, const String& s) {
    PutWord(b, uint16_t(s.Len() + 1));
    b.insert(b.end(), s.GetStr(), s.GetStr() + s.Len());
    b.push_back(0);
}

}  // namespace

TxAddInFunction::TxAddInFunction(const String& name, const String& dll, const String& proc, uint16_t paramCount,
                                 const uint16_t (&types)[TXADDIN_MAXPARAMS])
    : TxAddInEntry(name), dll_(dll), proc_(proc), paramCount_(paramCount) {
    std::copy(std::begin(types), std::end(types), types_);
}

TxAddInFunction* TxAddInFunction::Clone() const { return new (std::nothrow) TxAddInFunction(*this); }

bool SetAddInFolder(const std::string& folder) {
    if (!folder.empty() && folder[0] != '/') return false;
    ConfiguredFolder() = folder;
    return true;
}

std::string GetAddInFolder() {
    if (!ConfiguredFolder().empty()) return ConfiguredFolder();
    char exe[4096];
    // readlink writes no NUL, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return std::string();
    std::string path(exe, size_t(n));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return path.substr(0, slash) + "/../lib";
}

std::string GetAddInPath(const String& dllName) {
    std::string name(dllName.GetStr(), dllName.Len());
    // No slash is allowed and a leading dot is refused, so the name can be neither a path nor
    // "..".
    if (name.empty() || name[0] == '.' ||
        name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-.") !=
            std::string::npos)
        return std::string();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    // The name is lower case by now: "Foo.DLL" and "foo" both become foo.so, "foo.so" stays, and
    // "a.b" becomes a.b.so.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0)
        name.replace(name.size() - 4, 4, ".so");
    else if (name.size() < 3 || name.compare(name.size() - 3, 3, ".so") != 0)
        name += ".so";
    const std::string folder = GetAddInFolder();
    if (folder.empty() || folder[0] != '/') return std::string();
    return folder + "/" + name;
}

// Until the handle enters the list, each failure closes it and leaves both lists untouched. From
// then on the list owns it and the result is true, even if single functions could not be
// registered.
bool LoadAddIn(const String& dllName) {
    if (FindDll(dllName) != DllList().end()) return false;
    const std::string path = GetAddInPath(dllName);
    // A missing file returns silently; one that exists but does not load gets a line in the log.
    if (path.empty() || access(path.c_str(), F_OK) != 0) return false;
    // RTLD_NOW makes unresolved symbols fail here instead of in the middle of a later call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        LogRefusal(path, "kann nicht geladen werden");
        return false;
    }
    auto count = reinterpret_cast<CountProc>(dlsym(handle, "GetFunctionCount"));
    auto data = reinterpret_cast<DataProc>(dlsym(handle, "GetFunctionData"));
    if (!count || !data) {
        LogRefusal(path, "GetFunctionCount oder GetFunctionData fehlt");
        dlclose(handle);
        return false;
    }
    uint16_t n = 0;
    count(&n);
    // Every description is checked before one function is registered.
    std::vector<Description> functions;
    for (uint16_t i = 0; i < n; ++i) {
        char proc[TXADDIN_TEXTSIZE] = {};
        char func[TXADDIN_TEXTSIZE] = {};
        Description d;
        // A copy, since the library gets a pointer and could otherwise change the loop counter.
        uint16_t index = i;
        data(&index, proc, &d.count, d.types, func);
        d.proc = TextOfBuffer(proc);
        d.func = TextOfBuffer(func);
        if (const char* why = CheckDescription(d)) {
            LogRefusal(path, why);
            dlclose(handle);
            return false;
        }
        if (!dlsym(handle, std::string(d.proc.GetStr(), d.proc.Len()).c_str())) {
            LogRefusal(path, "eine beschriebene Funktion fehlt");
            dlclose(handle);
            return false;
        }
        functions.push_back(std::move(d));
    }
    TxAddInList* list = GetAddInList();
    if (!list) {
        dlclose(handle);
        return false;
    }
    auto& dlls = DllList();
    // Inserting before the first greater name keeps the list sorted.
    auto at = std::find_if(dlls.begin(), dlls.end(),
                           [&](const LoadedDll& d) { return d.name.CompareIgnoreCase(dllName) == 1; });
    dlls.insert(at, LoadedDll{dllName, handle});
    for (const Description& d : functions) {
        uint16_t pos = 0;
        // A name already in the list keeps its earlier entry, so the library loaded first wins.
        if (list->Find(d.func, pos)) continue;
        auto* entry = new (std::nothrow) TxAddInFunction(d.func, dllName, d.proc, d.count, d.types);
        if (entry && !list->Insert(entry)) delete entry;
    }
    return true;
}

// Clearing the list keeps the destructor of DllTable from closing the handles again.
// TxLoadProgramAddIns does not reload afterwards, as its flag stays set.
void FreeAddIns() {
    for (LoadedDll& d : DllList()) dlclose(d.handle);
    DllList().clear();
}

const TxAddInFunction* FindAddInFunction(const String& name) {
    TxLoadProgramAddIns();
    const TxAddInList* list = GetAddInList();
    uint16_t index = 0;
    if (!list || !list->Find(name, index)) return nullptr;
    // Entries made by other code than the loader have no procedure.
    return dynamic_cast<const TxAddInFunction*>(list->GetEntry(index));
}

bool FindAddInDll(const String& dllName, void*& handle) {
    auto it = FindDll(dllName);
    handle = it != DllList().end() ? it->handle : nullptr;
    return handle != nullptr;
}

// params must hold paramCount valid pointers; neither count nor types are compared with the
// registered description.
bool CallAddInProc(const String& dllName, const String& procName, uint16_t paramCount, void* const* params) {
    void* handle = nullptr;
    if (!FindAddInDll(dllName, handle)) return false;
    void* proc = dlsym(handle, std::string(procName.GetStr(), procName.Len()).c_str());
    if (!proc || paramCount < 1 || paramCount > TXADDIN_MAXPARAMS) return false;
    Dispatch(proc, paramCount, params, std::make_index_sequence<TXADDIN_MAXPARAMS>());
    return true;
}

// The block starts with 14 bytes: the six range words and the number of entries. Each entry has
// column, row, tab and error code, for the mixed type a word that is 1 for text and 0 for a
// number, then the value. Empty cells and unwanted types leave no entry; a null doc gives a valid
// block with none.
bool TxBuildRangeBlock(TxCellDocument* doc, uint16_t type, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2,
                       uint16_t row2, uint16_t tab2, std::vector<uint8_t>& block) {
    block.clear();
    for (uint16_t w : {col1, row1, tab1, col2, row2, tab2}) PutWord(block, w);
    PutWord(block, 0);
    uint16_t entries = 0;
    // The loop counters are 32 bits wide because a 16-bit one could never pass an end of 0xFFFF.
    for (uint32_t tab = tab1; doc && tab <= tab2 && tab <= TX_MAXTAB; ++tab) {
        const TxTable* table = doc->GetTable(uint16_t(tab));
        uint16_t lastCol = 0, lastRow = 0;
        if (!table || !table->GetTableArea(lastCol, lastRow)) continue;
        // Clipping to the table's area keeps a range over whole columns from visiting every row.
        const uint16_t endCol = std::min(col2, lastCol);
        const uint16_t endRow = std::min(row2, lastRow);
        for (uint32_t row = row1; row <= endRow; ++row) {
            for (uint32_t col = col1; col <= endCol; ++col) {
                TxCell* cell = doc->GetCell(uint16_t(col), uint16_t(row), uint16_t(tab));
                if (!cell) continue;
                bool isNumber = false, isText = false;
                double value = 0.0;
                uint16_t error = 0;
                String text;
                switch (cell->GetCellType()) {
                case CELLTYPE_VALUE:
                    isNumber = true;
                    value = static_cast<TxValueCell*>(cell)->GetValue();
                    break;
                case CELLTYPE_STRING:
                    isText = true;
                    text = static_cast<TxStringCell*>(cell)->GetString();
                    break;
                case CELLTYPE_EDIT:
                    isText = true;
                    static_cast<TxEditCell*>(cell)->GetString(text);
                    break;
                case CELLTYPE_FORMULA: {
                    // A formula with an error counts as a number (0) with
                    // its error code, as it does for the functions.
                    auto* f = static_cast<TxFormulaCell*>(cell);
                    uint16_t readerError = 0;
                    error = f->GetErrCode();
                    if (f->GetNumberResult(value, readerError)) {
                        isNumber = true;
                    } else {
                        isText = true;
                        f->GetString(text);
                    }
                    break;
                }
                default:
                    break;
                }
                const bool wanted = (type == TXADDIN_NUMBERBLOCK && isNumber) ||
                                    (type == TXADDIN_TEXTBLOCK && isText) ||
                                    (type == TXADDIN_MIXEDBLOCK && (isNumber || isText));
                if (!wanted) continue;
                for (uint32_t w : {col, row, tab}) PutWord(block, uint16_t(w));
                PutWord(block, error);
                if (type == TXADDIN_MIXEDBLOCK) PutWord(block, isText ? 1 : 0);
                if (isNumber)
                    PutDouble(block, value);
                else
                    PutText(block, text);
                // The size is tested after the entry is added. A number entry of type 2 takes 16
                // bytes, so 4095 of them fill 14 + 65520 = 65534 bytes exactly and one more fails.
                if (block.size() > TXADDIN_MAXBLOCK || entries == 0xFFFF) return false;
                ++entries;
            }
        }
    }
    // The count is known only now and replaces the 0 written at offset 12.
    block[12] = uint8_t(entries & 0xFF);
    block[13] = uint8_t(entries >> 8);
    return true;
}

void TxLoadProgramAddIns() {
    static bool loaded = false;
    if (loaded) return;
    // Set before loading, so a failed load is not tried again.
    loaded = true;
    LoadAddIn(String(TXADDIN_SAMPLE_DLL));
}
