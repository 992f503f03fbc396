// SPDX-License-Identifier: GPL-3.0-or-later
// The whole trade path, from framed bytes to monitor state, through a real
// main window on the offscreen platform: messages per second, heap bytes per
// message, heap growth over a million messages, and the share of a core
// used at a steady 1,000 messages per second.

#include "FormControl.h"
#include "NullPlatform.h"
#include "Platform.h"
#include "SampleMessages.h"
#include "StreamSession.h"
#include "unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <sys/resource.h>

// Every heap allocation of the process, Qt's included, is counted here
// (not under AddressSanitizer, which owns malloc itself).
namespace {
// Constant-initialised, so allocations made before main are counted correctly too. Relaxed order
// is enough because only the totals matter.
std::atomic<std::uint64_t> allocatedBytes{0};
std::atomic<std::uint64_t> allocations{0};
} // namespace

#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
// glibc's own entry points. The replacements below must forward to these, since calling malloc
// from within malloc would recurse without end.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
// A definition in the executable takes precedence over the C library's, shared libraries included.
// free needs no counterpart, because the memory still comes from glibc's allocator.
void* malloc(std::size_t size) {
    allocatedBytes.fetch_add(size, std::memory_order_relaxed);
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    allocatedBytes.fetch_add(n * size, std::memory_order_relaxed);
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}
// Counts the full new size, not the difference: growing a block from 100 to 150 bytes adds 150.
// Frees are never subtracted, so the totals measure allocation traffic and not memory in use.
void* realloc(void* p, std::size_t size) {
    allocatedBytes.fetch_add(size, std::memory_order_relaxed);
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
}
#endif

