// The outcome of an operation of the connection layer: a code, three texts
// and a number.
//
//   code    10 success, 11 success with info, 12 no data found, 13 error,
//           14 still executing (ODBC's SQL_SUCCESS ... SQL_STILL_EXECUTING)
//   text 1  the five-character state (ODBC SQLSTATE, "HY000" for our own)
//   text 2  what went wrong, in German, with the driver's message inside
//   number  the driver's native error number (0 for our own errors)
//   text 3  details: every diagnostic record of the driver, one a line
//
// No text ever holds a password: connection strings are shown with their
// "pwd" value replaced (VrnHidePassword).
#pragma once

#include <cstdint>

#include "rtools/String.h"

enum VrnStatusCode : uint16_t {
    VRN_SUCCESS = 10,
    VRN_SUCCESS_WITH_INFO = 11,
    VRN_NO_DATA_FOUND = 12,
    VRN_ERROR = 13,
    VRN_STILL_EXECUTING = 14,
};

class VrnStatus {
public:
    VrnStatus() = default;
    VrnStatus(uint16_t code, const String& state, const String& message, int32_t number = 0,
              const String& details = String())
        : code_(code), state_(state), message_(message), details_(details), number_(number) {}

    uint16_t GetCode() const { return code_; }
    const String& GetState() const { return state_; }      // first text
    const String& GetMessage() const { return message_; }  // second text
    int32_t GetNumber() const { return number_; }
    const String& GetDetails() const { return details_; }  // third text
    bool IsSuccess() const { return code_ == VRN_SUCCESS || code_ == VRN_SUCCESS_WITH_INFO; }

    void Clear() { *this = VrnStatus(); }
    // Our own error: state "HY000", number 0.
    static VrnStatus Error(const String& message, const String& details = String());

    // "SUCCESS", "SUCCESS_WITH_INFO", "NO_DATA_FOUND", "ERROR",
    // "STILL_EXECUTING"; empty for any other code.
    static String GetCodeName(uint16_t code);

private:
    uint16_t code_ = VRN_SUCCESS;
    String state_;
    String message_;
    String details_;
    int32_t number_ = 0;
};

// An empty text.
const String& VrnEmptyText();
// A text of this layer, written in UTF-8 in the source.
inline String VrnText(const char* utf8) { return String::FromUtf8(utf8); }

// The connection string with the value of every "pwd" entry (any case)
// replaced by "***", for status texts.
String VrnHidePassword(const String& connectString);
