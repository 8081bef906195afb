#pragma once
// A one-to-many change link: an observable tells every attached observer of a change. Neither side
// owns the other; destroying either detaches them. Main thread only; no locking.

#include <functional>
#include <vector>

namespace cantrevo {

class MMObservable;

class MMObserver {
public:
    // data is what the observable's Notify was given (the wave sends itself).
    using NotifyHandler = std::function<void(MMObserver& sender, void* data)>;

    MMObserver() = default;
    MMObserver(const MMObserver&) = delete;
    MMObserver& operator=(const MMObserver&) = delete;
    virtual ~MMObserver();

    // The observable this observer is attached to, nullptr when detached.
    MMObservable* Observable() const { return observable_; }

    // Fires OnNotify with this observer as sender.
    virtual void Update(void* data);

    // One handler, may be unset.
    NotifyHandler OnNotify;

private:
    friend class MMObservable;
    MMObservable* observable_ = nullptr;
};

class MMObservable {
public:
    MMObservable() = default;
    MMObservable(const MMObservable&) = delete;
    MMObservable& operator=(const MMObservable&) = delete;
    // Every observer still attached is left detached and alive.
    ~MMObservable();

    // Nothing for nullptr; an observer attached anywhere (here too) is detached first, then it goes
    // to the end of the list.
    void AddObserver(MMObserver* observer);
    // Only an observer attached here is removed.
    void RemoveObserver(MMObserver* observer);
    // Updates every observer, the last added first.
    void Notify(void* data);

    const std::vector<MMObserver*>& Observers() const { return observers_; }

private:
    std::vector<MMObserver*> observers_;
};

} // namespace cantrevo
