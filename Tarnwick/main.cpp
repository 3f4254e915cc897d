// Tarnwick serve --jsonl: the bridge between the application (JSON lines on
// standard input and output) and a Meshtastic radio on a serial port.
//
// Threads: the main thread checks the command line, then blocks reading
// standard input and waits for each request to be handled. One background
// thread runs the io_context that executes the service (and, through it, the
// radio link). Standard output is written only through `emit`.

#include "Tarnwick/BridgeService.h"
#include "Tarnwick/Output.h"
#include "Tarnwick/RequestLoop.h"

#include <asio/co_spawn.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/use_future.hpp>

#include <unistd.h>

#include <memory>
#include <string_view>
#include <thread>

namespace {

bool isServeCommandLine(int argc, char* argv[]) {
    return argc == 3 && std::string_view(argv[1]) == "serve" && std::string_view(argv[2]) == "--jsonl";
}

void writeUsage() {
    // One write, so the line arrives whole; nothing else ever goes to standard error.
    constexpr std::string_view usage = "Usage: Tarnwick serve --jsonl\n";
    [[maybe_unused]] const auto ignored = ::write(STDERR_FILENO, usage.data(), usage.size());
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace tarnwick;

    if (!isServeCommandLine(argc, argv)) {
        writeUsage();
        return 64;
    }

    BridgeResponse ready;
    ready.event = BridgeEvent::ready;
    ready.status = "Corvane Tarnwick 1";  // a fixed text, not derived from the protocol version
    emit(ready);

    asio::io_context ioContext;
    auto work = asio::make_work_guard(ioContext);
    std::thread ioThread([&ioContext] { ioContext.run(); });

    SerialRadio radio(ioContext.get_executor());
    auto service = std::make_shared<BridgeService>(ioContext.get_executor(), radio, EmitFunction(&emit));

    LineReader input(STDIN_FILENO);
    runRequestLoop(
        input,
        [&](const BridgeRequest& request) {
            asio::co_spawn(
                ioContext,
                [&service, request]() -> asio::awaitable<void> { co_await service->handle(request); },
                asio::use_future)
                .get();
        },
        EmitFunction(&emit));

    // The closing disconnect has been handled. Stop the executor before the
    // service goes, so none of its operations runs against a destroyed object;
    // work left in the io_context is destroyed with it, after the service.
    work.reset();
    ioContext.stop();
    ioThread.join();
    service.reset();
    return 0;
}
