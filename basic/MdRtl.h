// The run-time library object "@MDRTL" of every library: it makes the
// built-in functions, properties and constants of BASIC visible to the
// object model. FIND looks a name up in one static table, sorted by name
// without regard to case, and makes a member for it on first use; reading,
// writing or calling that member calls the native function of its row with
// the call's parameter array (element 0 is the member, which takes the
// result; elements 1... are the arguments).
#pragma once

#include <cstdint>

#include "plxcore/MdxObject.h"

class MONDREL;

// Row flags.
enum MDRTLFLAG : uint8_t {
    MDRTL_READ = 0x01,
    MDRTL_WRITE = 0x02,
    MDRTL_OPTIONAL = 0x04,  // parameter rows
    MDRTL_CONST = 0x08,
    MDRTL_FUNCTION = 0x10,
    MDRTL_PROPERTY = 0x40,
};

// Called with the library, the parameter array and the write flag (true
// while the member is assigned; the value is then element 0). Errors go
// through MONDREL::ERROR; 5 for a wrong argument.
using MDRTLFUNCTION = void (*)(MONDREL* library, MDXARRAY& params, bool write);

struct MDRTLPARAM {
    const char* name;
    uint16_t dataType;
    uint8_t flags;
};

struct MDRTLENTRY {
    const char* name;
    uint16_t dataType;
    uint8_t flags;
    MDRTLFUNCTION function;
    const MDRTLPARAM* params;  // null-terminated; null for none
};

// The table (sorted) and its length.
const MDRTLENTRY* MdRtlTable(uint16_t& count);

class MDRTL : public MDXOBJECT {
public:
    MDRTL(const String& name, MONDREL* library);
    MDXVARIABLE* FIND(const String& name, uint16_t classType, uint32_t value = 0x80000000);
    void Notify(PlxBroadcaster& broadcaster, const PlxHint& hint) override;

private:
    MONDREL* library_;  // the owner
    MDXVARIABLE* busy_ = nullptr;  // the member whose function runs
};
