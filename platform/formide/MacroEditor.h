// The BASIC editor of one module (Bearbeiten and Neu of the macro chooser):
// the module's source in a text field, in the tokenizer's syntax colours
// (keywords dark blue, texts dark red, numbers dark cyan); "Übersetzen"
// compiles it and shows
// the first error with its line and column, OK keeps the source in the
// module and compiles it (a source with errors is kept too, without code),
// Abbrechen leaves the module as it was.
#pragma once

#include <cstdint>

#include "obgui/Controls.h"
#include "rtools/String.h"

class MDMODULE;
class MONDREL;

constexpr uint16_t RID_MACROEDITOR = 14220;

enum : uint16_t {
    MACROEDIT_ID_SOURCE = 1,   // MultiLineEdit
    MACROEDIT_ID_STATUS = 2,   // FixedText: the compile result
    MACROEDIT_ID_COMPILE = 10,
};

class MacroEditor : public ModalDialog {
public:
    MacroEditor(Window* parent, MONDREL& library, MDMODULE& module);

    // Compiles the text of the editor into the module (the module then
    // holds the text); false with the error shown.
    bool Compile();
    // The status line: empty, "Übersetzt." or "Zeile 3, Spalte 5: ...".
    const String& GetStatus() const { return status_.GetText(); }

private:
    MONDREL& library_;
    MDMODULE& module_;
    MultiLineEdit source_;
    FixedText status_;
    PushButton compile_;
    OKButton ok_;
    CancelButton cancel_;
};
