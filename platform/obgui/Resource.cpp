/*
 * Reads menus and accelerator tables out of string lists. ForEachEntry walks a list in index order
 * and hands each text to the reader's own parser, which appends an entry or refuses it. One
 * refusal stops the walk and empties the result, so a caller gets a complete table or none.
 * Accelerator keys go through ParseKeyText, where 0 stands for no key.
 */
#include "obgui/Resource.h"

#include "obgui/Application.h"
#include "obgui/Window.h"
#include "rtools/ResourceManager.h"

ResourceManager* ResId::GetManager() const { return pManager_ ? pManager_ : Application::GetResManager(); }

ResString::ResString(const ResId& rId) {
    // Without any manager the string stays empty.
    if (ResourceManager* p = rId.GetManager()) String::operator=(p->GetString(rId.GetId()));
}

namespace {

bool ReadNumber(const String& r, uint16_t& rPos, uint16_t& rOut) {
    uint32_t n = 0;
    const uint16_t nStart = rPos;
    while (rPos < r.Len() && r[rPos] >= '0' && r[rPos] <= '9') {
        n = n * 10 + uint32_t(r[rPos++] - '0');
        // Tested after each digit, so n cannot wrap however long the number is: 65535 passes,
        // 65536 fails.
        if (n > 0xFFFF) return false;
    }
    rOut = uint16_t(n);
    return rPos > nStart;
}

// The entries of a list, in index order (the list's indexes start at 1).
template <typename F>
bool ForEachEntry(const ResourceManager& rManager, uint16_t nResId, uint16_t* pBad, F fn) {
    // A missing list returns before *pBad is written; a caller that wants to tell it from a
    // malformed entry has to preset the value.
    if (!rManager.HasStringList(nResId)) return false;
    const uint16_t nLast = rManager.GetListLastIndex(nResId);
    // The counter is wider than the index: with a last index of 65535, a 16-bit one would wrap to
    // 0 and never end.
    for (uint32_t i = 0; i <= nLast; ++i) {
        const String a = rManager.GetListString(nResId, uint16_t(i));
        // Gaps in the numbering are skipped, not treated as errors.
        if (a.IsEmpty()) continue;
        if (!fn(a)) {
            if (pBad) *pBad = uint16_t(i);
            return false;
        }
    }
    return true;
}

}  // namespace

bool ReadMenuResource(const ResourceManager& rManager, uint16_t nResId, std::vector<MenuEntry>& rOut,
                      uint16_t* pBadIndex) {
    rOut.clear();
    const bool bOk = ForEachEntry(rManager, nResId, pBadIndex, [&](const String& a) {
        MenuEntry e;
        if (a == "-") {
            e.eKind = MENU_SEPARATOR;
            rOut.push_back(e);
            return true;
        }
        if (a.Len() < 4 || (a[0] != 'S' && a[0] != 'M') || a[1] != ' ') return false;
        e.eKind = a[0] == 'S' ? MENU_COMMAND : MENU_SUBMENU;
        uint16_t nPos = 2;
        // In "S 5710 ~Sichern" the number starts at position 2 and stops at the blank at 6; the
        // text then runs from 7 to the end, with any tab part still in it.
        if (!ReadNumber(a, nPos, e.nId) || nPos >= a.Len() || a[nPos] != ' ') return false;
        e.aText = a.Copy(nPos + 1);
        if (e.aText.IsEmpty()) return false;
        rOut.push_back(e);
        return true;
    });
    if (!bOk) rOut.clear();
    return bOk;
}

uint16_t ParseKeyText(const String& rText) {
    uint16_t nMod = 0;
    const uint16_t nParts = rText.GetTokenCount('+');
    // Each part except the last must be a modifier. "Strg+Umschalt+S" collects KEY_MOD1 and
    // KEY_SHIFT here, and the S below gives KEY_A + 18.
    for (uint16_t i = 0; i + 1 < nParts; ++i) {
        const String a = rText.GetToken(i, '+');
        if (a == "Strg")
            nMod |= KEY_MOD1;
        else if (a == "Umschalt")
            nMod |= KEY_SHIFT;
        else if (a == "Alt")
            nMod |= KEY_MOD2;
        else
            return 0;
    }
    const String aKey = rText.GetToken(uint16_t(nParts - 1), '+');
    uint16_t nCode = 0;
    if (aKey.Len() == 1 && aKey[0] >= 'A' && aKey[0] <= 'Z')
        nCode = uint16_t(KEY_A + (aKey[0] - 'A'));
    else if (aKey.Len() == 1 && aKey[0] >= '0' && aKey[0] <= '9')
        nCode = uint16_t(KEY_0 + (aKey[0] - '0'));
    else if (aKey.Len() >= 2 && aKey[0] == 'F') {
        uint16_t nPos = 1, n = 0;
        // The digits must reach the end of the text, so "F12" gives KEY_F1 + 11, while "F13" and
        // "F1x" name no key.
        if (ReadNumber(aKey, nPos, n) && nPos == aKey.Len() && n >= 1 && n <= 12) nCode = uint16_t(KEY_F1 + n - 1);
    } else {
        static const struct {
            const char* pName;
            uint16_t nCode;
        } aNames[] = {{"Entf", KEY_DELETE},    {"Einfg", KEY_INSERT},    {"Pos1", KEY_HOME},     {"Ende", KEY_END},
                      {"BildAuf", KEY_PAGEUP}, {"BildAb", KEY_PAGEDOWN}, {"Eingabe", KEY_RETURN}};
        for (const auto& r : aNames)
            if (aKey == r.pName) nCode = r.nCode;
    }
    // An unknown key gives 0 even after valid modifiers, never the modifiers alone.
    return nCode ? uint16_t(nCode | nMod) : 0;
}

bool ReadAcceleratorResource(const ResourceManager& rManager, uint16_t nResId, std::vector<AcceleratorEntry>& rOut,
                             uint16_t* pBadIndex) {
    rOut.clear();
    const bool bOk = ForEachEntry(rManager, nResId, pBadIndex, [&](const String& a) {
        AcceleratorEntry e;
        uint16_t nPos = 0;
        if (!ReadNumber(a, nPos, e.nSlot) || nPos >= a.Len() || a[nPos] != ' ') return false;
        e.aKeyText = a.Copy(nPos + 1);
        e.nKeyCode = ParseKeyText(e.aKeyText);
        // A key text that cannot be read makes the whole table fail, not just this entry.
        if (!e.nKeyCode) return false;
        rOut.push_back(e);
        return true;
    });
    if (!bOk) rOut.clear();
    return bOk;
}
