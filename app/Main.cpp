// Start of the program. The application object, its shells and views are not
// there yet: the program makes its resource manager and libraries and says so.
#include <cstdio>

#include "basic/BasicDll.h"
#include "dbfront/KovObject.h"
#include "rtools/ResourceManager.h"

int main() {
    ResourceManager resources("tabrix3");
    BASICDLL basic;
    KovObject database;
    std::fprintf(stderr, "tabrix3: die Benutzeroberfläche ist noch nicht gebaut; "
                         "nur die Tests laufen.\n");
    return resources.IsAvailable() ? 0 : 1;
}
