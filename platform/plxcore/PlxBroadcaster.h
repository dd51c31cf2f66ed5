// Broadcasters and listeners. A listener hears the hints of every
// broadcaster it listens to, before Broadcast returns, in the order the
// listeners started. Inside Notify listeners may start or end listening and
// may die, and the broadcaster may die: a listener removed during a broadcast
// is not called any more, one added is called from the next broadcast on, and
// a broadcaster that dies stops its broadcast.
//
// A dying broadcaster first broadcasts PlxIdHint(PLX_HINT_DYING) and then
// detaches from all listeners; a dying listener detaches from all its
// broadcasters.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class PlxHint;
class PlxListener;

class PlxBroadcaster {
public:
    PlxBroadcaster();
    // A copy starts without listeners.
    PlxBroadcaster(const PlxBroadcaster&);
    PlxBroadcaster& operator=(const PlxBroadcaster&) = delete;
    virtual ~PlxBroadcaster();

    void Broadcast(const PlxHint& rHint);
    bool HasListeners() const;
    uint16_t GetListenerCount() const;

protected:
    // Broadcasts PlxIdHint(PLX_HINT_DYING) now, while a derived destructor
    // still has its members; the base destructor then does not repeat it.
    void BroadcastDying();

private:
    friend class PlxListener;
    void AddListener(PlxListener* pListener);
    void RemoveListener(PlxListener* pListener);

    std::vector<PlxListener*> aListeners_;  // null entries are removed ones
    uint32_t nBroadcasting_ = 0;            // nesting depth of Broadcast
    std::shared_ptr<bool> pAlive_;          // false once the destructor ran
    bool bDyingSent_ = false;
};

class PlxListener {
public:
    PlxListener();
    // A copy listens to the same broadcasters.
    PlxListener(const PlxListener& rListener);
    PlxListener& operator=(const PlxListener&) = delete;
    virtual ~PlxListener();

    // Answers false when already listening and bPreventDups.
    bool StartListening(PlxBroadcaster& rBroadcaster, bool bPreventDups = false);
    // Ends one registration (all of them with bAllDups); false when none.
    bool EndListening(PlxBroadcaster& rBroadcaster, bool bAllDups = false);
    void EndListeningAll();
    bool IsListening(const PlxBroadcaster& rBroadcaster) const;
    uint16_t GetBroadcasterCount() const { return static_cast<uint16_t>(aBroadcasters_.size()); }

    virtual void Notify(PlxBroadcaster& rBroadcaster, const PlxHint& rHint);

private:
    friend class PlxBroadcaster;
    std::vector<PlxBroadcaster*> aBroadcasters_;
};
