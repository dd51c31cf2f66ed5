/*
 * Tests how hints travel from a broadcaster to its listeners and how registrations end, whichever
 * side dies first. The recording listener keeps the ids it hears and can run a callback from
 * inside Notify, so a test can add, remove or delete listeners, or delete the sender, in the
 * middle of a Broadcast. The recorded ids then show who was called and who was skipped.
 */
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "plxcore/PlxBroadcaster.h"
#include "plxcore/PlxHint.h"

namespace {

class Recorder : public PlxListener {
public:
    std::vector<uint32_t> aIds;
    std::function<void(PlxBroadcaster&)> aOnNotify;
    void Notify(PlxBroadcaster& rBroadcaster, const PlxHint& rHint) override {
        // The type check has to come before the cast. A hint of another type leaves aIds alone but
        // still reaches the callback.
        if (rHint.IsA(PlxIdHint::StaticType())) aIds.push_back(static_cast<const PlxIdHint&>(rHint).GetId());
        if (aOnNotify) aOnNotify(rBroadcaster);
    }
};

class OtherHint : public PlxHint {
    PLX_TYPEINFO()
};
PLX_IMPL_TYPEINFO(OtherHint, PlxHint)

TEST(PlxBroadcaster, ListenersHearHints) {
    PlxBroadcaster aBroadcaster;
    Recorder a, b;
    a.StartListening(aBroadcaster);
    b.StartListening(aBroadcaster);
    // With true, a listener that is already registered is refused. A second registration would
    // make b record 20103 twice.
    EXPECT_FALSE(b.StartListening(aBroadcaster, true)) << "duplicates prevented";
    aBroadcaster.Broadcast(PlxIdHint(20103));
    aBroadcaster.Broadcast(OtherHint());
    EXPECT_EQ(a.aIds, std::vector<uint32_t>{20103});
    EXPECT_EQ(b.aIds, std::vector<uint32_t>{20103});
    EXPECT_TRUE(b.EndListening(aBroadcaster));
    EXPECT_FALSE(b.EndListening(aBroadcaster));
    aBroadcaster.Broadcast(PlxIdHint(8));
    EXPECT_EQ(a.aIds, (std::vector<uint32_t>{20103, 8}));
    EXPECT_EQ(b.aIds, std::vector<uint32_t>{20103});
    EXPECT_EQ(aBroadcaster.GetListenerCount(), 1);
    OtherHint aOther;
    EXPECT_TRUE(aOther.IsA(PlxHint::StaticType()));
    EXPECT_FALSE(aOther.IsA(PlxIdHint::StaticType()));
}

TEST(PlxBroadcaster, DyingBroadcasterTellsAndDetaches) {
    Recorder a;
    {
        PlxBroadcaster aBroadcaster;
        a.StartListening(aBroadcaster);
        a.StartListening(aBroadcaster);  // twice: one dying hint per registration
    }
    // Both hints arrive while the inner scope closes, and the count of 0 shows that a keeps no
    // link to the dead broadcaster.
    EXPECT_EQ(a.aIds, (std::vector<uint32_t>{PLX_HINT_DYING, PLX_HINT_DYING}));
    EXPECT_EQ(a.GetBroadcasterCount(), 0);
}

TEST(PlxBroadcaster, DyingListenerDetaches) {
    PlxBroadcaster aBroadcaster;
    {
        Recorder a;
        a.StartListening(aBroadcaster);
        EXPECT_TRUE(aBroadcaster.HasListeners());
    }
    EXPECT_FALSE(aBroadcaster.HasListeners());
    aBroadcaster.Broadcast(PlxIdHint(3));  // nobody to call
}

TEST(PlxBroadcaster, ChangesDuringBroadcast) {
    PlxBroadcaster aBroadcaster;
    Recorder a, c;
    auto pB = std::make_unique<Recorder>();
    Recorder aLate;
    a.aOnNotify = [&](PlxBroadcaster& r) {
        pB.reset();               // a listener dies during the broadcast
        aLate.StartListening(r);  // a new one joins
        a.EndListening(r);        // and the caller leaves
    };
    // The order of registration matters: a must be called first so that its callback runs before b
    // and c have had their turn.
    a.StartListening(aBroadcaster);
    pB->StartListening(aBroadcaster);
    c.StartListening(aBroadcaster);
    aBroadcaster.Broadcast(PlxIdHint(5));
    EXPECT_EQ(c.aIds, std::vector<uint32_t>{5});
    EXPECT_TRUE(aLate.aIds.empty()) << "joined during the broadcast";
    aBroadcaster.Broadcast(PlxIdHint(6));
    EXPECT_EQ(aLate.aIds, std::vector<uint32_t>{6});
    EXPECT_EQ(a.aIds, std::vector<uint32_t>{5});
    EXPECT_EQ(c.aIds, (std::vector<uint32_t>{5, 6}));
}

TEST(PlxBroadcaster, BroadcasterDeletedDuringBroadcast) {
    auto* pBroadcaster = new PlxBroadcaster;
    Recorder a, b;
    a.aOnNotify = [&](PlxBroadcaster& r) {
        // Deleting the sender calls a again with the dying hint, inside this callback. Clearing
        // pBroadcaster first makes that nested call fail the test, so the object is deleted once.
        if (&r == pBroadcaster && pBroadcaster) {
            pBroadcaster = nullptr;
            delete &r;
        }
    };
    a.StartListening(*pBroadcaster);
    b.StartListening(*pBroadcaster);
    pBroadcaster->Broadcast(PlxIdHint(9));
    EXPECT_EQ(a.aIds, (std::vector<uint32_t>{9, PLX_HINT_DYING}));
    EXPECT_EQ(b.aIds, (std::vector<uint32_t>{PLX_HINT_DYING})) << "the broadcast of 9 stopped with its sender";
    EXPECT_EQ(a.GetBroadcasterCount(), 0);
    EXPECT_EQ(b.GetBroadcasterCount(), 0);
}

}  // namespace
