#pragma once

#include "Valdrun/platform/BonjourBrowsing.h"

#include <QStringList>

#include <map>

namespace valdrun::testing {

class FakeBonjourBrowsing;

// A browser the test drives: it reports exactly what the test tells it to,
// at once, as the real one does on the main thread.
class FakeBonjourBrowser final : public BonjourBrowser {
public:
    FakeBonjourBrowser(FakeBonjourBrowsing& owner, QString serviceType);
    ~FakeBonjourBrowser() override;

    void start() override { started = true; }
    void cancel() override { cancelled = true; }

    void report(const QList<BonjourService>& results) {
        if (onResultsChanged) onResultsChanged(results);
    }
    void reportState(const BonjourBrowserState& state) {
        if (onStateChanged) onStateChanged(state);
    }

    const QString serviceType;
    bool started = false;
    bool cancelled = false;

private:
    FakeBonjourBrowsing& owner_;
};

class FakeBonjourBrowsing final : public BonjourBrowsing {
public:
    std::unique_ptr<BonjourBrowser> makeBrowser(const QString& serviceType) override;

    // The live browser made for a type, or null.
    FakeBonjourBrowser* browser(const QString& serviceType) const;
    // Every type a browser was made for, in order, over the fake's life.
    QStringList madeTypes;
    int liveBrowserCount() const { return static_cast<int>(live_.size()); }

private:
    friend class FakeBonjourBrowser;
    std::map<QString, FakeBonjourBrowser*> live_;
};

}  // namespace valdrun::testing
