// The macro chooser (Datei > Makro...): the libraries of the application
// and of the document, the modules of the chosen library and the methods of
// the chosen module. "Ausführen" ends it with 1 (mode MACRO_RUN) and the
// method of the name field, "Bearbeiten" with MACRO_EDIT (the chosen
// module), "Neu" with MACRO_NEW (a new module of the chosen library, with a
// procedure of the name typed); "Löschen" removes the chosen module after a
// query, "Schließen" ends it with 0.
#pragma once

#include <cstdint>
#include <vector>

#include "obgui/Controls.h"
#include "rtools/String.h"

class BASICMANAGER;
class MDMODULE;
class MONDREL;

constexpr uint16_t RID_MACROCHOOSER = 14200;

enum MacroChooserMode : uint8_t { MACRO_NONE = 0, MACRO_EDIT = 2, MACRO_NEW = 3, MACRO_RUN = 4 };

// Control ids.
enum : uint16_t {
    MACRO_ID_NAME = 1,       // Edit: the method's or the new module's name
    MACRO_ID_LIBRARIES = 2,  // ListBox
    MACRO_ID_MODULES = 3,    // ListBox
    MACRO_ID_METHODS = 4,    // ListBox
    MACRO_ID_RUN = 10,
    MACRO_ID_EDIT = 11,
    MACRO_ID_NEW = 12,
    MACRO_ID_DELETE = 13,
};

struct MacroChooserSource {
    String title;  // "Tabrix" for the application, the document's title
    BASICMANAGER* manager = nullptr;
};

class MacroChooser : public ModalDialog {
public:
    MacroChooser(Window* parent, std::vector<MacroChooserSource> sources);
    ~MacroChooser() override;

    // Offers Bearbeiten and Neu (off until the caller can edit a module).
    void EnableEditing(bool enable) {
        editing_ = enable;
        UpdateButtons();
    }

    // MACRO_RUN when Execute answered 1; Bearbeiten and Neu end the dialog
    // with their modes (2, 3) as its answer.
    uint8_t GetMode() const;
    // The chosen library, module and method, and the manager that holds
    // them (null when nothing is chosen).
    BASICMANAGER* GetSelection(String& library, String& module, String& method) const;
    // The manager whose libraries changed (a module deleted), or null.
    BASICMANAGER* GetChangedManager() const { return changed_; }

private:
    struct Library {
        BASICMANAGER* manager;
        uint16_t index;
    };
    void FillLibraries();
    void FillModules();
    void FillMethods();
    void UpdateButtons();
    MONDREL* CurrentLibrary() const;
    MDMODULE* CurrentModule() const;
    void End(uint8_t mode);
    void DeleteModule();

    FixedText nameLabel_;
    Edit name_;
    FixedText librariesLabel_;
    ListBox libraries_;
    FixedText modulesLabel_;
    ListBox modules_;
    FixedText methodsLabel_;
    ListBox methods_;
    PushButton run_;
    PushButton edit_;
    PushButton new_;
    PushButton delete_;
    CancelButton close_;
    std::vector<MacroChooserSource> sources_;
    std::vector<Library> entries_;
    uint8_t mode_ = MACRO_NONE;
    bool editing_ = false;
    BASICMANAGER* changed_ = nullptr;
};
