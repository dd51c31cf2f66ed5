/*
 * Answers DDE requests for the open documents, looked up by title. Shells add and remove
 * themselves in a shared handler; the handler is registered inside the program with the first
 * document, and TxStartDdeServer also puts it behind a socket that a timer polls. Request and Poke
 * both resolve topic and item through Cell before they touch the document.
 */
#include "app/TxDdeServer.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/TxDocShell.h"
#include "basic/MdDdeControl.h"
#include "core/TxAddress.h"
#include "obgui/Timer.h"

namespace {

const char* const SERVICE = "tabrix3";

class TxDdeHandler final : public MDDDEHANDLER {
public:
    // Raw pointers, valid because each shell leaves the list in its destructor. With equal titles
    // the shell registered first answers.
    std::vector<TxDocShell*> aShells;

    TxDocShell* Find(const String& rTopic) const {
        for (TxDocShell* p : aShells)
            if (p->GetTitle().EqualsIgnoreCase(rTopic)) return p;
        return nullptr;
    }
    // The cell of the item in the topic's document.
    TxDocShell* Cell(const String& rTopic, const String& rItem, TxRefAddress& rRef) const {
        TxDocShell* p = Find(rTopic);
        if (!p || !ParseRefText(rItem, p->GetDocument(), 0, nullptr, &rRef)) return nullptr;
        return p->GetDocument()->HasTable(rRef.GetTab()) ? p : nullptr;
    }
    bool HasTopic(const String& rTopic) override { return Find(rTopic) != nullptr; }
    uint16_t Request(const String& rTopic, const String& rItem, String& rData) override {
        TxRefAddress aRef;
        TxDocShell* p = Cell(rTopic, rItem, aRef);
        if (!p) return DDEERR_NOTPROCESSED;
        p->GetDocument()->GetString(aRef.GetCol(), aRef.GetRow(), aRef.GetTab(), rData);
        return DDEERR_NONE;
    }
    uint16_t Poke(const String& rTopic, const String& rItem, const String& rData) override {
        TxRefAddress aRef;
        TxDocShell* p = Cell(rTopic, rItem, aRef);
        if (!p) return DDEERR_NOTPROCESSED;
        TxDocument& rDoc = *p->GetDocument();
        rDoc.SetString(aRef.GetCol(), aRef.GetRow(), aRef.GetTab(), rData);
        // Formulas anywhere may depend on the cell, so the whole document is calculated and
        // painted anew.
        rDoc.CalcAll();
        p->PostPaintGridAll();
        p->SetDocumentModified(true);
        return DDEERR_NONE;
    }
    uint16_t Execute(const String&, const String&) override { return DDEERR_NOTPROCESSED; }
};

TxDdeHandler& Handler() {
    static TxDdeHandler aHandler;
    return aHandler;
}

struct TxDdeSocket {
    MDDDESERVER aServer;
    // Declared after aServer and so destroyed before it; its handler polls the server.
    Timer aTimer;
};
std::unique_ptr<TxDdeSocket>& Socket() {
    static std::unique_ptr<TxDdeSocket> p;
    return p;
}

}  // namespace

void TxRegisterDdeDocument(TxDocShell& rShell) {
    TxDdeHandler& r = Handler();
    if (r.aShells.empty()) MDDDESERVER::RegisterLocal(String(SERVICE), &r);
    r.aShells.push_back(&rShell);
}

void TxUnregisterDdeDocument(TxDocShell& rShell) {
    TxDdeHandler& r = Handler();
    std::erase(r.aShells, &rShell);
    // With the socket open the registration stays, even without documents.
    if (r.aShells.empty() && !Socket()) MDDDESERVER::RegisterLocal(String(SERVICE), nullptr);
}

bool TxStartDdeServer() {
    if (Socket()) return true;
    auto p = std::make_unique<TxDdeSocket>();
    if (!p->aServer.Start(String(SERVICE), Handler())) return false;
    TxDdeSocket* pRaw = p.get();
    p->aTimer.SetTimeout(50);
    // Restarts itself after each poll. pRaw stays valid when p moves into Socket(), as only the
    // owner changes.
    p->aTimer.SetTimeoutHdl([pRaw](Timer& r) {
        pRaw->aServer.Poll(0);
        r.Start();
    });
    p->aTimer.Start();
    Socket() = std::move(p);
    return true;
}

void TxStopDdeServer() {
    Socket().reset();
    if (!Handler().aShells.empty()) MDDDESERVER::RegisterLocal(String(SERVICE), &Handler());
}
