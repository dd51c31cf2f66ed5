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

#include "core/TxErrorCode.h"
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

// Entries of string list 25015 used by this layer (the error texts and
// messages are core/TxErrorCode.h's).
enum TxGlobalStringId : uint16_t {
    STR_BAD_REFERENCE = 103,    // stands for a reference to a table the document lacks
    STR_STYLE_STANDARD = 132,   // "Standard": the standard cell style
    STR_STYLE_RESULT = 133,     // "Ergebnis": the second cell style
    STR_FIELD_DELIMITER = 149,  // "#": marks a field of a header or footer
    STR_FIELD_PAGE = 150,       // "SEITE": the page-number field
    STR_FIELD_TABLE = 155,      // "TABELLE": the table-name field
    STR_PAGE_WORD = 159,        // "Seite": the word before the page number
};
// The standard page style's name, a string of its own ("Standard").
constexpr uint16_t RID_STANDARD_PAGE_STYLE = 364;

// Which-ids of the program-wide items.
constexpr uint16_t TXGLOBAL_SEARCH_WHICH = 1102;     // the application pool's search options
constexpr uint16_t TXGLOBAL_BACKGROUND_WHICH = 118;  // the document pool's background

// Clipboard state of the clip document.
enum TxClipState : uint8_t {
    TXCLIP_FREE = 0,  // not on the clipboard
    TXCLIP_ON_CLIPBOARD = 1,
    TXCLIP_EXITING = 2,  // the program ends while the clipboard holds it
};

// The parts of the start and the end that lie above this library.
struct TxGlobalHooks {
    // Step 1 of InitGlobals: loads the formula compiler's function-name table.
    void (*loadFunctionNames)() = nullptr;
    // In ExitGlobals: frees that table.
    void (*freeFunctionNames)() = nullptr;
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
// The text an error cell shows, from the error table (core/TxErrorCode.h):
// "#WERT!", "#BEZUG!", "#NAME?", "#NV", or "Err:" and the code in decimal.
void GetErrorText(uint16_t code, String& out);
// The status-line message of a code; the empty String for 0.
void GetErrorMessage(uint16_t code, String& out);
// The string list entry of that message; 0 for code 0.
uint16_t GetErrorMessageId(uint16_t code);
// Code 526: the result of a range, its first cell's value being valid.
inline bool IsAreaResult(uint16_t code) { return code == TXERR_RANGERESULT; }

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

// The add-in function list, made on first use (the formula layer loads the
// sample DLL into it when a formula first asks for an add-in name). Freed at
// exit.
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
