// SPDX-License-Identifier: GPL-3.0-or-later
// What one service answer costs the process: a webhook answering 200 with a
// huge body, and one whose body trickles. Each is measured the way Qt
// reads a reply when left alone (the whole body buffered, a transfer timeout
// that restarts with every byte) beside PendingPost, in the same run.
// Counters: rss_growth_MB, the largest resident growth while the request ran
// (sampled every 5 ms); held_ms, how long the request kept the destination.

#include "HttpPost.h"
#include "ServiceStandIn.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <benchmark/benchmark.h>

using namespace tw::forwarding;
using tw::test::StandInAnswer;

namespace {

double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

struct Fixture {
    tw::test::TestCertificates certs;
    std::optional<tw::test::ServerIdentity> identity =
        certs.server("localhost", "localhost", "DNS:localhost");
    DeliverySettings settings(int timeoutMs) const {
        ForwardingConfig config;
        config.caFile = certs.caFile();
        config.timeoutMs = timeoutMs;
        return deliverySettingsFor(config);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

HttpRequest webhook(const tw::test::ServiceStandIn& s) {
    return {QUrl(s.baseUrl() + QStringLiteral("/hook")),
            {{"Content-Type", "application/json"}},
            "{\"kind\":\"test\"}"};
}

// Runs one request to its end, sampling the resident size meanwhile.
void measure(benchmark::State& state, const StandInAnswer& answer, int timeoutMs, bool asQt) {
    Fixture& f = fixture();
    if (!f.identity) {
        state.SkipWithError("no test certificates (openssl)");
        return;
    }
    double growth = 0;
    qint64 heldMs = 0;
    for (auto _ : state) {
        tw::test::ServiceStandIn s(*f.identity);
        s.script = {answer};
        QNetworkAccessManager network;
        const DeliverySettings settings = f.settings(timeoutMs);
        const double before = residentMb();
        double peak = before;
        QTimer sample;
        QObject::connect(&sample, &QTimer::timeout, &sample,
                         [&] { peak = std::max(peak, residentMb()); });
        sample.start(5);
        QElapsedTimer held;
        held.start();
        bool done = false;
        std::unique_ptr<PendingPost> post;
        QNetworkReply* reply = nullptr;
        if (asQt) {
            // As a plain reply: Qt's transfer timeout, the body kept whole.
            const HttpRequest r = webhook(s);
            QNetworkRequest request(r.url);
            request.setSslConfiguration(settings.tls);
            request.setTransferTimeout(timeoutMs);
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
            reply = network.post(request, r.body);
            QObject::connect(reply, &QNetworkReply::finished, &network, [&] {
                peak = std::max(peak, residentMb());
                reply->read(MaxAnswerBytes);
                done = true;
            });
        } else {
            post = std::make_unique<PendingPost>(network, settings, webhook(s),
                                                 [&](const Outcome&) { done = true; });
        }
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        heldMs = held.elapsed();
        peak = std::max(peak, residentMb());
        growth = std::max(growth, peak - before);
        delete reply;
    }
    state.counters["rss_growth_MB"] = growth;
    state.counters["held_ms"] = double(heldMs);
}

StandInAnswer huge(qint64 bytes) {
    StandInAnswer a;
    a.body.clear();
    a.streamBytes = bytes;
    return a;
}

StandInAnswer trickling() {
    StandInAnswer a; // 200 at once, then 100 bytes a second
    a.body = QByteArray(300, 'x');
    a.trickleMs = 10;
    a.trickleBodyOnly = true;
    return a;
}

void BM_HugeAnswer_QtWhole(benchmark::State& state) {
    measure(state, huge(state.range(0) << 20), 600000, true);
}
void BM_HugeAnswer_PendingPost(benchmark::State& state) {
    measure(state, huge(state.range(0) << 20), 600000, false);
}
// 300 bytes at 100 a second against a 500 ms timeout.
void BM_TricklingAnswer_QtTransferTimeout(benchmark::State& state) {
    measure(state, trickling(), 500, true);
}
void BM_TricklingAnswer_PendingPost(benchmark::State& state) {
    measure(state, trickling(), 500, false);
}
BENCHMARK(BM_HugeAnswer_QtWhole)->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HugeAnswer_PendingPost)->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TricklingAnswer_QtTransferTimeout)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TricklingAnswer_PendingPost)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
