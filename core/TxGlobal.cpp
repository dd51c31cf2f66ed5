/*
 * Keeps the program-wide objects behind file-local pointers and hands them out through accessor
 * functions. InitGlobals prepares the locale values, the string cache, the brush items and the
 * pixel factor; the search options, the add-in list, the user lists and the clip document are made
 * when first asked for. For those, a null pointer means "not made yet", so a failed allocation is
 * tried again on the next call. ExitGlobals frees the objects, except a clip document still on the
 * clipboard, which waits for ReleaseClipDocumentFromClipboard.
 */
#include "core/TxGlobal.h"

#include <new>

#include "core/TxAddInList.h"
#include "core/TxAttrItems.h"
#include "core/TxDocument.h"
#include "core/TxUserList.h"
#include "obgui/OutputDevice.h"
#include "obitems/BrushItem.h"
#include "obitems/SearchItem.h"
#include "rtools/LocaleSettings.h"
#include "rtools/ResourceManager.h"

// The extern declaration in the header gives this constant external linkage; without it a const at
// namespace scope would be local to this file.
const char* const TXADDIN_SAMPLE_DLL = "PLUGSMPL.DLL";

namespace {

// Locale values that stand for "the other kind of rules".
constexpr uint16_t LOCALE_VALUE_OTHER = 255;
constexpr uint16_t LOCALE_OTHER_LANGUAGE = 1049;
constexpr uint16_t LOCALE_OTHER_COUNTRY = 1033;

// The pixel factor is measured on 1000 twips.
constexpr int32_t PIXEL_FACTOR_TWIPS = 1000;

TxGlobalHooks hooks;

String* pEmptyString = nullptr;
// An entry stays null until its id is first asked for.
String** ppStringCache = nullptr;  // TXSTR_CACHE_SIZE entries

// 0 means not yet taken from the locale; the accessors then fetch language and country together.
uint16_t nFormatterLanguage = 0;
uint16_t nFormatterCountry = 0;
double fPixelFactor = 0.0;

BrushItem* pEmptyBrushItem = nullptr;
BrushItem* pButtonBrushItem = nullptr;
BrushItem* pEmbeddedBrushItem = nullptr;
BrushItem* pProtectedBrushItem = nullptr;

SearchItem* pSearchItem = nullptr;
TxAutoFormat* pAutoFormat = nullptr;
// Set together with pAutoFormat, so that the deleter matches the type the list was made with.
void (*pDestroyAutoFormat)(TxAutoFormat*) = nullptr;
TxAddInList* pAddInList = nullptr;
TxUserListSet* pUserListSet = nullptr;

TxDocument* pClipDocument = nullptr;
// Goes from free to on-clipboard and back; ExitGlobals turns on-clipboard into exiting, and the
// release then ends at free.
TxClipState eClipState = TXCLIP_FREE;

// Made at the first call, so GetEmptyString has a valid object to refer to before InitGlobals and
// after ExitGlobals.
const String& StaticEmptyString() {
    static const String empty;
    return empty;
}

// Takes the pointer by reference so that the global itself becomes null; the accessors rely on
// that to see that the object is gone.
template <typename T>
void DeleteAndClear(T*& object) {
    delete object;
    object = nullptr;
}

void TakeLocaleValues() {
    const LocaleSettings& locale = GetGlobalLocaleSettings();
    // The number formatter's language is the locale's format language, its
    // second value the country of that language.
    nFormatterLanguage = locale.GetLanguage();
    nFormatterCountry = locale.GetCountry();
    ResolveLocaleValues(nFormatterLanguage, nFormatterCountry);
}

// Converting 1000 twips at once keeps digits that whole pixels for a single twip would lose: 67
// pixels give a factor of 0.067.
double MeasurePixelFactor() {
    const Point pixels = OutputDevice::LogicToLogic(Point(PIXEL_FACTOR_TWIPS, PIXEL_FACTOR_TWIPS), MapMode(MAP_TWIP),
                                                    MapMode(MAP_PIXEL));
    return pixels.x * 0.001;
}

// Each item is tested on its own, so a repeated call keeps the items already handed out and makes
// only the missing ones.
void MakeDefaultItems() {
    if (!pEmptyBrushItem) {
        pEmptyBrushItem = new (std::nothrow) BrushItem(0);
    }
    if (!pButtonBrushItem) {
        pButtonBrushItem = new (std::nothrow) BrushItem(ATTR_BACKGROUND, Color(COL_BUTTONFACE));
    }
    if (!pEmbeddedBrushItem) {
        pEmbeddedBrushItem = new (std::nothrow) BrushItem(ATTR_BACKGROUND, Color(COL_LIGHTCYAN));
    }
    if (!pProtectedBrushItem) {
        pProtectedBrushItem = new (std::nothrow) BrushItem(ATTR_BACKGROUND, Color(COL_LIGHTGRAY));
    }
}

bool MakeStringCache() {
    if (!ppStringCache) {
        // The braces set all entries to null, which GetStringResource reads as "not loaded" and
        // FreeStringCache can delete without effect.
        ppStringCache = new (std::nothrow) String* [TXSTR_CACHE_SIZE] {};
    }
    return ppStringCache != nullptr;
}

// References that GetStringResource gave out for loaded strings end here.
void FreeStringCache() {
    if (!ppStringCache) {
        return;
    }
    for (uint16_t i = 0; i < TXSTR_CACHE_SIZE; ++i) {
        delete ppStringCache[i];
    }
    delete[] ppStringCache;
    ppStringCache = nullptr;
}

// Declared early because ExitGlobals calls it; the body stands with the clip document functions at
// the end.
void ExitClipDocument();

}  // namespace

