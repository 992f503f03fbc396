// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up to a mapped window: the program (from a fresh settings file, with
// and without autoconnect and an extra CA file) against a hello-world built
// from the same Qt. Needs an X server without a window manager (an Xvfb of
// its own) and a session bus, as on a desktop; every iteration starts and
// ends one process.

#include "LoopbackPort.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto MapTimeout = std::chrono::seconds(20);

// Replies and events from xcb are allocated with malloc and belong to the caller, so free is the
// right deleter, not delete.
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using XcbReply = std::unique_ptr<T, XcbFree>;

// Asks the server for the number of a name and waits for the reply. The 0 means the name is
// created if it does not exist yet, so this works before any program has used it.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Reads the process id a window declares: one 32-bit value, hence the check for 4 bytes. A window
// without the property, or one already gone, gives -1.
pid_t windowPid(xcb_connection_t* c, xcb_window_t window, xcb_atom_t pidAtom) {
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) != 4)
        return -1;
    return static_cast<pid_t>(*static_cast<std::uint32_t*>(xcb_get_property_value(reply.get())));
}

// Watches the root window for top-level windows being mapped.
class MapWatch {
public:
    MapWatch() : c_(xcb_connect(nullptr, nullptr)) {
        // xcb_connect returns an object even when it fails, so the error is kept there for ok(),
        // and the destructor can disconnect in either case.
        if (xcb_connection_has_error(c_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        // Reports changes to direct children of the root only. A window manager would put the
        // program's window inside a frame of its own, and its mapping would not be seen here.
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        pidAtom_ = atom(c_, "_NET_WM_PID");
        xcb_flush(c_);
    }
    ~MapWatch() { xcb_disconnect(c_); }
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    bool ok() const { return !xcb_connection_has_error(c_); }

    // Waits for a window of `pid` to be mapped; false on time-out.
    bool waitForMap(pid_t pid, Clock::time_point deadline) {
        // Empties xcb's own queue before sleeping. The round trip in windowPid can read events
        // into that queue, and the descriptor would no longer signal those.
        while (Clock::now() < deadline) {
            while (xcb_generic_event_t* raw = xcb_poll_for_event(c_)) {
                const XcbReply<xcb_generic_event_t> event(raw);
                // The top bit marks events sent by another client, so it is masked off: 147 and 19
                // both count as a map event.
                if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
                    continue;
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
                if (windowPid(c_, map->window, pidAtom_) == pid)
                    return true;
            }
            // Sleeps until data arrives, but at most 50 ms, so the deadline is checked regularly.
            pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
            ::poll(&fd, 1, 50);
        }
        return false;
    }

private:
    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    xcb_atom_t pidAtom_ = xcb_atom_t{XCB_ATOM_NONE};
};

pid_t start(const std::string& program, const std::vector<std::string>& arguments,
            const std::filesystem::path& dir) {
    const pid_t pid = ::fork();
    // Only the child, where fork returns 0, goes on past this line.
    if (pid != 0)
        return pid;
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    // _exit skips the exit handlers and stream buffers copied from the parent. The parent does not
    // look at the exit code while waiting, so a failed start shows up as a window that is never
    // mapped.
    if (::chdir(dir.c_str()) != 0)
        ::_exit(126);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
}

// Waits for the process to end, so that no zombie stays behind and the next start does not overlap
// with this one.
void stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// A certificate of the system's store, as a user's extra CA file would be.
std::string someCaFile() {
    // With an error code, a missing folder gives an empty range instead of an exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/etc/ssl/certs", ec))
        if (entry.path().extension() == ".pem")
            return entry.path().string();
    return {};
}

// The order must match the benchmark's arguments 0 to 3 and the name given to them below.
enum class Program { Hello, Tidewatch, TidewatchAutoconnect, TidewatchAutoconnectCaFile };

void BM_StartToMappedWindow(benchmark::State& state) {
    const auto which = static_cast<Program>(state.range(0));
    MapWatch watch;
    if (!watch.ok()) {
        state.SkipWithError("no X display");
        return;
    }
    // mkdtemp writes the final name into this array, so it cannot be a pointer to a literal.
    char pattern[] = "/tmp/tw-startup-XXXXXX";
    if (!::mkdtemp(pattern)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path dir = pattern;
    std::vector<std::string> arguments;
    if (which != Program::Hello) {
        const std::string caFile = someCaFile();
        // Closed at the end of this block, so the settings are on disk before the first process
        // starts.
        std::ofstream ini(dir / "whales.ini");
        ini << "[default]\nautoconnect=" << (which == Program::Tidewatch ? 0 : 1) << "\n"
            << "[stream]\nhost=127.0.0.1\nport=" << tw::test::closedLoopbackPort() << "\n";
        if (which == Program::TidewatchAutoconnectCaFile)
            ini << "cafile=" << caFile << "\n";
        ini << "[listener]\naddress=127.0.0.1\nport=" << tw::test::closedLoopbackPort() << "\n";
        arguments = {"--config", (dir / "whales.ini").string()};
    }
    // TW_STARTUP_PROGRAM measures another build of the program (before/after).
    const char* other = std::getenv("TW_STARTUP_PROGRAM");
    // An empty variable counts as unset, and the hello program ignores it.
    const std::string program =
        which == Program::Hello ? TW_HELLO_PROGRAM : (other && *other ? other : TW_PROGRAM);
    for (auto _ : state) {
        // Taken before the fork, so loading the program and its libraries is part of the result.
        const auto begin = Clock::now();
        const pid_t pid = start(program, arguments, dir);
        const bool mapped = watch.waitForMap(pid, begin + MapTimeout);
        const auto end = Clock::now();
        // Runs before the check, so a program without a window is ended too. The end time is
        // already taken, so shutting down is not measured.
        stop(pid);
        if (!mapped) {
            state.SkipWithError("no window was mapped");
            // Leaves the loop but not the function, so the temporary folder is still removed.
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
    std::filesystem::remove_all(dir);
}

} // namespace

// Four cases of 15 starts each. The time comes from SetIterationTime, which leaves out ending the
// process.
BENCHMARK(BM_StartToMappedWindow)
    ->ArgName("hello0_tw1_autoconnect2_cafile3")
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

BENCHMARK_MAIN();
