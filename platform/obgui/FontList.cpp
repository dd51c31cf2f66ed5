/*
 * Collects the toolkit's font families as code page 1252 names, sorts them and drops repeats.
 */
#include "obgui/FontList.h"

#include <algorithm>

#include <QtCore/QStringList>
#include <QtGui/QFontDatabase>

#include "obgui/GuiApplication.h"

std::vector<String> GetFontNames() {
    std::vector<String> aNames;
    if (!EnsureGuiApplication()) return aNames;
    for (const QString& rFamily : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(rFamily)) continue;
        const std::string aUtf8 = rFamily.toStdString();
        String aName = String::FromUtf8(aUtf8);
        // The round trip to UTF-8 finds names the conversion changed, which would no longer name
        // the same family.
        if (aName.IsEmpty() || aName.ToUtf8() != aUtf8) continue;
        aNames.push_back(std::move(aName));
    }
    // COMPARE_GREATER: the argument sorts after this String.
    std::sort(aNames.begin(), aNames.end(), [](const String& a, const String& b) {
        const StringCompare e = a.CompareIgnoreCase(b);
        // The exact comparison breaks ties of case, so that equal names end up adjacent, as
        // std::unique needs.
        return e == COMPARE_GREATER || (e == COMPARE_EQUAL && a.CompareTo(b) == COMPARE_GREATER);
    });
    aNames.erase(
        std::unique(aNames.begin(), aNames.end(), [](const String& a, const String& b) { return a.Equals(b); }),
        aNames.end());
    return aNames;
}
