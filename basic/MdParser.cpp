#include "basic/MdParser.h"

#include "basic/MdAppData.h"
#include "basic/Mondrel.h"

MDPARSER::MDPARSER(MONDREL* library, bool highlight) : library_(library), highlight_(highlight) {
    MDAPPDATA* app = GETMDAPPDATA();
    previous_ = static_cast<MDPARSER*>(app->compiler);
    app->compiler = this;
}

MDPARSER::~MDPARSER() { GETMDAPPDATA()->compiler = previous_; }

MDPARSER* MDPARSER::GetActive() { return static_cast<MDPARSER*>(GETMDAPPDATA()->compiler); }

bool MDPARSER::CERROR(uint16_t code, const String& text, uint16_t column1) {
    if (highlight_) return true;
    ++errorCount;
    if (firstError == 0) firstError = code;
    if (statementError) return !abort;
    statementError = true;
    if (!library_ || !library_->CERROR(code, text, line, column1, endColumn)) abort = true;
    // No image can be built, or the code is too large: nothing goes on.
    if (code == 7 || code == 978) abort = true;
    return !abort;
}