namespace {

using tw::NullPlatform;

// Builds an unmasked, final WebSocket text frame, the form a server sends. Lengths below 126 fit
// the second byte; larger ones follow in big-endian order after a marker. A payload of 300 bytes
// gets 126, 1, 44, since 1 * 256 + 44 = 300.
std::string frame(const std::string& payload) {
    std::string out;
    out.push_back(char(0x81));
    if (payload.size() < 126) {
        out.push_back(char(payload.size()));
    } else if (payload.size() <= 0xFFFF) {
        out.push_back(char(126));
        out.push_back(char(payload.size() >> 8));
        out.push_back(char(payload.size() & 0xFF));
    } else {
        out.push_back(char(127));
        for (int shift = 56; shift >= 0; shift -= 8)
            out.push_back(char((std::uint64_t(payload.size()) >> shift) & 0xFF));
    }
    return out + payload;
}

// The readable trade messages, framed, repeated to about 2 MB.
struct Stream {
    std::string bytes;
    std::size_t messages = 0;
};

Stream framedTrades(std::size_t copies) {
    Stream s;
    const auto trades = tw::bench::tradeMessages();
    for (std::size_t c = 0; c < copies; ++c)
        for (const auto& m : trades) {
            if (m.find("\"side\"") == std::string::npos)
                continue; // the settlement trade: unreadable, written to a file each time
            s.bytes += frame(m);
            // Counts only the framed messages, so BM_TradePath can compare it with the session's
            // own counter.
            ++s.messages;
        }
    return s;
}

// Owns the window under test and feeds its session directly, with no socket between. Settings live
// in a temporary directory, so a run does not depend on the user's own file.
class Monitor {
public:
    Monitor() {
        QFile ini(dir_.filePath(QStringLiteral("whales.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write("[default]\nautoconnect=0\n");
        ini.close();
        // Files opened by a relative name from here on land in the temporary directory.
        QDir::setCurrent(dir_.path());
        tw::AppConfig config;
        config.settingsPath = dir_.filePath(QStringLiteral("whales.ini")).toStdString();
        config.stream.host = QStringLiteral("127.0.0.1");
        form_ = std::make_unique<TfrmMain>(platform_, nullptr, config);
        tw::test::control<tw::TCheckBox>(*form_, "chkShowPriceTaskbar")->setChecked(true);
        tw::test::control<tw::TCheckBox>(*form_, "chkDontDisplayMarketPrice")->setChecked(true);
        form_->show();
        form_->CanReceiveJson = true;
        session().setReading(true);
        session().setFraming(true);
        // Handles the events queued by showing the window, so they do not fall into a measurement.
        QCoreApplication::processEvents();
    }
    tw::StreamSession& session() { return *form_->streamSession(); }
    TfrmMain& form() { return *form_; }

    // As the socket delivers it: reads of up to 64 KiB, the event loop between them.
    void feed(const std::string& bytes) {
        constexpr std::size_t read = tw::StreamSession::ReadBlockSize;
        for (std::size_t at = 0; at < bytes.size(); at += read) {
            // Blocks are cut without regard to frame boundaries, so a frame can begin in one call
            // and end in the next. substr shortens the last block, and a string_view slice adds no
            // allocation to the counts.
            session().processIncoming(std::string_view(bytes).substr(at, read));
            QCoreApplication::processEvents();
        }
    }

private:
    QTemporaryDir dir_;
    NullPlatform platform_;
    // Declared last and so destroyed first, while the platform it was given and the directory
    // still exist.
    std::unique_ptr<TfrmMain> form_;
};

// Made after the application object and gone before it.
std::unique_ptr<Monitor> theMonitor;

// Built on first use, when main has already made the application object. All benchmarks share this
// window, so its counters keep running and each benchmark works with differences.
Monitor& monitor() {
    if (!theMonitor)
        theMonitor = std::make_unique<Monitor>();
    return *theMonitor;
}

void BM_TradePath(benchmark::State& state) {
    const Stream stream = framedTrades(40);
    Monitor& m = monitor();
    m.feed(stream.bytes); // warm up
    // Taken after the warm-up feed, so first-time allocations and the warm-up messages stay out of
    // the figures.
    const auto before = m.session().counters().tradeMessages;
    const std::uint64_t bytesBefore = allocatedBytes.load();
    const std::uint64_t countBefore = allocations.load();
    for (auto _ : state)
        m.feed(stream.bytes);
    const auto read = m.session().counters().tradeMessages - before;
    // A per-message figure means nothing if messages went missing, so the count must match
    // exactly: 40 copies of 50 samples over 3 iterations must give 6,000.
    if (read != stream.messages * state.iterations())
        state.SkipWithError("messages were lost");
    state.SetItemsProcessed(static_cast<std::int64_t>(read));
    state.counters["heap_bytes_per_msg"] =
        double(allocatedBytes.load() - bytesBefore) / double(read);
    state.counters["allocs_per_msg"] = double(allocations.load() - countBefore) / double(read);
}
BENCHMARK(BM_TradePath)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the whale tape and its flow line shown (the radar is fed
// either way; shown, the pane also follows it at its own pace).
void BM_TradePathTapeShown(benchmark::State& state) {
    const Stream stream = framedTrades(40);
    Monitor& m = monitor();
    m.form().cmdTapeClick(nullptr);
    m.feed(stream.bytes); // warm up
    const auto before = m.session().counters().tradeMessages;
    for (auto _ : state)
        m.feed(stream.bytes);
    const auto read = m.session().counters().tradeMessages - before;
    m.form().cmdTapeClick(nullptr); // hidden again for what follows
    if (read != stream.messages * state.iterations())
        state.SkipWithError("messages were lost");
    state.SetItemsProcessed(static_cast<std::int64_t>(read));
}
BENCHMARK(BM_TradePathTapeShown)->Unit(benchmark::kMillisecond)->UseRealTime();

// Measures memory still held after the run, where BM_TradePath measures bytes requested.
void BM_MillionMessagesHeapGrowth(benchmark::State& state) {
    const Stream stream = framedTrades(40);
    Monitor& m = monitor();
    m.feed(stream.bytes);
    malloc_trim(0);
    const auto inUseBefore = mallinfo2().uordblks;
    std::size_t read = 0;
    for (auto _ : state) {
        // Whole feeds only, so the total can pass the million: at 2,100 messages a feed, 477 feeds
        // give 1,001,700. read is not reset between iterations, which fits the single iteration
        // registered below.
        while (read < 1000000) {
            m.feed(stream.bytes);
            read += stream.messages;
        }
    }
    malloc_trim(0);
    const auto inUseAfter = mallinfo2().uordblks;
    state.counters["messages"] = double(read);
    // Converted to double before subtracting, so a heap that shrank shows as a negative number and
    // does not wrap round.
    state.counters["heap_growth_bytes"] = double(inUseAfter) - double(inUseBefore);
}
BENCHMARK(BM_MillionMessagesHeapGrowth)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// User plus system time of the whole process, all threads included. The value is useful only as a
// difference between two calls.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Ten messages every ten milliseconds, for five seconds, in the event loop.
void BM_SteadyThousandPerSecond(benchmark::State& state) {
    const Stream stream = framedTrades(1);
    Monitor& m = monitor();
    // Ten frames per tick, cycling through the samples.
    std::vector<std::string> ticks;
    {
        std::size_t at = 0;
        std::string tick;
        int inTick = 0;
        while (at < stream.bytes.size()) {
            // Find the frame length from its header.
            const auto* p = reinterpret_cast<const unsigned char*>(stream.bytes.data() + at);
            // Undoes what frame() wrote: for a 300-byte payload the second byte is 126, the next
            // two give 1 * 256 + 44, and the cut is 4 + 300 bytes long.
            std::size_t header = 2, length = p[1] & 0x7F;
            if (length == 126) {
                header = 4;
                length = (std::size_t(p[2]) << 8) | p[3];
            }
            tick += stream.bytes.substr(at, header + length);
            at += header + length;
            // Only full groups become ticks, which keeps the rate at ten messages per tick: 47
            // samples give four ticks and the last seven are not sent.
            if (++inTick == 10) {
                ticks.push_back(std::move(tick));
                // A moved-from string has unspecified content, so it is cleared before it is
                // filled again.
                tick.clear();
                inTick = 0;
            }
        }
    }
    // Argument: caption and price pane on (1) or off (0); 2: the ticks
    // alone, without messages (the event loop's own share).
    tw::test::control<tw::TCheckBox>(m.form(), "chkShowPriceTaskbar")
        ->setChecked(state.range(0) == 1);
    tw::test::control<tw::TCheckBox>(m.form(), "chkDontDisplayMarketPrice")
        ->setChecked(state.range(0) == 1);
    const bool withMessages = state.range(0) != 2;
    constexpr int Seconds = 5;
    for (auto _ : state) {
        std::size_t next = 0;
        QTimer feeder;
        feeder.setInterval(10);
        // A coarse timer may be off by 5 %, which would shift the message rate being measured.
        feeder.setTimerType(Qt::PreciseTimer);
        QObject::connect(&feeder, &QTimer::timeout, &feeder, [&] {
            if (withMessages)
                m.session().processIncoming(ticks[next++ % ticks.size()]);
        });
        QEventLoop loop;
        // Ends loop.exec() below; until then the feeder and the window share this one event loop,
        // as in normal use.
        QTimer::singleShot(Seconds * 1000, &loop, &QEventLoop::quit);
        const auto before = m.session().counters().tradeMessages;
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        feeder.start();
        loop.exec();
        const double cpu = cpuSeconds() - cpu0;
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        const auto read = m.session().counters().tradeMessages - before;
        // Divided by the measured time, not the nominal five seconds, as the quit may come late.
        // For example, 0.25 s of CPU over 5 s is 5 percent of a core.
        state.counters["msgs_per_s"] = double(read) / seconds;
        state.counters["core_percent"] = 100.0 * cpu / seconds;
    }
}
BENCHMARK(BM_SteadyThousandPerSecond)
    ->Arg(1)
    ->Arg(0)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // The platform plugin is chosen when QApplication is constructed, so the variable must be set
    // first. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // theMonitor is a global and would outlive app, which is local to main. Widgets must be gone
    // before the application object is.
    theMonitor.reset();
    return 0;
}
