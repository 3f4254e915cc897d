#include "Tarnwick/tests/FakeRadio.h"
#include "Tarnwick/SerialRadio.h"
#include "posix/UniqueFd.h"

#include <asio/co_spawn.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/use_future.hpp>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using tarnwick::PayloadTooLong;
using tarnwick::SerialRadio;
using tarnwick::SerialRadioError;

// The process's open descriptors, without the one that lists them.
std::set<int> openDescriptors() {
    std::set<int> open;
    DIR* listing = ::opendir("/proc/self/fd");
    if (!listing) throw std::system_error(errno, std::generic_category(), "/proc/self/fd");
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] != '.') open.insert(std::atoi(entry->d_name));
    }
    open.erase(::dirfd(listing));
    ::closedir(listing);
    return open;
}

// Descriptors open now that were not open at `before`. Only new ones count:
// the test runner may hand the process descriptors of its own that close
// meanwhile.
std::set<int> openedSince(const std::set<int>& before) {
    std::set<int> opened;
    std::ranges::set_difference(openDescriptors(), before, std::inserter(opened, opened.end()));
    return opened;
}

meshtastic::FromRadio myInfo(std::uint32_t node) {
    meshtastic::FromRadio message;
    message.mutable_my_info()->set_my_node_num(node);
    return message;
}

meshtastic::FromRadio configComplete(std::uint32_t id) {
    meshtastic::FromRadio message;
    message.set_config_complete_id(id);
    return message;
}

meshtastic::ToRadio textPacket(const std::string& text) {
    meshtastic::ToRadio message;
    auto* packet = message.mutable_packet();
    packet->set_to(0xFFFFFFFF);
    packet->set_id(7);
    packet->mutable_decoded()->set_portnum(meshtastic::TEXT_MESSAGE_APP);
    packet->mutable_decoded()->set_payload(text);
    return message;
}

// The bridge's arrangement: the link lives on an io_context run by one
// background thread; the test thread plays the radio and the request loop.
class SerialRadioTest : public testing::Test {
protected:
    explicit SerialRadioTest(std::chrono::nanoseconds handshakeTimeout = SerialRadio::defaultHandshakeTimeout,
                             std::chrono::nanoseconds drainTimeout = SerialRadio::defaultDrainTimeout)
        : link_(std::make_unique<SerialRadio>(io_.get_executor(), handshakeTimeout, drainTimeout)) {}

    ~SerialRadioTest() override {
        onLinkThread([this] { link_.reset(); });
        work_.reset();
        runner_.join();
    }

    // Runs `f` on the link's thread and waits for it.
    template <typename F>
    void onLinkThread(F f) {
        std::promise<void> done;
        asio::post(io_, [&] {
            f();
            done.set_value();
        });
        done.get_future().get();
    }

    // Holds the link's thread in a handler of its own while `f` runs on the
    // test's thread: what `f` does to the port, the link sees only after.
    template <typename F>
    void whileLinkThreadHeld(F f) {
        std::promise<void> held;
        std::promise<void> release;
        asio::post(io_, [&held, released = release.get_future().share()] {
            held.set_value();
            released.wait();
        });
        held.get_future().wait();
        struct Release {
            std::promise<void>& release;
            ~Release() { release.set_value(); }
        } releaseOnReturn{release};
        f();
    }

    template <typename T>
    std::future<T> start(asio::awaitable<T> operation) {
        return asio::co_spawn(io_, std::move(operation), asio::use_future);
    }

    template <typename T>
    static T finish(std::future<T>& pending, std::chrono::seconds limit = 10s) {
        if (pending.wait_for(limit) != std::future_status::ready) {
            throw std::runtime_error("the link did not finish the operation");
        }
        return pending.get();
    }

    std::future<std::string> connect(std::optional<std::string> port) {
        return start(link().connect(std::move(port), recorder(), lossCounter()));
    }

