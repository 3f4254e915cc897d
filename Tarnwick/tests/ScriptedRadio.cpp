/*
 * Plays a radio on a background thread that alternates between running work the test queued and
 * listening to the terminal in short slices. Test-side calls such as send and unplug go through
 * perform, which queues a closure and blocks until the thread has run it. Everything the thread
 * learns lives behind mutex_, and changed_ is signalled on each update so that waiters recheck
 * their conditions.
 */
#include "Tarnwick/tests/ScriptedRadio.h"

#include "Tarnwick/tests/RadioMessages.h"

#include <exception>

namespace {

using namespace std::chrono_literals;

// How long the radio's thread listens to the terminal before it looks for
// work from the test again.
constexpr auto listenSlice = 5ms;

}  // namespace

meshtastic::Config::LoRaConfig ScriptedRadio::defaultLoRa() {
    meshtastic::Config::LoRaConfig lora;
    lora.set_use_preset(true);
    lora.set_region(meshtastic::Config::LoRaConfig::EU_868);
    lora.set_modem_preset(meshtastic::Config::LoRaConfig::LONG_FAST);
    lora.set_hop_limit(3);
    lora.set_tx_enabled(true);
    return lora;
}

ScriptedRadio::ScriptedRadio() : ScriptedRadio(Configuration{}) {}

// thread_ is declared last, so the thread starts only after every other member has been built,
// lora_ included, which is copied from the configuration.
ScriptedRadio::ScriptedRadio(Configuration configuration)
    : configuration_(std::move(configuration)), lora_(configuration_.lora), thread_([this] { run(); }) {}

// stopping_ is checked at the top of each pass in run, so a thread that is listening returns at
// most one slice later.
ScriptedRadio::~ScriptedRadio() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ScriptedRadio::send(const meshtastic::FromRadio& message) {
    perform([this, message] { radio_.writeFrame(message); });
}

void ScriptedRadio::sendText(std::uint32_t from, const std::string& text, std::uint32_t to, std::uint32_t channel,
                             std::uint32_t packetID) {
    send(radiomessages::textMessage(from, text, to, channel, packetID));
}

void ScriptedRadio::sendNode(const meshtastic::NodeInfo& node) { send(radiomessages::nodeReport(node)); }

void ScriptedRadio::sendPosition(std::uint32_t from, std::int32_t latitudeI, std::int32_t longitudeI,
                                 std::uint32_t time) {
    send(radiomessages::positionReport(from, latitudeI, longitudeI, time));
}

void ScriptedRadio::unplug() {
    perform([this] {
        radio_.unplug();
        std::lock_guard lock(mutex_);
        unplugged_ = true;
    });
}

std::vector<meshtastic::ToRadio> ScriptedRadio::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<meshtastic::Config::LoRaConfig> ScriptedRadio::settingsWrites() const {
    std::lock_guard lock(mutex_);
    return settingsWrites_;
}

meshtastic::Config::LoRaConfig ScriptedRadio::lora() const {
    std::lock_guard lock(mutex_);
    return lora_;
}

std::optional<std::string> ScriptedRadio::fault() const {
    std::lock_guard lock(mutex_);
    return fault_;
}

bool ScriptedRadio::waitUntilReceived(const std::function<bool(const std::vector<meshtastic::ToRadio>&)>& condition,
                                      std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The condition runs while mutex_ is held, so it must not call received() or the other
    // accessors, which lock the same non-recursive mutex.
    return changed_.wait_for(lock, timeout, [&] { return condition(received_); });
}

// Runs `work` on the radio's thread and waits for it; a failure is rethrown here.
void ScriptedRadio::perform(std::function<void()> work) {
    std::exception_ptr failure;
    std::unique_lock lock(mutex_);
    // Tickets count up from 1, and run finishes items in queue order, adding one to performed_ for
    // each. So performed_ reaching this ticket means this item has run.
    const std::uint64_t ticket = ++queued_;
    // failure lives on this stack frame. The wrapper sets it before performed_ passes the ticket,
    // and this call does not return until then.
    work_.push_back([work = std::move(work), &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    });
    changed_.wait(lock, [&] { return performed_ >= ticket; });
    if (failure) std::rethrow_exception(failure);
}

void ScriptedRadio::run() {
    for (;;) {
        std::deque<std::function<void()>> work;
        bool listening = false;
        {
            std::unique_lock lock(mutex_);
            if (unplugged_ || fault_) {
                // Nothing more to hear: sleep until there is work or the end.
                changed_.wait(lock, [this] { return stopping_ || !work_.empty(); });
            }
            if (stopping_) return;
            // The queue is taken out and run outside the lock, because items such as unplug's lock
            // mutex_ themselves and std::mutex is not recursive.
            work.swap(work_);
            listening = !unplugged_ && !fault_;
        }
        for (auto& item : work) {
            item();
            {
                std::lock_guard lock(mutex_);
                ++performed_;
            }
            changed_.notify_all();
        }
        if (!listening) continue;

        try {
            // A quiet slice sends the loop back to pick up queued work, so queued work waits
            // roughly one slice while the terminal is silent.
            if (radio_.staysQuiet(listenSlice)) continue;
            const auto message = radio_.readToRadio();
            {
                std::lock_guard lock(mutex_);
                received_.push_back(message);
            }
            changed_.notify_all();
            answer(message);
        } catch (const std::exception& error) {
            {
                std::lock_guard lock(mutex_);
                // A read or answer that fails is recorded rather than thrown, and with fault_ set,
                // later passes stop listening.
                fault_ = error.what();
            }
            changed_.notify_all();
        }
    }
}

void ScriptedRadio::answer(const meshtastic::ToRadio& message) {
    using namespace radiomessages;
    if (message.payload_variant_case() == meshtastic::ToRadio::kWantConfigId) {
        if (!configuration_.answersConfiguration) return;
        // The configuration answer goes out in a fixed order: the local node when it is reported,
        // the node records, the channels, the current LoRa section, and then completion echoing
        // the request's own id.
        if (configuration_.reportsLocalNode) radio_.writeFrame(myInfo(configuration_.localNode));
        for (const auto& node : configuration_.nodes) radio_.writeFrame(nodeReport(node));
        for (const auto& [index, name] : configuration_.channels) radio_.writeFrame(channelReport(index, name));
        // lora() takes mutex_ itself, so answer must not hold the lock here. It returns any
        // section written earlier by set-config.
        radio_.writeFrame(loraReport(lora()));
        radio_.writeFrame(configComplete(message.want_config_id()));
        return;
    }
    if (!message.has_packet() || !message.packet().has_decoded()) return;
    const auto& data = message.packet().decoded();
    // Only a LoRa get-config request and a set-config carrying a LoRa section get a response;
    // other admin messages and payloads that do not parse are ignored.
    if (data.portnum() != meshtastic::ADMIN_APP) return;
    meshtastic::AdminMessage admin;
    if (!admin.ParseFromString(data.payload())) return;
    if (admin.has_get_config_request() && admin.get_config_request() == meshtastic::AdminMessage::LORA_CONFIG) {
        radio_.writeFrame(adminAnswer(configuration_.localNode, configuration_.passkey, lora()));
    } else if (admin.has_set_config() && admin.set_config().has_lora()) {
        // Both fields change under one lock, so a reader never sees a recorded write that the
        // current section does not yet show.
        std::lock_guard lock(mutex_);
        settingsWrites_.push_back(admin.set_config().lora());
        lora_ = admin.set_config().lora();
    }
}
