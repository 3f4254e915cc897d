#pragma once

#include "Valdrun/platform/BonjourBrowsing.h"

#include <memory>

namespace valdrun {

class AvahiSession;

// Bonjour browsing through the Avahi daemon's client API.
//
// Every browser made here shares one connection to the daemon, served by one
// Avahi thread; the connection exists while at least one browser does. When the
// daemon or the system bus is not there (or goes away) each browser reports
// "waiting" with a daemonNotRunning error and an empty result set, and resumes
// on its own once both are back.
class AvahiBonjourBrowsing final : public BonjourBrowsing {
public:
    AvahiBonjourBrowsing();
    ~AvahiBonjourBrowsing() override;

    std::unique_ptr<BonjourBrowser> makeBrowser(const QString& serviceType) override;

private:
    std::weak_ptr<AvahiSession> session_;
};

}  // namespace valdrun