// The hooks are stored by value, so the caller's struct need not outlive the call.
void SetGlobalHooks(const TxGlobalHooks& newHooks) { hooks = newHooks; }

const TxGlobalHooks& GetGlobalHooks() { return hooks; }

// On a second call the hook runs again and the locale values and pixel factor are taken anew,
// while existing strings, cache and items stay.
void InitGlobals() {
    if (hooks.loadFunctionNames) {
        hooks.loadFunctionNames();
    }
    if (!pEmptyString) {
        pEmptyString = new (std::nothrow) String();
    }
    TakeLocaleValues();
    // The result can be ignored: GetStringResource tries again when the cache is missing.
    MakeStringCache();
    MakeDefaultItems();
    fPixelFactor = MeasurePixelFactor();
}

void ExitGlobals() {
    // From here on GetEmptyString answers the static string, so the later steps may still ask for
    // it.
    DeleteAndClear(pEmptyString);
    // Comes before the string cache, the lists and the brush items go, so a clip document deleted
    // here still finds them.
    ExitClipDocument();
    if (pAutoFormat && pDestroyAutoFormat) {
        pDestroyAutoFormat(pAutoFormat);
    }
    pAutoFormat = nullptr;
    pDestroyAutoFormat = nullptr;
    DeleteAndClear(pSearchItem);
    DeleteAndClear(pAddInList);
    DeleteAndClear(pUserListSet);
    FreeStringCache();
    if (hooks.freeFunctionNames) {
        hooks.freeFunctionNames();
    }
    DeleteAndClear(pEmptyBrushItem);
    DeleteAndClear(pButtonBrushItem);
    DeleteAndClear(pEmbeddedBrushItem);
    DeleteAndClear(pProtectedBrushItem);
}

// ---- strings

const String& GetStringResource(uint16_t id) {
    // The cache is made at start-up; it is made here too so that strings can
    // be asked for before InitGlobals (tests, static helpers).
    if (id >= TXSTR_CACHE_SIZE || !MakeStringCache()) {
        return GetEmptyString();
    }
    // A reference to the slot itself, so the String made below lands in the cache and later calls
    // need no resource manager.
    String*& entry = ppStringCache[id];
    if (!entry) {
        const ResourceManager resources(String("tabrix3"));
        entry = new (std::nothrow) String(resources.GetListString(RID_PROGRAM_STRINGS, id));
        if (!entry) {
            // The slot is still null, so the next call tries to load the string again.
            return GetEmptyString();
        }
    }
    return *entry;
}

const String& GetEmptyString() { return pEmptyString ? *pEmptyString : StaticEmptyString(); }

// ---- formula errors

void GetErrorText(uint16_t code, String& out) {
    const TxErrorInfo* error = TxFindError(code);
    const uint16_t id = error ? error->textId : uint16_t(STR_ERR_PREFIX);
    out = GetStringResource(id);
    // A code without a table entry also ends up here, so its number stays visible: the prefix
    // "Err:" with code 502 becomes "Err:502".
    if (id == STR_ERR_PREFIX) out.AppendNumber(uint32_t(code));
}

uint16_t GetErrorMessageId(uint16_t code) {
    const TxErrorInfo* error = TxFindError(code);
    return error ? error->messageId : uint16_t(STR_ERRMSG_GENERAL);
}

void GetErrorMessage(uint16_t code, String& out) {
    const uint16_t id = GetErrorMessageId(code);
    // 0 means "no message" and must be caught here, because 0 is also a valid cache index and
    // would otherwise be looked up in the string list.
    out = id == 0 ? GetEmptyString() : GetStringResource(id);
}

// ---- options and lists

SearchItem* GetSearchItem() {
    if (!pSearchItem) {
        pSearchItem = new (std::nothrow) SearchItem(TXGLOBAL_SEARCH_WHICH);
        if (pSearchItem) {
            // Set only when the item is made; later calls answer the same object with whatever
            // options it then holds.
            pSearchItem->SetAppFlag(SEARCH_APP_CALC);
        }
    }
    return pSearchItem;
}

