/*
 * Tracks the fake browsers a test drives: each one enters its owner's live map under its service
 * type when it is made, and leaves that map when it is destroyed.
 */
#include "Valdrun/tests/doubles/FakeBonjourBrowsing.h"

namespace valdrun::testing {

FakeBonjourBrowser::FakeBonjourBrowser(FakeBonjourBrowsing& owner, QString type)
    : serviceType(std::move(type)), owner_(owner) {
    owner_.live_[serviceType] = this;
}

FakeBonjourBrowser::~FakeBonjourBrowser() {
    // It erases only its own entry, because a later browser of the same type overwrites the slot
    // and must stay findable.
    if (auto it = owner_.live_.find(serviceType); it != owner_.live_.end() && it->second == this) owner_.live_.erase(it);
}

std::unique_ptr<BonjourBrowser> FakeBonjourBrowsing::makeBrowser(const QString& serviceType) {
    madeTypes.append(serviceType);
    return std::make_unique<FakeBonjourBrowser>(*this, serviceType);
}

FakeBonjourBrowser* FakeBonjourBrowsing::browser(const QString& serviceType) const {
    const auto it = live_.find(serviceType);
    return it == live_.end() ? nullptr : it->second;
}

}  // namespace valdrun::testing
