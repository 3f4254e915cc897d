#pragma once

// A stand-in for a Meshtastic radio on a real pseudo-terminal. The link under
// test opens path() like any serial device; the test plays the radio on the
// master side: it reads the frames the link writes and writes log text and
// FromRadio frames back. Frames are built and parsed here by hand, so the
// link's own codec is not used to check itself.

#include "Tarnwick/proto/meshtastic.pb.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class FakeRadio {
public:
    using Bytes = std::vector<std::uint8_t>;

    FakeRadio();
    ~FakeRadio();
    FakeRadio(const FakeRadio&) = delete;
    FakeRadio& operator=(const FakeRadio&) = delete;

    // The device path the link opens.
    const std::string& path() const { return path_; }
    // The radio's own handle on the terminal, to look at the settings the
    // link applied.
    int terminal() const { return slave_; }

    // The payload of the next frame the link wrote. Throws std::runtime_error
    // when the link writes anything that is not a frame, or nothing within
    // `timeout` (so any test framework reports it).
    Bytes readFrame(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    meshtastic::ToRadio readToRadio(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // True when the link writes nothing within `quiet`.
    bool staysQuiet(std::chrono::milliseconds quiet);

    void write(std::span<const std::uint8_t> bytes);
    void write(std::string_view text);
    void writeFrame(const meshtastic::FromRadio& message);

    static Bytes frame(std::span<const std::uint8_t> payload);
    static Bytes frame(const meshtastic::FromRadio& message);

    // The radio goes away: the master side closes and the terminal hangs up.
    void unplug();

private:
    bool fill(std::size_t wanted, std::chrono::steady_clock::time_point deadline);

    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    Bytes pending_;
};
