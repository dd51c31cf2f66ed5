// The objects that exist once per program run: the clip document and its
// clipboard state, the cache of the program's strings, the texts of formula
// errors, the search options, the autoformat list, the add-in function list,
// the user lists, the default background items, the locale values of number
// formatters and the pixel factor of the screen.
//
// The application calls InitGlobals from its Init and ExitGlobals from its
// Exit. Objects marked "first use" are made by their accessor when they do
// not exist yet; every accessor answers null when memory is exhausted and
// tries again on the next call.
//
// The formula layer (txformula) lies above this library, so its part of the
// start and the end -- the function-name table of the compiler and the add-in
// DLLs -- is reached through hooks (TxGlobalHooks) that the application, or a
// registration function of the formula layer, sets before InitGlobals.
// Without hooks those steps are skipped.
#pragma once

#include <cstdint>

#include "rtools/String.h"

class BrushItem;
class SearchItem;
class TxAddInList;
class TxAutoFormat;
class TxDocument;
class TxUserListSet;

// The program's string list.
constexpr uint16_t RID_PROGRAM_STRINGS = 25015;
// Entries of the string cache, 0..178; the program uses 1..178.
constexpr uint16_t TXSTR_CACHE_SIZE = 179;

// Entries of string list 25015 used by this layer.
enum TxGlobalStringId : uint16_t {
    STR_ERR_REF = 74,         // "#BEZUG!": code 524, a reference to nothing
    STR_BAD_REFERENCE = 103,  // stands for a reference to a table the document lacks
    STR_ERR_NAME = 115,       // "#NAME?": code 525, an unknown name
    STR_ERR_VALUE = 118,      // "#WERT!": codes 519 and 526
    STR_ERR_PREFIX = 139,     // "Err:", followed by the code
    STR_ERR_NOTAVAIL = 140,   // "#NV": code 0x7FFF, not available
    // Status-line messages of formula errors (GetErrorMessage).
    STR_ERRMSG_GENERAL = 160,
    STR_ERRMSG_ARGUMENT = 161,
    STR_ERRMSG_ARITHMETIC = 162,
    STR_ERRMSG_CHARACTER = 163,
    STR_ERRMSG_SEPARATOR = 164,
    STR_ERRMSG_PARENTHESIS = 165,
    STR_ERRMSG_OPERATOR = 166,
    STR_ERRMSG_OPERAND = 167,
    STR_ERRMSG_CODE_TOO_LONG = 168,
    STR_ERRMSG_TEXT_TOO_LONG = 169,
    STR_ERRMSG_STACK = 170,
    STR_ERRMSG_INTERNAL = 171,
    STR_ERRMSG_CIRCULAR = 172,
    STR_ERRMSG_NAME = 173,
    STR_ERRMSG_REFERENCE = 174,
    STR_ERRMSG_NO_CONVERGENCE = 175,
    STR_ERRMSG_NO_RESULT = 176,
    STR_ERRMSG_NOT_AVAILABLE = 177,
};

// Formula error codes with a text of their own.
constexpr uint16_t TXERR_NOT_AVAILABLE = 0x7FFF;
constexpr uint16_t TXERR_AREA_RESULT = 526;

// Which-ids of the program-wide items.
constexpr uint16_t TXGLOBAL_SEARCH_WHICH = 1102;      // the application pool's search options
constexpr uint16_t TXGLOBAL_BACKGROUND_WHICH = 118;   // the document pool's background

// Clipboard state of the clip document.
enum TxClipState : uint8_t {
    TXCLIP_FREE = 0,        // not on the clipboard
    TXCLIP_ON_CLIPBOARD = 1,
    TXCLIP_EXITING = 2,     // the program ends while the clipboard holds it
};

// The parts of the start and the end that lie above this library.
struct TxGlobalHooks {
    // Step 1 of InitGlobals: loads the formula compiler's function-name table.
    void (*loadFunctionNames)() = nullptr;
    // In ExitGlobals: frees that table.
    void (*freeFunctionNames)() = nullptr;
    // The add-in loader: loads a DLL and adds its functions to GetAddInList;
    // false when the DLL cannot be loaded. GetAddInList calls it once, for
    // the sample DLL, right after it made the list.
    bool (*loadAddIn)(const String& dllName) = nullptr;
    // First step of ExitGlobals: frees the loaded add-in DLLs.
    void (*freeAddIns)() = nullptr;
};
void SetGlobalHooks(const TxGlobalHooks& hooks);
const TxGlobalHooks& GetGlobalHooks();

