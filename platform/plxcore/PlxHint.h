// Hints: what a broadcaster tells its listeners. Each hint class has its own
// type identity (PLX_TYPEINFO), so a listener asks rHint.IsA(X::StaticType()).
#pragma once

#include <cstdint>

#include "plxcore/PlxType.h"

class PlxHint {
    PLX_TYPEINFO_ROOT()
public:
    PlxHint() = default;
    PlxHint(const PlxHint&) = default;
    PlxHint& operator=(const PlxHint&) = default;
    virtual ~PlxHint();
};

// Ids of PlxIdHint that the framework sends itself.
constexpr uint32_t PLX_HINT_DYING = 1;  // the broadcaster dies

class PlxIdHint : public PlxHint {
    PLX_TYPEINFO()
public:
    explicit PlxIdHint(uint32_t nId) : nId_(nId) {}
    uint32_t GetId() const { return nId_; }

private:
    uint32_t nId_;
};