    // Connects to `radio` and answers the handshake with `answer`.
    void connectTo(FakeRadio& radio, const meshtastic::FromRadio& answer = configComplete(1)) {
        auto pending = connect(radio.path());
        radio.readToRadio();
        radio.writeFrame(answer);
        ASSERT_EQ(finish(pending), radio.path());
    }

    SerialRadioError::Kind failureOf(std::future<std::string>& pending) {
        try {
            finish(pending);
        } catch (const SerialRadioError& e) {
            lastError_ = e.what();
            return e.kind();
        }
        throw std::runtime_error("connect did not fail");
    }

    void send(meshtastic::ToRadio message) {
        auto pending = start(link().send(std::move(message)));
        finish(pending);
    }

    SerialRadio::FrameHandler recorder() {
        return [this](meshtastic::FromRadio message) -> asio::awaitable<void> {
            std::lock_guard lock(mutex_);
            received_.push_back(std::move(message));
            arrived_.notify_all();
            co_return;
        };
    }

    std::vector<meshtastic::FromRadio> waitForFrames(std::size_t count, std::chrono::milliseconds limit = 5s) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, limit, [&] { return received_.size() >= count; });
        return received_;
    }

    SerialRadio::LostHandler lossCounter() {
        return [this] {
            std::lock_guard lock(mutex_);
            ++losses_;
            arrived_.notify_all();
        };
    }

    // How often the link reported a lost connection, once it has reported
    // `count` or `limit` has passed.
    std::size_t waitForLosses(std::size_t count, std::chrono::milliseconds limit = 5s) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, limit, [&] { return losses_ >= count; });
        return losses_;
    }

    SerialRadio& link() { return *link_; }

    asio::io_context io_;
    // Asio opens its reactor's own descriptors on first use; open them now so
    // that counting descriptors shows only the link's.
    asio::posix::stream_descriptor reactorStarted_{io_};
    asio::executor_work_guard<asio::io_context::executor_type> work_ = asio::make_work_guard(io_);
    std::thread runner_{[this] { io_.run(); }};
    std::unique_ptr<SerialRadio> link_;
    std::string lastError_;

    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<meshtastic::FromRadio> received_;
    std::size_t losses_ = 0;
};

class ShortHandshakeTest : public SerialRadioTest {
protected:
    static constexpr auto timeout = 300ms;
    ShortHandshakeTest() : SerialRadioTest(timeout) {}
};

// Writes towards the radio, which reads nothing, until the terminal takes no
// more: not even a single byte (it can still find room where a block does
// not), and not after a pause in which the line discipline could move some on.
void fillTheRadiosInput(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY);
    ASSERT_GE(fd, 0);
    const std::vector<char> block(4096, 'x');
    for (int refused = 0; refused < 3;) {
        if (::write(fd, block.data(), block.size()) > 0 || ::write(fd, block.data(), 1) > 0) {
            refused = 0;
        } else {
            ++refused;
            std::this_thread::sleep_for(20ms);
        }
    }
    ::close(fd);
}

class ShortDrainTest : public SerialRadioTest {
protected:
    ShortDrainTest() : SerialRadioTest(SerialRadio::defaultHandshakeTimeout, 200ms) {}
};

