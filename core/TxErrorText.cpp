/*
 * Maps a formula error code to an entry of the program's string list, adding the number itself
 * only for codes without a text of their own.
 */
#include "core/TxErrorText.h"

#include "rtools/ResourceManager.h"

namespace {

constexpr uint16_t kStringList = 25015;

String ListString(uint16_t index) {
    // Created on the first call and never deleted, so later calls reuse it.
    static const ResourceManager* resources = new ResourceManager(String("tabrix3"));
    return resources->GetListString(kStringList, index);
}

}  // namespace

void GetErrorText(uint16_t code, String& out) {
    switch (code) {
        case 519:
        case 526: out = ListString(STR_ERR_VALUE); break;
        case 524: out = ListString(STR_ERR_REF); break;
        case 525: out = ListString(STR_ERR_NAME); break;
        case 0x7FFF: out = ListString(STR_ERR_NOTAVAIL); break;
        default:
            // Code 0 has no case either and would give "Err:0".
            out = ListString(STR_ERR_PREFIX);
            out.AppendNumber(uint32_t(code));
            break;
    }
}
