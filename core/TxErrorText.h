// The short texts of formula error codes, as error cells show them, from the
// program's string list 25015.
#pragma once

#include <cstdint>

#include "rtools/String.h"

// String-list 25015 entries of the error texts.
enum TxErrorTextId : uint16_t {
    STR_ERR_REF = 74,       // "#BEZUG!": code 524, a reference to nothing
    STR_ERR_NAME = 115,     // "#NAME?": code 525, an unknown name
    STR_ERR_VALUE = 118,    // "#WERT!": codes 519 and 526
    STR_ERR_PREFIX = 139,   // "Err:", followed by the code
    STR_ERR_NOTAVAIL = 140, // "#NV": code 0x7FFF, not available
};

// 519 and 526 "#WERT!", 524 "#BEZUG!", 525 "#NAME?", 0x7FFF "#NV"; every
// other code "Err:" and the code in decimal ("Err:522").
void GetErrorText(uint16_t code, String& out);
