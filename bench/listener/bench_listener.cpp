// SPDX-License-Identifier: GPL-3.0-or-later
// Signals through the real listener from a loopback client, one connection
// each, and the memory the process holds after many such connections.

#include "EventListModel.h"
#include "FormFixture.h"
#include "SignalRequest.h"
#include "TNewClient.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTcpSocket>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

// Drives the form's own listener from a client socket in the same process and measures time per
// signal and memory kept afterwards. Each benchmark builds a form fixture, reads the port back
// from MyServer and sends signals one at a time, pumping the event loop until the connection
// closes. Rows and recorded calls are dropped at intervals so they don't pass for leaked memory.
// The request reader is also timed alone, with no socket.
const QByteArray SignalLine =
    R"(POST Standard message readable in tradingview. {  "signal": "long",  "message": "TEST SIGNAL!" })"
    "\r\n";

// Resident set size in KiB.
long residentKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is the resident size in pages: with 4096-byte pages, 2500 pages
    // give 2500 * 4 = 10000 KiB.
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

tw::test::FormOptions listenerOptions() {
    tw::test::FormOptions options;
    tw::ListenerConfig listener;
    listener.address = QStringLiteral("127.0.0.1");
    // Port 0 lets the system pick a free port, which is why callers ask serverPort() for the real
    // one.
    listener.port = 0;
    options.listener = listener;
    return options;
}

// One connection: the signal line, then wait for the listener to close.
bool sendOneSignal(quint16 port) {
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    // The connection is still being made here; Qt buffers the bytes and sends them once it is up.
    client.write(SignalLine);
    const QDeadlineTimer deadline(5000);
    while (client.state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // processEvents does not by itself deliver deferred deletes, so without this call objects
    // released by deleteLater would pile up and look like a leak.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return client.state() == QAbstractSocket::UnconnectedState;
}

// What the listener leaves behind on purpose (rows, recorded calls) is
// cleared so that only what it might leak remains.
void dropRecords(tw::test::FormFixture& fx) {
    fx->RzButton3Click(nullptr);
    fx.platform.notifications.clear();
    fx.platform.sounds.clear();
}

void BM_SignalPerConnection(benchmark::State& state) {
    tw::test::FormFixture fx(listenerOptions());
    const quint16 port = fx.data->MyServer->serverPort();
    std::int64_t failed = 0;
    std::int64_t count = 0;
    for (auto _ : state) {
        if (!sendOneSignal(port))
            ++failed;
        if (++count % 1000 == 0)
            dropRecords(fx);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["failed"] = static_cast<double>(failed);
}
// Wall time is used because CPU time would miss the waits in the event loop.
BENCHMARK(BM_SignalPerConnection)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_MemoryAfterConnections(benchmark::State& state) {
    tw::test::FormFixture fx(listenerOptions());
    const quint16 port = fx.data->MyServer->serverPort();
    // Warm-up: first-use allocations land before the baseline is read, not in the growth.
    for (int i = 0; i < 2000; ++i)
        sendOneSignal(port);
    dropRecords(fx);
    const long before = residentKiB();
    std::int64_t failed = 0;
    for (auto _ : state) {
        for (std::int64_t i = 0; i < state.range(0); ++i) {
            if (!sendOneSignal(port))
                ++failed;
            if (i % 1000 == 999)
                dropRecords(fx);
        }
    }
    dropRecords(fx);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["rss_before_KiB"] = static_cast<double>(before);
    state.counters["rss_growth_KiB"] = static_cast<double>(residentKiB() - before);
    state.counters["clients_alive"] =
        static_cast<double>(fx.data->MyServer->findChildren<TNewClient*>().size());
    state.counters["failed"] = static_cast<double>(failed);
}
// The baseline is read once before the loop, so a single iteration ties the growth to exactly
// 100000 connections.
BENCHMARK(BM_MemoryAfterConnections)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RequestReader(benchmark::State& state) {
    const QByteArray body = R"({"signal": "long", "message": "BTCUSD crossed 50000"})";
    const QByteArray request =
        "POST /webhook HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Go-http-client/1.1\r\n"
        "Content-Type: application/json; charset=utf-8\r\nContent-Length: " +
        QByteArray::number(body.size()) + "\r\n\r\n" + body;
    for (auto _ : state) {
        tw::listener::SignalRequestReader reader;
        reader.feed(request);
        benchmark::DoNotOptimize(reader.take());
    }
    state.SetBytesProcessed(state.iterations() * request.size());
}
BENCHMARK(BM_RequestReader);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Must precede the QApplication constructor, which loads the platform plugin; offscreen needs
    // no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
