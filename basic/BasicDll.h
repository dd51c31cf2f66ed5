#pragma once

// The library object that tabrix3 creates before its message loop and deletes after it.
class BASICDLL {
public:
    BASICDLL();
    ~BASICDLL();
};
