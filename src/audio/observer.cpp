/*
 * Keeps an observable's list and each observer's back pointer in step. Attaching goes through
 * AddObserver, and every detachment, including those from both destructors, goes through
 * RemoveObserver, which changes both sides. Notify reaches the handlers through Update.
 */
#include "audio/observer.h"

#include <algorithm>

namespace cantrevo {

MMObserver::~MMObserver() {
    if (observable_)
        observable_->RemoveObserver(this);
}

void MMObserver::Update(void* data) {
    if (OnNotify)
        OnNotify(*this, data);
}

MMObservable::~MMObservable() {
    while (!observers_.empty())
        RemoveObserver(observers_.back());
}

void MMObservable::AddObserver(MMObserver* observer) {
    if (!observer)
        return;
    if (observer->observable_)
        observer->observable_->RemoveObserver(observer);
    observers_.push_back(observer);
    observer->observable_ = this;
}

void MMObservable::RemoveObserver(MMObserver* observer) {
    if (!observer || observer->observable_ != this)
        return;
    // The back pointer test above guarantees a hit, so erase never receives end().
    observers_.erase(std::find(observers_.begin(), observers_.end(), observer));
    observer->observable_ = nullptr;
}

// Going backwards, an observer that detaches itself shifts only those already updated, so none is
// skipped.
void MMObservable::Notify(void* data) {
    // A handler may detach observers; an index past the shrunken list is skipped.
    for (std::size_t i = observers_.size(); i-- > 0;) {
        if (i < observers_.size())
            observers_[i]->Update(data);
    }
}

} // namespace cantrevo
