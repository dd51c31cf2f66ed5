/*
 * Runs a modal dialog that narrows a choice from library to module to method and keeps the result
 * for the caller to fetch. Each fill step selects an entry and calls the next one down, so a
 * change at one level rebuilds the levels below it, then the name field and the buttons. The
 * entries of the library list run parallel to entries_, which maps a list position back to a
 * manager and its library index. End records how the dialog was left; GetMode and GetSelection
 * then read that mode together with the current selections.
 */
#include "formide/MacroChooser.h"

#include "basic/BasicDll.h"
#include "basic/MdBasicManager.h"
#include "basic/MdModule.h"
#include "basic/Mondrel.h"
#include "obgui/MessageBox.h"

namespace {

// Texts of the chooser in the interpreter's resources.
enum : uint16_t {
    STR_TITLE = 14200,
    STR_NAME = 14201,
    STR_LIBRARY = 14202,
    STR_MODULE = 14203,
    STR_METHOD = 14204,
    STR_RUN = 14205,
    STR_EDIT = 14206,
    STR_NEW = 14207,
    STR_DELETE = 14208,
    STR_CLOSE = 14209,
    STR_DELETE_QUERY = 14210,
};

String Text(uint16_t id) { return BASICRESSTRING(id); }

}  // namespace

MacroChooser::MacroChooser(Window* parent, std::vector<MacroChooserSource> sources)
    : ModalDialog(parent, RID_MACROCHOOSER), nameLabel_(this, 101), name_(this, MACRO_ID_NAME),
      librariesLabel_(this, 102), libraries_(this, MACRO_ID_LIBRARIES), modulesLabel_(this, 103),
      modules_(this, MACRO_ID_MODULES), methodsLabel_(this, 104), methods_(this, MACRO_ID_METHODS),
      run_(this, MACRO_ID_RUN, BUTTON_OK), edit_(this, MACRO_ID_EDIT), new_(this, MACRO_ID_NEW),
      delete_(this, MACRO_ID_DELETE), close_(this), sources_(std::move(sources)) {
    Window::SetText(Text(STR_TITLE));
    nameLabel_.SetText(Text(STR_NAME));
    librariesLabel_.SetText(Text(STR_LIBRARY));
    modulesLabel_.SetText(Text(STR_MODULE));
    methodsLabel_.SetText(Text(STR_METHOD));
    run_.SetText(Text(STR_RUN));
    edit_.SetText(Text(STR_EDIT));
    new_.SetText(Text(STR_NEW));
    delete_.SetText(Text(STR_DELETE));
    close_.SetText(Text(STR_CLOSE));

    // Selecting a library or module refills what lies below it; selecting a method only copies its
    // name into the field, which is what Run goes by.
    libraries_.SetSelectHdl([this](ListBox&) { FillModules(); });
    modules_.SetSelectHdl([this](ListBox&) { FillMethods(); });
    methods_.SetSelectHdl([this](ListBox& l) {
        name_.SetText(l.GetSelectEntry());
        UpdateButtons();
    });
    methods_.SetDoubleClickHdl([this](ListBox&) { End(MACRO_RUN); });
    name_.SetModifyHdl([this](Edit&) { UpdateButtons(); });
    run_.SetClickHdl([this](PushButton&) { End(MACRO_RUN); });
    edit_.SetClickHdl([this](PushButton&) { End(MACRO_EDIT); });
    new_.SetClickHdl([this](PushButton&) { End(MACRO_NEW); });
    delete_.SetClickHdl([this](PushButton&) { DeleteModule(); });

    SetLayout(LayoutBox(LayoutBox::ROW)
                  .Add(LayoutBox()
                           .Add(nameLabel_)
                           .Add(name_)
                           .Add(LayoutBox(LayoutBox::ROW)
                                    .Add(LayoutBox().Add(librariesLabel_).Add(libraries_))
                                    .Add(LayoutBox().Add(modulesLabel_).Add(modules_))
                                    .Add(LayoutBox().Add(methodsLabel_).Add(methods_))))
                  .Add(LayoutBox().Add(edit_).Add(new_).Add(delete_).AddStretch()));
    FillLibraries();
    libraries_.GrabFocus();
}

MacroChooser::~MacroChooser() = default;

// Libraries of all managers share one list, so both containers are cleared and extended together.
// With two libraries in the first source and one in the last, entries_ holds indexes 0, 1, 0 and
// position 2 is chosen at the start.
void MacroChooser::FillLibraries() {
    libraries_.Clear();
    entries_.clear();
    for (const MacroChooserSource& s : sources_) {
        if (!s.manager) continue;
        for (uint16_t i = 0; i < s.manager->GETLIBCOUNT(); ++i) {
            const MONDREL* lib = s.manager->GETLIB(i);
            // A skipped library leaves a gap in the manager's indexes, which is why the entry
            // stores i and not the list position.
            if (!lib) continue;
            libraries_.InsertEntry(s.title + String(": ") + lib->GetName());
            entries_.push_back({s.manager, i});
        }
    }
    // The standard library of the last source (the document) is chosen
    // first: new macros go there.
    for (size_t i = 0; i < entries_.size(); ++i) {
        // Without sources entries_ is empty, so back() is not reached here.
        if (entries_[i].manager == sources_.back().manager) {
            libraries_.SelectEntryPos(uint16_t(i));
            break;
        }
    }
    FillModules();
}

