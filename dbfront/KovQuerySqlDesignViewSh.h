// The SQL text view of a query document (view id 118) and what every view of
// a query has in common.
//
// KovQueryViewSh: a view of one query document in a window of its own, with
// the view tab bar that switches the document between its four views
// (SelectViewTab, or Ctrl+1..4 in every view). A switch goes through the
// entry object (KovObject::ShowQueryView), which commits the view's text,
// records the new view mode and puts the new view's window in the old one's
// place.
//
// KovQuerySqlDesignViewSh: the SQL text in an edit field. Its commands are
// slots, executed with Execute and asked with GetState (the buttons below
// the text run them):
//   12136 clear the SQL text
//   12137 toggle the direct-SQL flag (state: a PlxBoolItem)
//   12201 commit and check the text, then send it back to the caller
//   12207 the same with the alternative slot
//   12118 nothing
// 12201 and 12207 are disabled unless the caller allowed them (send
// permission bits 1 and 2). Committing stores the edit field's text as the
// document's SQL text and checks it; it happens on a view switch, a send and
// hint 8. Hint 16 (a query file was loaded) shows the document's text.
#pragma once

#include <cstdint>
#include <memory>

#include "dbfront/KovDbStatus.h"
#include "dbfront/KovObject.h"
#include "plxcore/PlxBroadcaster.h"

class KovQueryDocSh;
class PlxItemSet;

// Slots of the views.
enum KovViewSlot : uint16_t {
    KOV_SID_SWITCH_VIEW = 5623,  // argument: the view id (PlxUInt16Item)
    KOV_SID_CURSOR_DOWN = 5731,
    KOV_SID_CURSOR_UP = 5732,
    KOV_SID_CURSOR_FIRST = 5745,
    KOV_SID_CURSOR_LAST = 5746,
    KOV_SID_GOTO_ROW = 12113,     // argument: item 12113, the row from 0 (PlxInt32Item)
    KOV_SID_COLUMN_WIDTH = 12118,  // argument: item 260, the width
    KOV_SID_CLEAR_SQL = 12136,
    KOV_SID_DIRECT_SQL = 12137,
};

enum KovViewId : uint16_t {
    KOV_VIEWID_SIMPLE = 117,
    KOV_VIEWID_SQL = 118,
    KOV_VIEWID_GRAPHIC = 119,
    KOV_VIEWID_BROWSE = 120,
};

// Resources of the views: the window titles and their texts.
constexpr uint16_t RID_KOV_SQL_VIEW = 15515;
constexpr uint16_t RID_KOV_BROWSE_VIEW = 15518;

class KovQueryViewSh : public KovModalDialog, public KovQueryView, public PlxListener {
public:
    KovQueryViewSh(KovObject& rObject, uint32_t nId, KovQueryDocSh& rDoc, uint16_t nResId);
    ~KovQueryViewSh() override;

    KovQueryDocSh& GetDocSh() const { return rDoc_; }
    uint32_t GetQueryId() const { return nId_; }
    TabControl& GetViewTabBar() { return aTabBar_; }
    // Switches to the view of tab nTab (from 1); the view's text is
    // committed first. Nothing for a tab the bar does not have.
    void SelectViewTab(uint16_t nTab);
    // What the view writes into the document before it goes (hint 8).
    virtual void Commit() {}
    // Whether the caller allowed the slot: 12201 send permission bit 1,
    // 12207 bit 2; every other slot is allowed.
    bool MaySend(uint16_t nSlot) const;
    Window* GetViewWindow() override { return this; }

    void KeyInput(const KeyEvent& rEvt) override;

protected:
    // The tab bar with the four views, the view of the document's mode current.
    void FillViewTabBar();
    // Slot 5623: the document shows the view nViewId.
    void SwitchView(uint16_t nViewId);
    // Three quarters of the application window, or the window's own size.
    void SetDefaultSize();

    KovObject& rObject_;
    uint32_t nId_;
    KovQueryDocSh& rDoc_;
    TabControl aTabBar_;
    TabPage aPages_[4];
    PushButton aClose_;  // closes the query (with the send question)
};

class KovSqlDesignWindow;

class KovQuerySqlDesignViewSh : public KovQueryViewSh {
public:
    KovQuerySqlDesignViewSh(KovObject& rObject, uint32_t nId, KovQueryDocSh& rDoc);
    ~KovQuerySqlDesignViewSh() override;

    // The edit field's text into the document, and checked.
    void CommitText();
    // The document's text into the edit field.
    void ShowText();
    void Commit() override { CommitText(); }

    void Execute(uint16_t nSlot);
    void GetState(PlxItemSet& rSet) const;
    // Shows the slots' states in the buttons.
    void UpdateButtons();

    MultiLineEdit& GetEdit() { return aEdit_; }
    PushButton& GetSendButton() { return aSend_; }
    PushButton& GetAlternativeButton() { return aAlternative_; }
    PushButton& GetClearButton() { return aClear_; }
    CheckBox& GetDirect() { return aDirect_; }

    void Notify(PlxBroadcaster& rSource, const PlxHint& rHint) override;

private:
    MultiLineEdit aEdit_;
    CheckBox aDirect_;
    PushButton aSend_;
    PushButton aAlternative_;
    PushButton aClear_;
};

// The window of a query document in the view of the id (117 simple design,
// 118 SQL text, 119 graphic design, 120 data browser; others the SQL text),
// shown; for KovObject's opener.
std::unique_ptr<KovQueryView> KovOpenQueryView(KovObject& rObject, uint32_t nId, KovQueryDocSh& rDoc,
                                               uint16_t nViewId);
