#pragma once

#include <memory>

#include "rtools/ResourceManager.h"
#include "rtools/String.h"

// The resource file of the interpreter's texts: "plx" and the build number.
constexpr const char* MD_RESOURCE_FILE = "plx310";
// Error texts are strings 13000 + code; 13000 is the general text.
constexpr uint16_t MD_ERRORTEXT_BASE = 13000;

// The library object that tabrix3 creates before its message loop and deletes
// after it; it owns the resource manager of the interpreter's texts.
class BASICDLL {
public:
    BASICDLL();
    ~BASICDLL();
    BASICDLL(const BASICDLL&) = delete;
    BASICDLL& operator=(const BASICDLL&) = delete;

    ResourceManager& GetResourceManager() { return *resources_; }
    // The one object of the process; null before it is made and after.
    static BASICDLL* Get();

private:
    std::unique_ptr<ResourceManager> resources_;
};

// A resource id of the interpreter's resource file (resource type 256; its
// strings are looked up as type 273).
struct BASICRESID {
    explicit BASICRESID(uint16_t resourceId);
    uint16_t id;
    uint16_t type = 256;
    ResourceManager* manager;  // the BASICDLL's; null without one
    String GetString() const;
};

// A text of the interpreter's resource file; empty when there is none (or
// no BASICDLL).
String BASICRESSTRING(uint16_t id);
