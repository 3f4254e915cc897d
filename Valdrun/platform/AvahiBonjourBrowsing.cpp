#include "Valdrun/platform/AvahiBonjourBrowsing.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/timeval.h>
#include <avahi-common/thread-watch.h>

#include <net/if.h>

#include <QLoggingCategory>
#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

// Threads: the Avahi thread runs every Avahi callback while holding the
// threaded poll's lock; the main thread takes that lock (AvahiLock) before it
// touches anything the Avahi thread uses. Reports travel to the main thread as
// queued calls on a QObject owned by each browser, so a browser that is gone
// receives nothing.

namespace valdrun {

namespace {

Q_LOGGING_CATEGORY(lcBonjour, "valdrun.bonjour", QtWarningMsg)

// How often a client is tried again while the system bus is missing.
constexpr unsigned busRetryMilliseconds = 2000;

BonjourError errorFromAvahi(int code) {
    BonjourError error;
    error.kind = code == AVAHI_ERR_NO_DAEMON ? BonjourError::Kind::daemonNotRunning : BonjourError::Kind::other;
    error.code = code;
    error.description = QString::fromUtf8(avahi_strerror(code));
    return error;
}

BonjourBrowserState waitingForDaemon() {
    return {BonjourBrowserState::Phase::waiting, errorFromAvahi(AVAHI_ERR_NO_DAEMON)};
}

// Bonjour writes domains absolute ("local."); Avahi leaves the final dot out.
QString absoluteDomain(const char* domain) {
    QString text = QString::fromUtf8(domain);
    if (!text.endsWith(u'.')) text += u'.';
    return text;
}

QString interfaceName(AvahiIfIndex index) {
    char name[IF_NAMESIZE] = {};
    if (index < 0 || !if_indextoname(static_cast<unsigned>(index), name)) return {};
    return QString::fromUtf8(name);
}

}  // namespace

class AvahiBonjourBrowser;

// One connection to the Avahi daemon, shared by the browsers that use it.
class AvahiSession {
public:
    AvahiSession();
    ~AvahiSession();
    AvahiSession(const AvahiSession&) = delete;
    AvahiSession& operator=(const AvahiSession&) = delete;

    // Main thread.
    void attach(AvahiBonjourBrowser* browser);
    void detach(AvahiBonjourBrowser* browser);

private:
    class Lock {
    public:
        explicit Lock(AvahiThreadedPoll* poll) : poll_(poll) {
            if (poll_) avahi_threaded_poll_lock(poll_);
        }
        ~Lock() {
            if (poll_) avahi_threaded_poll_unlock(poll_);
        }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        AvahiThreadedPoll* poll_;
    };

    static void onClientState(AvahiClient* client, AvahiClientState state, void* session);
    static void onReconnect(AvahiTimeout* timeout, void* session);
    void connect();
    void clientStateChanged(AvahiClient* client, AvahiClientState state);
    void reconnect();

    AvahiThreadedPoll* poll_ = nullptr;
    AvahiTimeout* reconnect_ = nullptr;  // armed when the daemon went away
    // Guarded by the Avahi lock from here on.
    AvahiClient* client_ = nullptr;
    AvahiClientState clientState_ = AVAHI_CLIENT_CONNECTING;
    std::optional<BonjourError> failure_;  // the connection cannot be used at all
    std::vector<AvahiBonjourBrowser*> browsers_;
};

class AvahiBonjourBrowser final : public BonjourBrowser {
public:
    AvahiBonjourBrowser(std::shared_ptr<AvahiSession> session, const QString& serviceType)
        : session_(std::move(session)), serviceType_(serviceType.toUtf8()) {}

    ~AvahiBonjourBrowser() override {
        // After detaching, the Avahi thread can no longer queue reports for us;
        // the ones already queued die with context_.
        if (started_ && !cancelled_) session_->detach(this);
    }

    void start() override {
        if (started_ || cancelled_) return;
        started_ = true;
        post(BonjourBrowserState{BonjourBrowserState::Phase::setup, {}});
        session_->attach(this);
    }

    void cancel() override {
        if (cancelled_) return;
        cancelled_ = true;
        if (started_) session_->detach(this);
        QMetaObject::invokeMethod(
            &context_, [this] { report(BonjourBrowserState{BonjourBrowserState::Phase::cancelled, {}}); },
            Qt::QueuedConnection);
    }

    // The functions below run with the Avahi lock held.