TxAutoFormat* GetAutoFormat() { return pAutoFormat; }

void txglobal_detail::SetAutoFormat(TxAutoFormat* list, void (*destroy)(TxAutoFormat*)) {
    pAutoFormat = list;
    pDestroyAutoFormat = destroy;
}

TxAddInList* GetAddInList() {
    if (!pAddInList) {
        pAddInList = new (std::nothrow) TxAddInList();
        if (!pAddInList) {
            return nullptr;
        }
        // Without its array the list is unusable, so it is dropped and the next call starts
        // afresh.
        if (!pAddInList->HasArray()) {
            DeleteAndClear(pAddInList);
            return nullptr;
        }
    }
    return pAddInList;
}

TxUserListSet* GetUserListSet() {
    if (!pUserListSet) {
        pUserListSet = new (std::nothrow) TxUserListSet();
        if (pUserListSet && !pUserListSet->HasArray()) {
            DeleteAndClear(pUserListSet);
        }
    }
    return pUserListSet;
}

void SetUserListSet(const TxUserListSet* set) {
    if (!set) {
        return;
    }
    // Copied before the current set goes, so that a set may replace itself.
    TxUserListSet* copy = set->Clone();
    // Pointers obtained earlier from GetUserListSet are invalid from here on.
    delete pUserListSet;
    pUserListSet = copy;
}

// ---- values for number formatters and views

void ResolveLocaleValues(uint16_t& language, uint16_t& country) {
    if (language == 0 || country == 0) {
        // The system's own settings (rtools' default ids).
        const LocaleSettings system(LANGUAGE_DONTKNOW);
        if (language == 0) {
            language = system.GetLanguage();
        }
        if (country == 0) {
            country = system.GetCountry();
        }
    }
    // Tested after the zeros are replaced, so a system value of 255 is mapped as well. Language
    // 255 with country 0 gives 1049 and the system's country.
    if (language == LOCALE_VALUE_OTHER) {
        language = LOCALE_OTHER_LANGUAGE;
    }
    if (country == LOCALE_VALUE_OTHER) {
        country = LOCALE_OTHER_COUNTRY;
    }
}

uint16_t GetFormatterLanguage() {
    // Covers calls before InitGlobals; should the locale give 0 again, the next call asks once
    // more.
    if (nFormatterLanguage == 0) {
        TakeLocaleValues();
    }
    return nFormatterLanguage;
}

uint16_t GetFormatterCountry() {
    if (nFormatterCountry == 0) {
        TakeLocaleValues();
    }
    return nFormatterCountry;
}

double GetPixelFactor() {
    // 0.0 stands for "not measured", which also serves callers that come before InitGlobals.
    if (fPixelFactor == 0.0) {
        fPixelFactor = MeasurePixelFactor();
    }
    return fPixelFactor;
}

const BrushItem* GetEmptyBrushItem() { return pEmptyBrushItem; }
const BrushItem* GetButtonBrushItem() { return pButtonBrushItem; }
const BrushItem* GetEmbeddedBrushItem() { return pEmbeddedBrushItem; }
const BrushItem* GetProtectedBrushItem() { return pProtectedBrushItem; }

// ---- the clip document

TxDocument* GetClipDocument() {
    if (!pClipDocument) {
        pClipDocument = new (std::nothrow) TxDocument(TXDOC_CLIP);
    }
    return pClipDocument;
}

TxDocument* GetExistingClipDocument() { return pClipDocument; }

void SetClipDocumentOnClipboard() { eClipState = TXCLIP_ON_CLIPBOARD; }

// While the program runs, a release only changes the state: the document stays and GetClipDocument
// answers it again. Only after ExitGlobals has set the exiting state is it deleted here.
void ReleaseClipDocumentFromClipboard() {
    if (eClipState == TXCLIP_EXITING) {
        // The document is deleted while it is still the clip document, so that
        // it knows to delete the pools it may own.
        delete pClipDocument;
        pClipDocument = nullptr;
    }
    // With the document gone nothing is left on the clipboard.
    eClipState = TXCLIP_FREE;
}

bool IsClipDocumentOnClipboard() { return eClipState == TXCLIP_ON_CLIPBOARD; }

TxClipState GetClipDocumentState() { return eClipState; }

namespace {

void ExitClipDocument() {
    if (eClipState != TXCLIP_FREE) {
        // The clipboard's data object deletes it when it is destroyed.
        eClipState = TXCLIP_EXITING;
        // pClipDocument keeps its value, since the later release needs it to delete the document.
        return;
    }
    delete pClipDocument;
    pClipDocument = nullptr;
}

}  // namespace