// The add-in DLL that GetAddInList loads.
extern const char* const TXADDIN_SAMPLE_DLL;  // "PLUGSMPL.DLL"

// Start-up: the function-name table (hook), the empty String, the locale
// values, the string cache, the default items and the pixel factor.
void InitGlobals();
// Exit: frees everything InitGlobals and the accessors made. The clip
// document stays alive while the clipboard holds it and goes when the
// clipboard releases it.
void ExitGlobals();

// ---- strings
// Entry id of the string list 25015, loaded on first use and kept; every call
// answers the same String object. An id of 179 or more, or a string that
// cannot be had, gives the empty String.
const String& GetStringResource(uint16_t id);
const String& GetEmptyString();

// ---- formula errors
// The text an error cell shows: 519 and 526 "#WERT!", 524 "#BEZUG!", 525
// "#NAME?", 0x7FFF "#NV"; every other code "Err:" and the code in decimal.
void GetErrorText(uint16_t code, String& out);
// The status-line message of a code; the empty String for 0.
void GetErrorMessage(uint16_t code, String& out);
// The string list entry of that message; 0 for code 0.
uint16_t GetErrorMessageId(uint16_t code);
// Code 526: the result of a range, its first cell's value being valid.
inline bool IsAreaResult(uint16_t code) { return code == TXERR_AREA_RESULT; }

// ---- the clip document (a TxDocument in clip mode), made on first use
TxDocument* GetClipDocument();
// The clip document if it was made, else null; never makes one (a dying
// document asks it when it hands its pools over).
TxDocument* GetExistingClipDocument();
// The clipboard's data object took the clip document.
void SetClipDocumentOnClipboard();
// The clipboard's data object lets it go: after ExitGlobals the clip document
// is deleted now; otherwise it is simply no longer on the clipboard.
void ReleaseClipDocumentFromClipboard();
bool IsClipDocumentOnClipboard();
TxClipState GetClipDocumentState();

// ---- options and lists
// The search options: a SearchItem of which-id 1102 set up for the
// spreadsheet; first use.
SearchItem* GetSearchItem();

// The autoformat list, which the application makes, loads and sets in its
// Init. SetAutoFormat takes the list over (the previous one is not freed);
// ExitGlobals deletes it. SetAutoFormat is a template so that the list's
// type need only be complete where it is set.
TxAutoFormat* GetAutoFormat();
namespace txglobal_detail {
void SetAutoFormat(TxAutoFormat* list, void (*destroy)(TxAutoFormat*));
}
template <typename T>
void SetAutoFormat(T* list) {
    txglobal_detail::SetAutoFormat(list, [](TxAutoFormat* p) { delete static_cast<T*>(p); });
}

// The add-in function list; first use, then the sample DLL is loaded into it
// through the hook. Freed at exit after the DLLs.
TxAddInList* GetAddInList();

// The user lists, first use with the four default lists.
TxUserListSet* GetUserListSet();
// With a set: the current set is replaced by a copy of it (the caller keeps
// its set). Null changes nothing.
void SetUserListSet(const TxUserListSet* set);

// ---- values for number formatters and views
// The language (first) and country (second) every document's number
// formatter is built for, taken from the global locale settings at start-up.
uint16_t GetFormatterLanguage();
uint16_t GetFormatterCountry();
// The rules of the start-up: 0 takes the system default of its kind, then a
// language of 255 becomes 1049 and a country of 255 becomes 1033.
void ResolveLocaleValues(uint16_t& language, uint16_t& country);

// Screen pixels per twip (x direction): the pixels of 1000 twips times 0.001.
double GetPixelFactor();

// Background items of the cell painter: no fill (which-id 0, the brush item's
// default), and solid brushes of which-id 118 in the button face (colour 25),
// for embedded objects (light cyan, 11) and for protected cells (light grey,
// 8). Null before InitGlobals and after ExitGlobals.
const BrushItem* GetEmptyBrushItem();
const BrushItem* GetButtonBrushItem();
const BrushItem* GetEmbeddedBrushItem();
const BrushItem* GetProtectedBrushItem();
