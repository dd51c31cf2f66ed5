/*
 * Edits the source of one module in a modal dialog, colouring it line by line through the
 * library's highlighter. Compile is the path by which text gets from the field into the module,
 * and both the compile button and OK go through it. The dialog holds references to the library and
 * the module, so both must outlive it.
 */
#include "formide/MacroEditor.h"

#include <string>

#include "basic/BasicDll.h"
#include "basic/MdModule.h"
#include "basic/MdTextPortions.h"
#include "basic/Mondrel.h"

namespace {

enum : uint16_t {
    STR_EDITOR_TITLE = 14221,  // "BASIC - %1"
    STR_COMPILE = 14222,
    STR_COMPILED = 14223,
    STR_ERROR_AT = 14224,  // "Zeile %1, Spalte %2: %3"
};

String Number(uint32_t n) { return String::FromUtf8(std::to_string(n)); }

}  // namespace

MacroEditor::MacroEditor(Window* parent, MONDREL& library, MDMODULE& module)
    : ModalDialog(parent, RID_MACROEDITOR), library_(library), module_(module), source_(this, MACROEDIT_ID_SOURCE),
      status_(this, MACROEDIT_ID_STATUS), compile_(this, MACROEDIT_ID_COMPILE), ok_(this), cancel_(this) {
    String title = BASICRESSTRING(STR_EDITOR_TITLE);
    title.SearchAndReplaceAll(String("%1"), library.GetName() + String(".") + module.GetName());
    Window::SetText(title);
    compile_.SetText(BASICRESSTRING(STR_COMPILE));
    source_.SetText(module.GetSource());
    // The syntax colours of the tokenizer: keywords, names, texts, numbers,
    // operators and the control character.
    source_.SetLineColors([this](const String& line) {
        // Indexed by the portion's kind, 0 to 6; a kind of 7 or more takes the first colour, which
        // keeps the access within the table.
        static const Color colors[] = {Color(0x000000), Color(0x00007F), Color(0x000000), Color(0x9F1010),
                                       Color(0x007070), Color(0x000000), Color(0x7F7F7F)};
        MDTEXTPORTIONS portions;
        library_.HIGHLIGHT(line, portions);
        std::vector<TextColorSpan> spans;
        for (uint16_t i = 0; i < portions.Count(); ++i) {
            const MDTEXTPORTION& p = portions[i];
            spans.push_back({p.first, p.last, colors[p.kind < 7 ? p.kind : 0]});
        }
        return spans;
    });
    source_.SetSizePixel(Size(560, 320));
    source_.SetMinSizePixel(Size(560, 320));
    compile_.SetClickHdl([this](PushButton&) { Compile(); });
    // The result of Compile is ignored: the dialog ends with 1 even if the source has errors.
    ok_.SetClickHdl([this](PushButton&) {
        Compile();
        EndDialog(1);
    });
    source_.GrabFocus();
    SetLayout(LayoutBox().Add(source_).Add(LayoutBox(LayoutBox::ROW).Add(compile_).Add(status_).AddStretch()));
}

// Stores the text before compiling, so the module keeps it even when compilation fails.
bool MacroEditor::Compile() {
    module_.SetSource(source_.GetText());
    if (library_.COMPILE(&module_)) {
        status_.SetText(BASICRESSTRING(STR_COMPILED));
        return true;
    }
    String text = BASICRESSTRING(STR_ERROR_AT);
    text.SearchAndReplaceAll(String("%1"), Number(library_.GetErrorLine()));
    // The library's column counts from 0 and is shown from 1, so 4 appears as 5. It is widened
    // first so that adding 1 can't wrap in a narrower type.
    text.SearchAndReplaceAll(String("%2"), Number(uint32_t(library_.GetErrorColumn1()) + 1));
    // Inserted last, so that a "%1" or "%2" inside the error text is not replaced as a
    // placeholder.
    text.SearchAndReplaceAll(String("%3"), library_.GetErrorText());
    status_.SetText(text);
    return false;
}
