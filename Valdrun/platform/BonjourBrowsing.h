#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace valdrun {

// One announced service instance as one browser sees it on one network interface.
struct BonjourService {
    QString name;           // instance name as announced, unescaped ("Living Room")
    QString type;           // service type, "_airplay._tcp"
    QString domain;         // absolute domain, "local."
    QString interfaceName;  // "eth0"; empty when the result names no interface

    friend bool operator==(const BonjourService&, const BonjourService&) = default;
};

struct BonjourError {
    enum class Kind {
        daemonNotRunning,  // the system's service-discovery daemon is not available
        other,
    };
    Kind kind = Kind::other;
    int code = 0;          // the platform's error code
    QString description;   // the platform's phrase for it, "Timeout reached"

    friend bool operator==(const BonjourError&, const BonjourError&) = default;
};

struct BonjourBrowserState {
    enum class Phase { setup, ready, waiting, failed, cancelled };
    Phase phase = Phase::setup;
    std::optional<BonjourError> error;  // set for waiting and failed

    friend bool operator==(const BonjourBrowserState&, const BonjourBrowserState&) = default;
};

// Browses for the services of one type. Reports arrive on the thread that made
// the browser (the main thread), never after the browser is destroyed.
class BonjourBrowser {
public:
    virtual ~BonjourBrowser() = default;  // cancels

    virtual void start() = 0;
    // Ends browsing; a cancelled browser is not started again.
    virtual void cancel() = 0;

    std::function<void(const BonjourBrowserState&)> onStateChanged;
    // The complete current result set, after every change to it.
    std::function<void(const QList<BonjourService>&)> onResultsChanged;
};

// Makes Bonjour browsers; one browser per service type.
class BonjourBrowsing {
public:
    virtual ~BonjourBrowsing() = default;
    // `serviceType` like "_ipp._tcp", browsed in the default domain.
    virtual std::unique_ptr<BonjourBrowser> makeBrowser(const QString& serviceType) = 0;
};

}  // namespace valdrun