// A position outside entries_ counts as no selection. The library is looked up anew on each call,
// so no pointer to it is held between events.
MONDREL* MacroChooser::CurrentLibrary() const {
    const uint16_t pos = libraries_.GetSelectEntryPos();
    if (pos >= entries_.size()) return nullptr;
    return entries_[pos].manager->GETLIB(entries_[pos].index);
}

// The module is found by the name shown in the list, within the chosen library.
MDMODULE* MacroChooser::CurrentModule() const {
    MONDREL* lib = CurrentLibrary();
    return lib ? lib->FINDMODULE(modules_.GetSelectEntry()) : nullptr;
}

void MacroChooser::FillModules() {
    modules_.Clear();
    if (MONDREL* lib = CurrentLibrary()) {
        MDXARRAY& modules = lib->GetModules();
        for (uint32_t i = 0; i < modules.Count(); ++i)
            if (const MDXVARIABLE* m = modules.Get(i)) modules_.InsertEntry(m->GetName());
    }
    if (modules_.GetEntryCount()) modules_.SelectEntryPos(0);
    // Called even when the library has no modules, so that methods and name of the previous choice
    // don't stay visible.
    FillMethods();
}

void MacroChooser::FillMethods() {
    methods_.Clear();
    if (MDMODULE* module = CurrentModule()) {
        MDXARRAY& methods = module->GetMethods();
        for (uint32_t i = 0; i < methods.Count(); ++i)
            if (const MDXVARIABLE* m = methods.Get(i)) methods_.InsertEntry(m->GetName());
    }
    if (methods_.GetEntryCount()) methods_.SelectEntryPos(0);
    // Overwrites anything typed in the name field whenever the library or module changes.
    name_.SetText(methods_.GetSelectEntry());
    UpdateButtons();
}

// Run needs a name that is in the method list, so typing an unknown name disables it. Editing and
// New also depend on editing_, while Delete needs just a module.
void MacroChooser::UpdateButtons() {
    const bool method = methods_.GetEntryPos(name_.GetText()) != LISTBOX_ENTRY_NOTFOUND;
    run_.Enable(method);
    edit_.Enable(editing_ && CurrentModule() != nullptr);
    new_.Enable(editing_ && CurrentLibrary() != nullptr);
    delete_.Enable(CurrentModule() != nullptr);
}

// The three names are emptied first, so a null return leaves nothing from an earlier call in them.
BASICMANAGER* MacroChooser::GetSelection(String& library, String& module, String& method) const {
    library = module = method = String();
    const uint16_t pos = libraries_.GetSelectEntryPos();
    if (pos >= entries_.size()) return nullptr;
    const MONDREL* lib = CurrentLibrary();
    if (!lib) return nullptr;
    library = lib->GetName();
    module = modules_.GetSelectEntry();
    const uint8_t mode = GetMode();
    // For New the typed name need not exist yet, and for Run it was checked against the list in
    // End. In the other modes the selected list entry counts, whatever the field says.
    method = mode == MACRO_NEW || mode == MACRO_RUN ? name_.GetText() : methods_.GetSelectEntry();
    return entries_[pos].manager;
}

// Repeats the conditions of the buttons, because a double click on a method comes here without
// passing through the Run button. If a condition fails, the dialog stays open.
void MacroChooser::End(uint8_t mode) {
    if (mode == MACRO_RUN && methods_.GetEntryPos(name_.GetText()) == LISTBOX_ENTRY_NOTFOUND) return;
    if (mode == MACRO_NEW && !CurrentLibrary()) return;
    if (mode == MACRO_EDIT && !CurrentModule()) return;
    mode_ = mode;
    // Run answers 1 although MACRO_RUN is 4; Edit and New answer 2 and 3, their own mode values.
    EndDialog(mode == MACRO_RUN ? 1 : mode);
}

// Falls back to the dialog's result when End did not set a mode: 1 maps to MACRO_RUN, 2 and 3 to
// themselves, anything else to MACRO_NONE.
uint8_t MacroChooser::GetMode() const {
    if (mode_ != MACRO_NONE) return mode_;
    const int16_t n = GetResult();
    if (n == 1) return MACRO_RUN;
    return n == MACRO_EDIT || n == MACRO_NEW ? uint8_t(n) : uint8_t(MACRO_NONE);
}

void MacroChooser::DeleteModule() {
    MONDREL* lib = CurrentLibrary();
    MDMODULE* module = CurrentModule();
    if (!lib || !module) return;
    String query = Text(STR_DELETE_QUERY);
    query.SearchAndReplaceAll(String("%1"), module->GetName());
    if (QueryBox(this, WB_YES_NO | WB_DEF_NO, query).Execute() != RET_YES) return;
    // Holds a reference so that the module outlives its removal from the library until this method
    // returns.
    MDXREF<MDMODULE> keep(module);
    lib->REMOVE(module);
    // The position is valid here, since CurrentLibrary found a library through it. The library
    // itself stays in the list, so refilling from the modules down is enough.
    changed_ = entries_[libraries_.GetSelectEntryPos()].manager;
    FillModules();
}
