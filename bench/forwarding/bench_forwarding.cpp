// SPDX-License-Identifier: GPL-3.0-or-later
// Forwarding is an output of the trade path: handing it a whale order must
// cost about as little as a queue append, whatever the destinations are
// doing. Three destinations of different services take every event; no
// secret is given, so nothing leaves and the queues fill and drop.

#include "Forwarder.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace tw;
using namespace tw::forwarding;

namespace {

class NoSecrets final : public SecretStore {
public:
    void read(const QString&, Read) override {} // never answers: nothing is sent
    void write(const QString&, const QString&, Written) override {}
    void remove(const QString&) override {}
    QString where() const override { return {}; }
};

void BM_WhaleOrderToThreeDestinations(benchmark::State& state) {
    ForwardingConfig config;
    config.queueLimit = int(state.range(0));
    for (const Service service : {Service::Telegram, Service::Discord, Service::Webhook}) {
        DestinationConfig d;
        d.id = QStringLiteral("forward.%1").arg(config.destinations.size() + 1);
        d.service = service;
        config.destinations << d;
    }
    NoSecrets secrets;
    Forwarder forwarder(config, secrets, [](const QString&) {});
    AlertEvent whale{AlertKind::WhaleOrder,
                     QDateTime::currentDateTimeUtc(),
                     QStringLiteral("XBTUSD"),
                     QStringLiteral("Buy"),
                     250000,
                     1,
                     {},
                     {}};
    for (auto _ : state)
        forwarder.alertEvent(whale);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WhaleOrderToThreeDestinations)->Arg(500)->Arg(50000);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