TEST_F(SerialRadioTest, ConnectConfiguresTheTerminalAndAnswersAfterTheRadiosLogText) {
    FakeRadio radio;
    auto pending = connect(radio.path());

    const auto hello = radio.readToRadio();
    ASSERT_EQ(hello.payload_variant_case(), meshtastic::ToRadio::kWantConfigId);
    EXPECT_NE(hello.want_config_id(), 0u);

    termios settings{};
    ASSERT_EQ(::tcgetattr(radio.terminal(), &settings), 0);
    EXPECT_EQ(settings.c_cflag & ~CBAUD, static_cast<tcflag_t>(CS8 | CREAD | CLOCAL));
    EXPECT_EQ(cfgetispeed(&settings), static_cast<speed_t>(B115200));
    EXPECT_EQ(cfgetospeed(&settings), static_cast<speed_t>(B115200));
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(settings.c_oflag & OPOST, 0u);
    EXPECT_EQ(settings.c_cc[VMIN], 0);
    EXPECT_EQ(settings.c_cc[VTIME], 1);

    radio.write("INFO  | ??:??:?? 2 Booting\r\n");
    radio.writeFrame(myInfo(0x1234ABCD));
    EXPECT_EQ(finish(pending), radio.path());
    const auto frames = waitForFrames(1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].my_info().my_node_num(), 0x1234ABCDu);

    // A new connect draws a new configuration id.
    auto again = connect(radio.path());
    const auto secondHello = radio.readToRadio();
    EXPECT_NE(secondHello.want_config_id(), 0u);
    EXPECT_NE(secondHello.want_config_id(), hello.want_config_id());
    radio.writeFrame(configComplete(secondHello.want_config_id()));
    EXPECT_EQ(finish(again), radio.path());
}

TEST_F(SerialRadioTest, EmptyFrameAnswersTheHandshake) {
    FakeRadio radio;
    auto pending = connect(radio.path());
    radio.readToRadio();
    radio.write(FakeRadio::Bytes{0x94, 0xC3, 0x00, 0x00});
    EXPECT_EQ(finish(pending), radio.path());
    const auto frames = waitForFrames(1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].payload_variant_case(), meshtastic::FromRadio::PAYLOAD_VARIANT_NOT_SET);
}

TEST_F(SerialRadioTest, FramesOfOneReadAreHandedOverInOrderEachAfterThePreviousFinished) {
    FakeRadio radio;
    std::vector<std::string> trace;  // touched only on the link's thread
    const FakeRadio::Bytes third = FakeRadio::frame(configComplete(3));
    auto handler = [&](meshtastic::FromRadio message) -> asio::awaitable<void> {
        const auto id = std::to_string(message.config_complete_id());
        trace.push_back("begin " + id);
        for (int i = 0; i < 5; ++i) {  // let everything else on the executor run
            if (message.config_complete_id() == 2 && i == 4) {
                // The first byte of the next frame arrives as this one is
                // handed on: its readiness is seen at this last turn and
                // reported only after the reader has taken the byte and waits
                // again, with nothing to read.
                radio.write(std::span(third).first(1));
                std::this_thread::sleep_for(20ms);
            }
            co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
        }
        trace.push_back("end " + id);
    };
    auto pending = start(link().connect(radio.path(), handler));
    radio.readToRadio();

    auto both = FakeRadio::frame(configComplete(1));
    const auto second = FakeRadio::frame(configComplete(2));
    both.insert(both.end(), second.begin(), second.end());
    radio.write(both);
    finish(pending);
    const auto traced = [&](std::size_t count) {
        for (int tries = 0; tries < 500; ++tries) {
            std::size_t size = 0;
            onLinkThread([&] { size = trace.size(); });
            if (size >= count) return;
            std::this_thread::sleep_for(10ms);
        }
    };
    traced(4);

    // The rest of that frame dribbles in one byte at a time and arrives whole,
    // after the others: the stale wake did not end the connection.
    for (std::uint8_t byte : std::span(third).subspan(1)) {
        radio.write(std::span(&byte, 1));
        std::this_thread::sleep_for(1ms);
    }
    traced(6);
    onLinkThread([&] {
        EXPECT_EQ(trace, (std::vector<std::string>{"begin 1", "end 1", "begin 2", "end 2", "begin 3", "end 3"}));
    });
}

