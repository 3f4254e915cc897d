#pragma once

// A Meshtastic radio on a real pseudo-terminal that answers by itself, on a
// background thread, for tests that drive the bridge from further away (the
// application's radio client, its model, its windows).
//
// Asked for its configuration, it reports its local node, its node database,
// its channels and its LoRa section, then that the configuration is complete.
// It answers the administration request for the LoRa section with its own,
// takes LoRa sections written to it as its new settings, and records every
// message it receives. On demand it sends a text message, a node report or a
// position report, or goes away (unplug). Faults of the link (bytes that are
// no frame) are recorded, not thrown, as they happen on its own thread.

#include "Tarnwick/tests/FakeRadio.h"
#include "Tarnwick/proto/meshtastic.pb.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class ScriptedRadio {
public:
    struct Configuration {
        std::uint32_t localNode = 0x1234ABCD;
        std::vector<meshtastic::NodeInfo> nodes;
        std::vector<std::pair<std::int32_t, std::string>> channels{{0, "LongFast"}};
        meshtastic::Config::LoRaConfig lora = defaultLoRa();
        std::string passkey = "radio key";
        // False: a device that never answers the configuration request.
        bool answersConfiguration = true;
        // False: the answer leaves out the local node, so the bridge does not
        // know it (and refuses settings requests).
        bool reportsLocalNode = true;
    };

    // EU 868, preset LongFast, hop limit 3, transmitting.
    static meshtastic::Config::LoRaConfig defaultLoRa();

    ScriptedRadio();
    explicit ScriptedRadio(Configuration configuration);
    ~ScriptedRadio();
    ScriptedRadio(const ScriptedRadio&) = delete;
    ScriptedRadio& operator=(const ScriptedRadio&) = delete;

    // The device path the bridge opens.
    const std::string& path() const { return radio_.path(); }

    // Each returns once the message has been written to the terminal.
    void send(const meshtastic::FromRadio& message);
    void sendText(std::uint32_t from, const std::string& text, std::uint32_t to = 0xFFFFFFFF,
                  std::uint32_t channel = 0, std::uint32_t packetID = 0x5150);
    void sendNode(const meshtastic::NodeInfo& node);
    void sendPosition(std::uint32_t from, std::int32_t latitudeI, std::int32_t longitudeI, std::uint32_t time);
    // The radio goes away: its side of the terminal closes.
    void unplug();

    // Copies, safe from any thread.
    std::vector<meshtastic::ToRadio> received() const;
    std::vector<meshtastic::Config::LoRaConfig> settingsWrites() const;
    meshtastic::Config::LoRaConfig lora() const;
    std::optional<std::string> fault() const;

    // Waits until the messages received so far satisfy `condition`; false at
    // the deadline.
    bool waitUntilReceived(const std::function<bool(const std::vector<meshtastic::ToRadio>&)>& condition,
                           std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    void run();
    void perform(std::function<void()> work);
    void answer(const meshtastic::ToRadio& message);

    FakeRadio radio_;  // touched only by the radio's own thread once it runs
    const Configuration configuration_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::deque<std::function<void()>> work_;
    std::vector<meshtastic::ToRadio> received_;
    std::vector<meshtastic::Config::LoRaConfig> settingsWrites_;
    meshtastic::Config::LoRaConfig lora_;
    std::optional<std::string> fault_;
    std::uint64_t performed_ = 0;
    std::uint64_t queued_ = 0;
    bool stopping_ = false;
    bool unplugged_ = false;

    std::thread thread_;
};
