// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The stream's handlers without a window: the monitor state, a view that
// records what the window would show, the recording platform, in a temporary
// working directory.

#include "AppConfig.h"
#include "LoopbackPort.h"
#include "MonitorState.h"
#include "NumberFormat.h"
#include "RecordingPlatform.h"
#include "StreamConnection.h"
#include "StreamView.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <vector>

namespace tw::test {

// Options as the window's boxes would give them; controls and rows as plain values.
struct RecordingStreamView final : StreamView {
    // Tests may change these options at any time: the getters read the current value on each call.
    QString symbol = QStringLiteral("XBTUSD");
    bool captionShown = false;
    bool marketPriceShown = false;
    bool autoCopy = false;

    bool contractReadOnly = false;
    bool connectEnabled = true;
    struct Row {
        QString caption;
        QStringList subItems;
    };
    std::vector<Row> rows;
    QString caption;
    // The space before the colon is missing from the text showMarketPrice writes, so a test can
    // tell an untouched pane from an updated one.
    QString marketPricePane = QStringLiteral("Market Price : $0");

    QString contractSymbol() const override { return symbol; }
    bool showPriceInCaption() const override { return captionShown; }
    bool displayMarketPrice() const override { return marketPriceShown; }
    bool autoCopyOn() const override { return autoCopy; }
    bool ReplayStandsIn() const override { return false; }
    void setContractReadOnly(bool readOnly) override { contractReadOnly = readOnly; }
    void setConnectEnabled(QObject*, bool enabled) override { connectEnabled = enabled; }
    void AddEventRow(const QString& rowCaption, const QStringList& subItems) override {
        // Newest row first: rows[0] is the latest event.
        rows.insert(rows.begin(), Row{rowCaption, subItems});
    }
    void showCaptionPrice(std::string_view priceText) override {
        // A string_view need not end in a null byte, so the size is passed along.
        caption = QString::fromUtf8(priceText.data(), static_cast<qsizetype>(priceText.size()));
    }
    void showMarketPrice(std::int64_t price) override {
        marketPricePane = QStringLiteral("Market Price: $") + formatN(static_cast<double>(price));
    }
    // Counts the calls only; the argument is dropped.
    void FirstTradeGaugeStep(const QString&) override { ++gaugeSteps; }
    void AutoCopyPrice(const QString&, const QString&) override {}
    int gaugeSteps = 0;
};

class StreamFixture {
public:
    explicit StreamFixture(const StreamConfig& config) : stream(platform, config, state, view) {
        // Process-wide default, so text formatted with it does not depend on the machine's locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        oldCwd_ = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    // This body runs before the members are destroyed, so the process has left the temporary
    // folder by the time dir removes it.
    ~StreamFixture() { QDir::setCurrent(oldCwd_); }
    StreamFixture(const StreamFixture&) = delete;
    StreamFixture& operator=(const StreamFixture&) = delete;

    StreamSession& session() { return stream.session(); }

    // Each comparison adds 0 or 1; the caption must match exactly.
    int disconnectedRows() const {
        int count = 0;
        for (const auto& row : view.rows)
            count += row.caption == QStringLiteral("Disconnected...");
        return count;
    }
    // Empty both when the file is missing and when it has no content; hasLastException tells the
    // two apart.
    QByteArray lastException() const {
        QFile f(dir.filePath(QStringLiteral("LastException.txt")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool hasLastException() const {
        return QFile::exists(dir.filePath(QStringLiteral("LastException.txt")));
    }

    QTemporaryDir dir;
    RecordingPlatform platform;
    MonitorState state;
    RecordingStreamView view;
    // Must stay below platform, state and view: its constructor receives them, and members are
    // built in declaration order and destroyed in reverse, so stream goes first.
    StreamConnection stream;

private:
    QString oldCwd_;
};

} // namespace tw::test
