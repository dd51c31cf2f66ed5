#include "app/TxObjectCommands.h"

#include <memory>
#include <utility>

#include "app/TxTabViewShell.h"
#include "core/TxDrawLayer.h"
#include "drawmodel/DrawObject.h"
#include "obgui/DialogSeam.h"
#include "obgui/Graphic.h"
#include "obgui/MessageBox.h"
#include "plxapp/PlxShell.h"
#include "rtools/ResourceManager.h"
#include "view/TxTabView.h"
#include "view/draw/TxDrawView.h"

namespace {

enum : uint16_t {
    SID_INSERT_OBJECT = 5561,
    SID_INSERT_CHART = 10140,
    SID_INSERT_IMAGE = 10241,
};

constexpr uint16_t STR_INSERT_IMAGE_TITLE = 25129;
constexpr uint16_t STR_IMAGE_UNREADABLE = 26800;

String Text(uint16_t nId) { return ResourceManager(String("tabrix3")).GetString(nId); }

// Einfügen > Grafik...: a picture from a file at the cursor cell, at the
// size it wants.
bool InsertImage(TxTabViewShell& rShell) {
    TxTabView& rView = rShell.GetView();
    TxDrawView* pDraw = rView.GetDrawView();
    if (!pDraw) return false;
    FileDialogRequest aReq;
    aReq.aTitle = Text(STR_INSERT_IMAGE_TITLE);
    aReq.aFilters = {{String("Alle Grafiken"), String("*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.svg")},
                     {String("PNG"), String("*.png")},
                     {String("JPEG"), String("*.jpg;*.jpeg")},
                     {String("BMP"), String("*.bmp")},
                     {String("GIF"), String("*.gif")},
                     {String("SVG"), String("*.svg")}};
    Window* pParent = rShell.GetDialogParent();
    const FileDialogAnswer aAns = GetDialogHandler().RunFileDialog(aReq, pParent);
    if (!aAns.bOk) return false;
    Graphic aGraphic;
    if (!aGraphic.ImportFile(aAns.aPath)) {
        ErrorBox(pParent, WB_OK, Text(STR_IMAGE_UNREADABLE)).Execute();
        return false;
    }
    const Size aSize = aGraphic.GetPrefSize();
    const Point aPos = rView.GetCursorDrawPos();
    auto pObj = std::make_unique<DrawObject>(
        DRAWOBJ_GRAPHIC, Rectangle(aPos.x, aPos.y, aPos.x + aSize.width - 1, aPos.y + aSize.height - 1), TXLAYER_FRONT);
    pObj->SetData(aGraphic.GetBytes());
    return pDraw->InsertObject(std::move(pObj)) != nullptr;
}

}  // namespace

void TxExecuteObjectCommand(PlxRequest& rReq, TxTabViewShell& rShell) {
    switch (rReq.GetSlot()) {
    case SID_INSERT_IMAGE:
        if (InsertImage(rShell)) rReq.Done();
        break;
    default:
        rShell.ExecuteNotAvailable(rReq);
        break;
    }
}

void TxGetObjectCommandState(PlxItemSet&, TxTabViewShell&) {}