    void open(AvahiClient* client) {
        if (avahiBrowser_ || failed_) return;
        avahiBrowser_ = avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, serviceType_.constData(),
                                                  nullptr, AvahiLookupFlags(0), &AvahiBonjourBrowser::onBrowse, this);
        if (!avahiBrowser_) {
            fail(errorFromAvahi(avahi_client_errno(client)));
            return;
        }
        waiting_ = false;
        post(BonjourBrowserState{BonjourBrowserState::Phase::ready, {}});
    }

    void close() {
        if (avahiBrowser_) avahi_service_browser_free(avahiBrowser_);
        avahiBrowser_ = nullptr;
    }

    // The daemon is not there: nothing found so far can be vouched for.
    void waitForDaemon() {
        close();
        if (!found_.empty()) {
            found_.clear();
            postResults();
        }
        if (!waiting_) post(waitingForDaemon());
        waiting_ = true;
    }

    // Browsing ended with an error; the last results stand.
    void fail(const BonjourError& error) {
        close();
        failed_ = true;
        post(BonjourBrowserState{BonjourBrowserState::Phase::failed, error});
    }

private:
    // Avahi reports each service once per interface and protocol; the result
    // set tells interfaces apart but not protocols.
    using FoundKey = std::tuple<AvahiIfIndex, AvahiProtocol, std::string, std::string, std::string>;

    static void onBrowse(AvahiServiceBrowser* avahiBrowser, AvahiIfIndex interface, AvahiProtocol protocol,
                         AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                         AvahiLookupResultFlags, void* userdata) {
        auto* self = static_cast<AvahiBonjourBrowser*>(userdata);
        switch (event) {
        case AVAHI_BROWSER_NEW:
            self->found_[FoundKey{interface, protocol, name, type, domain}] = BonjourService{
                QString::fromUtf8(name), QString::fromUtf8(type), absoluteDomain(domain), interfaceName(interface)};
            self->postResults();
            break;
        case AVAHI_BROWSER_REMOVE:
            if (self->found_.erase(FoundKey{interface, protocol, name, type, domain}) > 0) self->postResults();
            break;
        case AVAHI_BROWSER_FAILURE:
            self->fail(errorFromAvahi(avahi_client_errno(avahi_service_browser_get_client(avahiBrowser))));
            break;
        case AVAHI_BROWSER_ALL_FOR_NOW:
        case AVAHI_BROWSER_CACHE_EXHAUSTED:
            break;
        }
    }

    void post(const BonjourBrowserState& state) {
        qCDebug(lcBonjour) << serviceType_ << "state" << int(state.phase);
        QMetaObject::invokeMethod(&context_, [this, state] { report(state); }, Qt::QueuedConnection);
    }

    void postResults() {
        QList<BonjourService> results;
        for (const auto& [key, service] : found_) {
            if (!results.contains(service)) results.append(service);
        }
        qCDebug(lcBonjour) << serviceType_ << "results" << results.size();
        QMetaObject::invokeMethod(
            &context_,
            [this, results] {
                if (onResultsChanged) onResultsChanged(results);
            },
            Qt::QueuedConnection);
    }

    void report(const BonjourBrowserState& state) {
        if (onStateChanged) onStateChanged(state);
    }

    // Main thread.
    std::shared_ptr<AvahiSession> session_;
    bool started_ = false;
    bool cancelled_ = false;
    QObject context_;  // lives in the creating thread; reports are queued to it

    // Avahi side, guarded by the Avahi lock.
    const QByteArray serviceType_;
    AvahiServiceBrowser* avahiBrowser_ = nullptr;
    bool failed_ = false;
    bool waiting_ = false;  // "waiting" was reported and nothing since
    std::map<FoundKey, BonjourService> found_;
};

AvahiSession::AvahiSession() {
    poll_ = avahi_threaded_poll_new();
    if (!poll_) {
        failure_ = errorFromAvahi(AVAHI_ERR_NO_MEMORY);
        return;
    }
    const AvahiPoll* api = avahi_threaded_poll_get(poll_);
    reconnect_ = api->timeout_new(api, nullptr, &AvahiSession::onReconnect, this);
    connect();
    if (avahi_threaded_poll_start(poll_) < 0) failure_ = errorFromAvahi(AVAHI_ERR_FAILURE);
}

AvahiSession::~AvahiSession() {
    if (!poll_) return;
    avahi_threaded_poll_stop(poll_);
    if (client_) avahi_client_free(client_);
    const AvahiPoll* api = avahi_threaded_poll_get(poll_);
    if (reconnect_) api->timeout_free(reconnect_);
    avahi_threaded_poll_free(poll_);
}

