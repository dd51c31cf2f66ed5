// The two design views of a query document, each in a window of its own
// with the view tab bar (KovQueryViewSh):
//
// KovQueryGraphicDesignViewSh (view id 119): the graphic design window
// (KovGraphicDesignWindow.h) and the buttons of its slots:
//   12138 add tables (the add-table dialog)
//   12136 empty the design (five empty columns) and the SQL text
//   12201 write the design back, then send it to the caller
//   12207 the same with the alternative slot
// KovQuerySimpleDesignViewSh (view id 117): the simple form
// (KovSimpleForm.h) with 12136, 12201 and 12207; its 12136 empties the SQL
// text and the form.
//
// Both write their design into the document when the view is left, on hint
// 8 and before they send (a grid edit still running is ended first), but
// only when the design showed the whole query or the user changed it; hint
// 16 reads the design again from the document.
#pragma once

#include <cstdint>
#include <memory>

#include "dbfront/KovQuerySqlDesignViewSh.h"

class KovGraphicDesignWindow;
class KovSimpleForm;

constexpr uint16_t RID_KOV_SIMPLE_VIEW = 15516;
constexpr uint16_t RID_KOV_GRAPHIC_VIEW = 15517;
constexpr uint16_t KOV_SID_ADD_TABLES = 12138;

class KovQueryGraphicDesignViewSh : public KovQueryViewSh {
public:
    KovQueryGraphicDesignViewSh(KovObject& rObject, uint32_t nId, KovQueryDocSh& rDoc);
    ~KovQueryGraphicDesignViewSh() override;

    KovGraphicDesignWindow& GetDesignWindow() { return *pWindow_; }
    void Commit() override;
    void Execute(uint16_t nSlot);
    void GetState(PlxItemSet& rSet) const;
    void Notify(PlxBroadcaster& rSource, const PlxHint& rHint) override;

    PushButton& GetAddButton() { return aAdd_; }
    PushButton& GetSendButton() { return aSend_; }

private:
    std::unique_ptr<KovGraphicDesignWindow> pWindow_;
    PushButton aAdd_;
    PushButton aClear_;
    PushButton aAlternative_;
    PushButton aSend_;
};

class KovQuerySimpleDesignViewSh : public KovQueryViewSh {
public:
    KovQuerySimpleDesignViewSh(KovObject& rObject, uint32_t nId, KovQueryDocSh& rDoc);
    ~KovQuerySimpleDesignViewSh() override;

    KovSimpleForm& GetForm() { return *pForm_; }
    void Commit() override;
    void Execute(uint16_t nSlot);
    void GetState(PlxItemSet& rSet) const;
    void Notify(PlxBroadcaster& rSource, const PlxHint& rHint) override;

    PushButton& GetSendButton() { return aSend_; }

private:
    std::unique_ptr<KovSimpleForm> pForm_;
    PushButton aClear_;
    PushButton aAlternative_;
    PushButton aSend_;
};

// The design view of the id (117 simple, 119 graphic), shown; null for
// another id.
std::unique_ptr<KovQueryView> KovOpenDesignView(KovObject& rObject, uint32_t nId, KovQueryDocSh& rDoc,
                                                uint16_t nViewId);