TEST_F(ShortHandshakeTest, DeviceThatNeverAnswersFailsWithNoResponseAndIsClosed) {
    struct Case {
        const char* name;
        FakeRadio::Bytes output;
    };
    const FakeRadio::Bytes undecodable = FakeRadio::frame(FakeRadio::Bytes{0xFF, 0xFF});
    meshtastic::FromRadio badName;
    badName.mutable_node_info()->mutable_user()->set_long_name("Caf\xC3");  // cut inside a character
    for (const Case& c : {Case{"log text only", {'h', 'e', 'l', 'l', 'o', '\r', '\n'}},
                          Case{"frame that is no FromRadio", undecodable},
                          Case{"node name that is not UTF-8", FakeRadio::frame(badName)}}) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        FakeRadio radio;
        const std::set<int> descriptorsBefore = openDescriptors();
        const auto started = std::chrono::steady_clock::now();
        auto pending = connect(radio.path());
        radio.readToRadio();
        radio.write(c.output);

        EXPECT_EQ(failureOf(pending), SerialRadioError::Kind::noResponse);
        EXPECT_EQ(lastError_, "The selected device did not answer as a Meshtastic radio.");
        EXPECT_GE(std::chrono::steady_clock::now() - started, timeout);
        EXPECT_EQ(openedSince(descriptorsBefore), std::set<int>{});
        EXPECT_THROW(send(textPacket("late")), SerialRadioError);
        EXPECT_TRUE(waitForFrames(1, 0ms).empty());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // dropped without a trace
    }
}

TEST_F(SerialRadioTest, PortThatCannotBeUsedFailsWithItsTextAndLeavesNothingOpen) {
    const auto folder = std::filesystem::temp_directory_path() / ("serial-link-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto regularFile = folder / "not-a-terminal";
    std::ofstream(regularFile) << "plain file\n";

    struct Case {
        std::optional<std::string> port;
        SerialRadioError::Kind kind;
        std::string text;
    };
    const std::string noRadio = "No supported Meshtastic USB radio was found.";
    for (const Case& c : {
             Case{std::nullopt, SerialRadioError::Kind::noRadio, noRadio},
             Case{"", SerialRadioError::Kind::noRadio, noRadio},
             Case{(folder / "ttyACM9").string(), SerialRadioError::Kind::noRadio, noRadio},
             Case{regularFile.string() + std::string("\0junk", 5), SerialRadioError::Kind::noRadio, noRadio},
             Case{folder.string(), SerialRadioError::Kind::openFailed, "Could not open the radio: Is a directory"},
             Case{regularFile.string(), SerialRadioError::Kind::setupFailed,
                  "Could not configure the serial connection: Inappropriate ioctl for device"},
         }) {
        SCOPED_TRACE(c.port.value_or("(no port)"));
        const std::set<int> descriptorsBefore = openDescriptors();
        auto pending = connect(c.port);
        EXPECT_EQ(failureOf(pending), c.kind);
        EXPECT_EQ(lastError_, c.text);
        EXPECT_EQ(openedSince(descriptorsBefore), std::set<int>{});
    }
    std::filesystem::remove_all(folder);
}

TEST_F(SerialRadioTest, FailedConnectClosesTheEarlierConnection) {
    FakeRadio radio;
    connectTo(radio);
    auto pending = connect(std::nullopt);
    EXPECT_EQ(failureOf(pending), SerialRadioError::Kind::noRadio);
    try {
        send(textPacket("hi"));
        FAIL() << "send after a failed connect succeeded";
    } catch (const SerialRadioError& e) {
        EXPECT_STREQ(e.what(), "The Meshtastic radio is not connected.");
    }
    EXPECT_TRUE(radio.staysQuiet(100ms));
}

// The link notices on its own, reports it once and refuses later sends.
TEST_F(SerialRadioTest, UnpluggedRadioIsReportedOnceAndLaterSendsFail) {
    FakeRadio radio;
    connectTo(radio);
    radio.unplug();

    EXPECT_EQ(waitForLosses(1), 1u);
    try {
        send(textPacket("anyone?"));
        ADD_FAILURE() << "send after the radio went away succeeded";
    } catch (const SerialRadioError& e) {
        EXPECT_EQ(e.kind(), SerialRadioError::Kind::notConnected);
        EXPECT_STREQ(e.what(), "The Meshtastic radio is not connected.");
    }
    onLinkThread([&] { link().disconnect(); });
    EXPECT_EQ(waitForLosses(2, 100ms), 1u);
}

TEST_F(SerialRadioTest, UnpluggingDuringTheHandshakeFailsConnectAtOnce) {
    FakeRadio radio;
    const auto started = std::chrono::steady_clock::now();
    auto pending = connect(radio.path());
    radio.readToRadio();
    radio.unplug();
    EXPECT_EQ(failureOf(pending), SerialRadioError::Kind::notConnected);
    EXPECT_LT(std::chrono::steady_clock::now() - started, SerialRadio::defaultHandshakeTimeout);
    EXPECT_EQ(waitForLosses(1, 100ms), 0u);  // the failed connect says it all
}

// Descriptors of this process that are pseudo-terminal masters.
std::set<int> terminalMasters() {
    std::set<int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const auto target = std::filesystem::read_symlink(entry.path(), ec).string();
        if (target == "/dev/ptmx" || target == "/dev/pts/ptmx") found.insert(std::stoi(entry.path().filename()));
    }
    return found;
}

