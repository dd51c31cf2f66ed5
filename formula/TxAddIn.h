// Add-in libraries: shared libraries that offer formula functions of their
// own, and the program's two lists of them (the libraries loaded, and their
// functions in the add-in function list of core/TxGlobal.h).
//
// An add-in exports, in the C calling convention,
//   void GetFunctionCount(uint16_t* count);
//   void GetFunctionData(uint16_t* index, char procName[256], uint16_t* paramCount,
//                        uint16_t paramTypes[16], char funcName[256]);
// and one procedure per function, which takes paramCount pointers: the first
// to the result, the others to the arguments in the order of the formula.
// Parameter types (word 0 the result's, word i argument i's):
//   0 an 8-byte double; 1 a 256-byte buffer of a NUL-terminated text;
//   2, 3, 4 (arguments only) a number, text or mixed block of a range
//   (TxBuildRangeBlock).
//
// Libraries are loaded only by an absolute path in the add-in folder: the
// program's own library folder (lib/ beside the folder of the executable)
// unless a folder was configured. A library name is a plain file name;
// "PLUGSMPL.DLL" stands for the file "plugsmpl.so" there. A library that
// cannot be loaded, lacks an export or describes a function badly (no or
// more than 16 parameters, a type word outside 0..4, a range type as the
// result) is refused whole with a line in the error log (stderr), so no
// function of it is registered. A library that is not there is no error.
// The program cannot guard itself against a library that crashes inside a
// call: it loads nothing but what lies in the add-in folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/TxAddInList.h"
#include "rtools/String.h"

class TxCellDocument;

constexpr uint16_t TXADDIN_MAXPARAMS = 16;
constexpr uint16_t TXADDIN_TEXTSIZE = 256;
constexpr uint32_t TXADDIN_MAXBLOCK = 65534;

enum TxAddInParamType : uint16_t {
    TXADDIN_NUMBER = 0,
    TXADDIN_TEXT = 1,
    TXADDIN_NUMBERBLOCK = 2,
    TXADDIN_TEXTBLOCK = 3,
    TXADDIN_MIXEDBLOCK = 4,
};

class TxAddInFunction : public TxAddInEntry {
public:
    TxAddInFunction(const String& name, const String& dll, const String& proc, uint16_t paramCount,
                    const uint16_t (&types)[TXADDIN_MAXPARAMS]);

    TxAddInFunction* Clone() const override;

    const String& GetDllName() const { return dll_; }
    const String& GetProcName() const { return proc_; }
    // Parameters of the procedure, the result's included.
    uint16_t GetParamCount() const { return paramCount_; }
    uint16_t GetParamType(uint16_t i) const { return i < TXADDIN_MAXPARAMS ? types_[i] : 0xFFFF; }

private:
    String dll_;
    String proc_;
    uint16_t paramCount_;
    uint16_t types_[TXADDIN_MAXPARAMS];
};

// The folder add-ins are loaded from. Setting one that is not absolute is
// refused (false); an empty text goes back to the program's own folder.
bool SetAddInFolder(const std::string& folder);
std::string GetAddInFolder();
// The absolute path of a library name in the add-in folder; empty for a
// name that is no plain file name.
std::string GetAddInPath(const String& dllName);

// Loads the library and registers its functions; false when it is listed
// already, missing, or refused.
bool LoadAddIn(const String& dllName);
// Unloads every library now; the function list is left to its owner.
void FreeAddIns();
// The function of that name in the program's add-in list.
const TxAddInFunction* FindAddInFunction(const String& name);
// Whether the library is loaded.
bool FindAddInDll(const String& dllName, void*& handle);
// Calls the procedure with count (1..16) pointers; false when the library
// or the procedure is not there or the count is outside 1..16.
bool CallAddInProc(const String& dllName, const String& procName, uint16_t paramCount, void* const* params);

// The block of type 2, 3 or 4 over a range as an add-in receives it; false
// (block undefined) when it would exceed 65534 bytes.
bool TxBuildRangeBlock(TxCellDocument* doc, uint16_t type, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2,
                       uint16_t row2, uint16_t tab2, std::vector<uint8_t>& block);

// Loads the program's add-ins (the sample "PLUGSMPL.DLL") on the first
// call; later calls do nothing. The compiler's name lookup and the call ask
// for it, so the add-ins load when a formula first needs a name the symbol
// table lacks. Libraries still loaded are released at program end.
void TxLoadProgramAddIns();
