/*
 * Builds the layer's own error statuses, names status codes and masks the password of a connection
 * string.
 */
#include "vrnconn/VrnStatus.h"

#include "vrnconn/VrnKeyValueReader.h"

VrnStatus VrnStatus::Error(const String& message, const String& details)
{
    return VrnStatus(VRN_ERROR, "HY000", message, 0, details);
}

String VrnStatus::GetCodeName(uint16_t code)
{
    switch (code) {
        case VRN_SUCCESS: return "SUCCESS";
        case VRN_SUCCESS_WITH_INFO: return "SUCCESS_WITH_INFO";
        case VRN_NO_DATA_FOUND: return "NO_DATA_FOUND";
        case VRN_ERROR: return "ERROR";
        case VRN_STILL_EXECUTING: return "STILL_EXECUTING";
        default: return String();
    }
}

const String& VrnEmptyText()
{
    static const String empty;
    return empty;
}

String VrnHidePassword(const String& connectString)
{
    String result;
    const uint16_t count = connectString.GetTokenCount(';');
    for (uint16_t i = 0; i < count; ++i) {
        String entry = connectString.GetToken(i, ';');
        const uint16_t eq = entry.Search('=');
        if (eq != STRING_NOTFOUND) {
            // The key is trimmed before the comparison, but the entry keeps its own spelling: "
            // PWD =x" becomes " PWD =***". An entry without '=' is copied unchanged.
            String key = entry.Copy(0, eq);
            key.EraseLeadingChars().EraseTrailingChars();
            if (key.EqualsIgnoreCase("pwd"))
                entry = entry.Copy(0, eq + 1) + "***";
        }
        // Separators go between entries, so "a=1;pwd=x" gives "a=1;pwd=***" with no ';' added at
        // the end.
        if (i > 0)
            result += ';';
        result += entry;
    }
    return result;
}