// For a link given "/dev/ptmx" as its port: opens the other side of the
// pseudo-terminal master it opened (the one not among `before`), raw, for the
// test to play the radio on. Closing that side leaves the link's port hung up
// with nothing to read; a radio's own terminal that hangs up fails the link's
// byte count instead, so only this way does a hang-up reach the link as a
// wake that finds nothing to read.
posix::UniqueFd otherSideOfTheLinksMaster(const std::set<int>& before) {
    int linkSide = -1;
    for (int tries = 0; tries < 200 && linkSide < 0; ++tries) {
        for (int fd : terminalMasters()) {
            if (!before.contains(fd)) linkSide = fd;
        }
        std::this_thread::sleep_for(5ms);
    }
    if (linkSide < 0) throw std::runtime_error("the link opened no pseudo-terminal master");
    int unlock = 0;
    if (::ioctl(linkSide, TIOCSPTLCK, &unlock) != 0) throw std::system_error(errno, std::generic_category(), "unlock");
    posix::UniqueFd otherSide(::ioctl(linkSide, TIOCGPTPEER, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!otherSide.valid()) throw std::system_error(errno, std::generic_category(), "TIOCGPTPEER");
    // Raw from here on: no echo of the link's handshake back at the link,
    // and frames go out unchanged.
    termios settings{};
    ::tcgetattr(otherSide.get(), &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(otherSide.get(), TCSANOW, &settings);
    return otherSide;
}

// A terminal whose other side has gone reports readiness for ever with nothing
// to read. Once the link waits for the handshake, the other side opens and
// closes again. The link must give up at once instead of spinning until the
// time-out.
TEST_F(SerialRadioTest, PortReadableWithNothingToReadClosesTheLink) {
    const auto before = terminalMasters();
    const auto started = std::chrono::steady_clock::now();
    auto pending = connect("/dev/ptmx");
    otherSideOfTheLinksMaster(before);

    EXPECT_EQ(failureOf(pending), SerialRadioError::Kind::notConnected);
    EXPECT_LT(std::chrono::steady_clock::now() - started, SerialRadio::defaultHandshakeTimeout / 2);
}

// A connection that connect has returned ends when its port hangs up with
// nothing left to read, and reports that once.
TEST_F(SerialRadioTest, PortThatHangsUpWithNothingToReadEndsTheConnectionOnce) {
    auto emptyWakes = std::make_shared<int>(0);  // touched only on the link's thread
    onLinkThread([&] { link().setEmptyWakeHook([emptyWakes] { ++*emptyWakes; }); });
    const auto before = terminalMasters();
    auto pending = connect("/dev/ptmx");
    posix::UniqueFd radioSide = otherSideOfTheLinksMaster(before);
    const FakeRadio::Bytes answer = FakeRadio::frame(configComplete(1));
    ASSERT_EQ(::write(radioSide.get(), answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
    ASSERT_EQ(finish(pending), "/dev/ptmx");
    int emptyWakesBefore = 0;
    onLinkThread([&] { emptyWakesBefore = *emptyWakes; });

    radioSide.reset();
    EXPECT_EQ(waitForLosses(1), 1u);
    onLinkThread([&] { EXPECT_GT(*emptyWakes, emptyWakesBefore) << "the hang-up did not come as an empty wake"; });
    try {
        send(textPacket("anyone?"));
        ADD_FAILURE() << "send after the port hung up succeeded";
    } catch (const SerialRadioError& e) {
        EXPECT_EQ(e.kind(), SerialRadioError::Kind::notConnected);
    }
    onLinkThread([&] { link().disconnect(); });
    EXPECT_EQ(waitForLosses(2, 100ms), 1u);
}

// A wake can find nothing to read and bytes still arrive before the link asks
// the port what the wake meant; the port then reports them as readable. They
// are data to read, not a hang-up. The hook puts a frame on the line in that
// gap, between the link's byte count and its look at the port.
TEST_F(SerialRadioTest, BytesArrivingAfterAWakeFoundNothingToReadAreReadAndTheLinkStays) {
    FakeRadio radio;
    const FakeRadio::Bytes late = FakeRadio::frame(configComplete(2));
    bool armed = false;  // these two only on the link's thread or while it is held
    int lateWrites = 0;
    onLinkThread([&] {
        link().setEmptyWakeHook([&] {
            if (armed && lateWrites++ == 0) radio.write(late);
        });
    });
    connectTo(radio);

    // An empty wake: while the link's thread is held, a byte arrives. The
    // reactor's next look sees it and queues the wake behind the handlers
    // already waiting, so the first of those, another reader of the
    // terminal, takes the byte before the reader is woken. The last one
    // runs after that wake and tells whether it came.
    bool emptyWake = false;
    for (int attempt = 0; attempt < 10 && !emptyWake; ++attempt) {
        std::promise<bool> woken;
        whileLinkThreadHeld([&] {
            armed = true;
            radio.write("x");
            pollfd linkSide{radio.terminal(), POLLIN, 0};
            EXPECT_EQ(::poll(&linkSide, 1, 5000), 1);
            // Give the terminal a moment to finish waking its waiters; if it
            // was slower than that, the reactor sees nothing and this is
            // tried again.
            std::this_thread::sleep_for(5ms);
            asio::post(io_, [&] {
                char taken = 0;
                EXPECT_EQ(::read(radio.terminal(), &taken, 1), 1);
                asio::post(io_, [&] { woken.set_value(lateWrites > 0); });
            });
        });
        emptyWake = woken.get_future().get();
    }
    ASSERT_TRUE(emptyWake) << "the link never woke to find nothing to read";

    const auto frames = waitForFrames(2);
    EXPECT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames.back().config_complete_id(), 2u);
    EXPECT_EQ(waitForLosses(1, 100ms), 0u);
    EXPECT_NO_THROW(send(textPacket("still here")));
    EXPECT_EQ(radio.readToRadio().packet().decoded().payload(), "still here");
    onLinkThread([&] { link().disconnect(); });  // before the hook's captures go
}

TEST_F(SerialRadioTest, DisconnectIsSafeInEveryStateAndFailsAPendingConnect) {
    onLinkThread([&] {
        link().disconnect();
        link().disconnect();
    });
    FakeRadio radio;
    auto pending = connect(radio.path());
    radio.readToRadio();
    onLinkThread([&] { link().disconnect(); });
    EXPECT_EQ(failureOf(pending), SerialRadioError::Kind::notConnected);
    onLinkThread([&] { link().disconnect(); });
    EXPECT_THROW(send(textPacket("hi")), SerialRadioError);

    // Closing an open connection on request is no loss to report.
    connectTo(radio);
    onLinkThread([&] { link().disconnect(); });
    radio.unplug();
    EXPECT_EQ(waitForLosses(1, 100ms), 0u);
}

TEST_F(SerialRadioTest, SendWritesWholeFramesAndRefusesAMessageTooLongForOne) {
    EXPECT_THROW(send(textPacket("before connect")), SerialRadioError);

    FakeRadio radio;
    connectTo(radio);
    send(textPacket("hi"));
    EXPECT_EQ(radio.readToRadio().SerializeAsString(), textPacket("hi").SerializeAsString());

    // One byte too many for the length field: refused, nothing written, the
    // link stays up.
    std::string text(65535, 'x');
    while (textPacket(text).ByteSizeLong() > 65535) text.pop_back();
    ASSERT_EQ(textPacket(text).ByteSizeLong(), 65535u);
    EXPECT_THROW(send(textPacket(text + "x")), PayloadTooLong);
    EXPECT_TRUE(radio.staysQuiet(50ms));

    // The largest frame is more than the terminal buffers at once, so the
    // link has to wait for the radio to read.
    auto pending = start(link().send(textPacket(text)));
    const auto payload = radio.readFrame();
    finish(pending);
    EXPECT_EQ(payload.size(), 65535u);
    meshtastic::ToRadio received;
    ASSERT_TRUE(received.ParseFromArray(payload.data(), static_cast<int>(payload.size())));
    EXPECT_EQ(received.packet().decoded().payload(), text);
}

// A radio that stays attached but no longer reads: once the terminal holds
// all it can, the write that waits for room gives up after the drain time-out
// instead of waiting for good, and the link is closed.
TEST_F(ShortDrainTest, RadioThatStopsReadingFailsTheWriteAndClosesTheLink) {
    FakeRadio radio;
    connectTo(radio);

    // The radio reads nothing from here on; a few of the largest frames are
    // more than the terminal holds.
    const std::string text(65000, 'x');
    std::string failure;
    for (int sends = 0; sends < 4 && failure.empty(); ++sends) {
        try {
            send(textPacket(text));
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code(), std::errc::resource_unavailable_try_again);
            failure = e.what();
        }
    }
    EXPECT_EQ(failure, "Resource temporarily unavailable");
    EXPECT_EQ(waitForLosses(1, 0ms), 1u);  // reported before the write failed
    try {
        send(textPacket("next"));
        ADD_FAILURE() << "send after the failed write succeeded";
    } catch (const SerialRadioError& e) {
        EXPECT_EQ(e.kind(), SerialRadioError::Kind::notConnected);
    }

    // A new connect cannot write its handshake either: it fails the same way
    // and leaves nothing open.
    fillTheRadiosInput(radio.path());
    const std::set<int> descriptorsBefore = openDescriptors();
    auto pending = connect(radio.path());
    try {
        finish(pending);
        ADD_FAILURE() << "connect succeeded";
    } catch (const std::system_error& e) {
        EXPECT_STREQ(e.what(), "Resource temporarily unavailable");
    }
    EXPECT_EQ(openedSince(descriptorsBefore), std::set<int>{});
    EXPECT_THROW(send(textPacket("after")), SerialRadioError);
}

TEST_F(SerialRadioTest, EarlierConnectionNeverReachesTheNewOne) {
    FakeRadio first;
    FakeRadio second;
    connectTo(first, configComplete(1));
    connectTo(second, configComplete(2));

    first.writeFrame(configComplete(99));
    first.unplug();
    send(textPacket("still here"));
    EXPECT_EQ(second.readToRadio().packet().decoded().payload(), "still here");

    const auto frames = waitForFrames(3, 100ms);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].config_complete_id(), 2u);
    EXPECT_EQ(waitForLosses(1, 0ms), 0u);  // the replaced connection went quietly
}

}  // namespace
