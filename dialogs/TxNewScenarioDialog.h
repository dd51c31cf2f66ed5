// Naming a new scenario ("ScenarioManager"): a name that must be a new
// table name, and a comment prefilled with who made it and when.
#pragma once

#include <cstdint>

#include "dialogs/TxModalDialog.h"

class TxDocument;

constexpr uint16_t RID_TX_NEW_SCENARIO_DIALOG = 25639;

class TxNewScenarioDialog : public TxModalDialog {
public:
    // pDocument: the document of the current view, whose table names the
    // name is checked against.
    TxNewScenarioDialog(Window* pParent, const String& rSuggestedName, const TxDocument* pDocument);

    // After OK: the name (the suggestion when the edit was left empty) and
    // the comment.
    String GetScenarioName() const;
    const String& GetComment() const { return aComment_.GetText(); }

private:
    void Ok();
    const TxDocument* pDocument_;
    String aSuggested_;
    FixedText aNameLabel_;
    Edit aName_;
    FixedText aCommentLabel_;
    MultiLineEdit aComment_;
};