// Without the daemon, NO_FAIL makes the client wait for it (CONNECTING)
// instead of failing. Without the system bus there is no client to wait with
// (the library reports that as "no daemon" too): wait all the same, and try
// again now and then until the bus is there.
void AvahiSession::connect() {
    int error = 0;
    const AvahiPoll* api = avahi_threaded_poll_get(poll_);
    client_ = avahi_client_new(api, AVAHI_CLIENT_NO_FAIL, &AvahiSession::onClientState, this, &error);
    if (client_) return;
    if (error == AVAHI_ERR_NO_DAEMON && reconnect_) {
        qCDebug(lcBonjour) << "No system bus; trying again in" << busRetryMilliseconds << "ms";
        clientState_ = AVAHI_CLIENT_CONNECTING;
        for (auto* browser : browsers_) browser->waitForDaemon();
        timeval when{};
        api->timeout_update(reconnect_, avahi_elapse_time(&when, busRetryMilliseconds, 0));
        return;
    }
    failure_ = errorFromAvahi(error);
    qCWarning(lcBonjour) << "Could not connect to the Avahi daemon:" << failure_->description;
    for (auto* browser : browsers_) browser->fail(*failure_);
}

void AvahiSession::onClientState(AvahiClient* client, AvahiClientState state, void* session) {
    static_cast<AvahiSession*>(session)->clientStateChanged(client, state);
}

void AvahiSession::onReconnect(AvahiTimeout*, void* session) { static_cast<AvahiSession*>(session)->reconnect(); }

// A client whose daemon went away stays failed, and it must not be freed from
// inside its own callback: replace it from a timeout instead. The new client
// waits for the daemon to come back. The same timeout retries a connection
// that could not be made for want of a system bus.
void AvahiSession::reconnect() {
    const AvahiPoll* api = avahi_threaded_poll_get(poll_);
    api->timeout_update(reconnect_, nullptr);
    for (auto* browser : browsers_) browser->waitForDaemon();
    if (client_) avahi_client_free(client_);
    client_ = nullptr;
    connect();
}

// Runs on the Avahi thread, or inside avahi_client_new before client_ is set.
void AvahiSession::clientStateChanged(AvahiClient* client, AvahiClientState state) {
    clientState_ = state;
    switch (state) {
    case AVAHI_CLIENT_S_REGISTERING:
    case AVAHI_CLIENT_S_RUNNING:
    case AVAHI_CLIENT_S_COLLISION:
        for (auto* browser : browsers_) browser->open(client);
        break;
    case AVAHI_CLIENT_CONNECTING:
        for (auto* browser : browsers_) browser->waitForDaemon();
        break;
    case AVAHI_CLIENT_FAILURE:
        if (avahi_client_errno(client) == AVAHI_ERR_DISCONNECTED && reconnect_) {
            clientState_ = AVAHI_CLIENT_CONNECTING;
            timeval now{};
            const AvahiPoll* api = avahi_threaded_poll_get(poll_);
            api->timeout_update(reconnect_, avahi_elapse_time(&now, 0, 0));
            break;
        }
        failure_ = errorFromAvahi(avahi_client_errno(client));
        qCWarning(lcBonjour) << "The Avahi connection failed:" << failure_->description;
        for (auto* browser : browsers_) browser->fail(*failure_);
        break;
    }
}

void AvahiSession::attach(AvahiBonjourBrowser* browser) {
    Lock lock(poll_);
    browsers_.push_back(browser);
    if (failure_) {
        browser->fail(*failure_);
    } else if (clientState_ == AVAHI_CLIENT_CONNECTING) {
        browser->waitForDaemon();
    } else {
        browser->open(client_);
    }
}

void AvahiSession::detach(AvahiBonjourBrowser* browser) {
    Lock lock(poll_);
    std::erase(browsers_, browser);
    browser->close();
}

AvahiBonjourBrowsing::AvahiBonjourBrowsing() = default;
AvahiBonjourBrowsing::~AvahiBonjourBrowsing() = default;

std::unique_ptr<BonjourBrowser> AvahiBonjourBrowsing::makeBrowser(const QString& serviceType) {
    auto session = session_.lock();
    if (!session) {
        session = std::make_shared<AvahiSession>();
        session_ = session;
    }
    return std::make_unique<AvahiBonjourBrowser>(std::move(session), serviceType);
}

}  // namespace valdrun
