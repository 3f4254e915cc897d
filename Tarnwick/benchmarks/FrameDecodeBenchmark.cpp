// How fast the bridge turns serial input into FromRadio messages: frames cut
// out of a byte stream and parsed, the work done for every chunk read from
// the port. A radio's serial line carries about 11,520 bytes per second.

#include "Tarnwick/MeshtasticFrameDecoder.h"
#include "Tarnwick/SerialRadio.h"
#include "Tarnwick/proto/meshtastic.pb.h"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

using tarnwick::MeshtasticFrameDecoder;

// A node record as the radio sends it while it lists the mesh.
meshtastic::FromRadio nodeInfo(std::uint32_t number) {
    meshtastic::FromRadio message;
    auto* node = message.mutable_node_info();
    node->set_num(number);
    node->set_snr(6.25f);
    node->set_last_heard(1'760'000'000 + number);
    node->set_hops_away(1);
    auto* user = node->mutable_user();
    char id[16];
    std::snprintf(id, sizeof id, "!%08x", number);
    user->set_id(id);
    user->set_long_name("Meshtastic field node " + std::to_string(number % 100));
    user->set_short_name("fn" + std::to_string(number % 100));
    user->set_hw_model(meshtastic::HELTEC_V3);
    user->set_public_key(std::string(32, '\x5A'));
    auto* position = node->mutable_position();
    position->set_latitude_i(525'200'000 + static_cast<std::int32_t>(number));
    position->set_longitude_i(134'050'000);
    position->set_altitude(42);
    position->set_time(1'760'000'000);
    auto* metrics = node->mutable_device_metrics();
    metrics->set_battery_level(87);
    metrics->set_voltage(4.05f);
    metrics->set_channel_utilization(3.5f);
    metrics->set_air_util_tx(0.8f);
    metrics->set_uptime_seconds(86'400);
    return message;
}

struct Stream {
    std::vector<std::uint8_t> bytes;
    std::size_t frames = 0;
};

// Frames with a line of the radio's log text now and then, as on the wire.
Stream nodeInfoStream(std::size_t count) {
    Stream stream;
    const std::string log = "INFO  | 12:00:00 42 [Router] Received nodeinfo from 0x1234abcd\r\n";
    for (std::size_t i = 0; i < count; ++i) {
        const std::string payload = nodeInfo(0x10000000u + static_cast<std::uint32_t>(i)).SerializeAsString();
        const auto frame = MeshtasticFrameDecoder::encode(
            std::span(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()));
        stream.bytes.insert(stream.bytes.end(), frame.begin(), frame.end());
        if (i % 8 == 0) stream.bytes.insert(stream.bytes.end(), log.begin(), log.end());
    }
    stream.frames = count;
    return stream;
}

// Argument: bytes per read, as the port hands them over.
void BM_DecodeAndParseNodeInfoFrames(benchmark::State& state) {
    const Stream stream = nodeInfoStream(1000);
    const auto chunkSize = static_cast<std::size_t>(state.range(0));
    std::size_t parsed = 0;
    for (auto _ : state) {
        MeshtasticFrameDecoder decoder;
        const std::span<const std::uint8_t> all(stream.bytes);
        for (std::size_t at = 0; at < all.size(); at += chunkSize) {
            for (const auto& payload : decoder.append(all.subspan(at, std::min(chunkSize, all.size() - at)))) {
                meshtastic::FromRadio message;
                if (message.ParseFromArray(payload.data(), static_cast<int>(payload.size()))) ++parsed;
                benchmark::DoNotOptimize(message);
            }
        }
    }
    if (parsed != stream.frames * static_cast<std::size_t>(state.iterations())) {
        state.SkipWithError("not every frame was decoded");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(stream.frames) * state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(stream.bytes.size()) * state.iterations());
    state.counters["frame_bytes"] = static_cast<double>(stream.bytes.size()) / static_cast<double>(stream.frames);
}
BENCHMARK(BM_DecodeAndParseNodeInfoFrames)->Arg(32)->Arg(256)->Arg(4096);

void writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0) return;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
}

// The whole way through the link: bytes written into a pseudo-terminal by
// another thread, read, framed, parsed and handed to the frame handler.
void BM_LinkHandsOnNodeInfoFramesFromAPseudoTerminal(benchmark::State& state) {
    const Stream stream = nodeInfoStream(1000);
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    // The answer to the handshake waits in the terminal before the link opens it.
    const std::string answer = nodeInfo(1).SerializeAsString();
    writeAll(master, MeshtasticFrameDecoder::encode(
                         std::span(reinterpret_cast<const std::uint8_t*>(answer.data()), answer.size())));

    asio::io_context io;
    tarnwick::SerialRadio link(io.get_executor());
    std::size_t handedOn = 0;
    bool connected = false;
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
            co_await link.connect(name, [&](meshtastic::FromRadio) -> asio::awaitable<void> {
                ++handedOn;
                co_return;
            });
            connected = true;
        },
        asio::detached);
    while (!connected && io.run_one() > 0) {
    }
    if (!connected) {
        state.SkipWithError("the link did not connect");
        return;
    }
    // The handshake the link wrote is of no interest here.
    std::vector<std::uint8_t> drain(4096);
    (void)::read(master, drain.data(), drain.size());

    for (auto _ : state) {
        const std::size_t target = handedOn + stream.frames;
        std::thread radio([&] { writeAll(master, stream.bytes); });
        while (handedOn < target && io.run_one() > 0) {
        }
        radio.join();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(stream.frames) * state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(stream.bytes.size()) * state.iterations());
    link.disconnect();
    io.poll();
    ::close(master);
    ::close(slave);
}
BENCHMARK(BM_LinkHandsOnNodeInfoFramesFromAPseudoTerminal)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
