#include "basic/MdAppData.h"

#include <cstdio>

MDAPPDATA* GETMDAPPDATA() {
    static MDAPPDATA data;
    return &data;
}

void MDHOST::WriteConsole(const String& text) {
    const std::string utf8 = text.ToUtf8();
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

bool MDHOST::ReadConsole(const String&, String& line) {
    line = String();
    return false;
}

void MDHOST::MessageBox(const String& text) { std::fprintf(stderr, "%s\n", text.ToUtf8().c_str()); }

namespace {
MDHOST g_defaultHost;
MDHOST* g_host = &g_defaultHost;
}  // namespace

void MdSetHost(MDHOST* host) { g_host = host ? host : &g_defaultHost; }

MDHOST& MdGetHost() { return *g_host; }
