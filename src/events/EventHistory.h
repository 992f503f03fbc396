// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChartHistory.h"
#include "HistoryExport.h"
#include "HistoryRow.h"
#include "HistoryStore.h"

#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <optional>

namespace tw {

class EventListModel;

// The event list kept on disk: every row that enters the list is stored, the
// stored rows come back below the new ones a page at a time as the list is
// scrolled, and "Clear list" empties both.
class EventHistory {
public:
    // Adds a one-sentence row to the list, for a failure found later on.
    using Report = std::function<void(const QString& sentence)>;

    explicit EventHistory(EventListModel& list, Report report = {});
    ~EventHistory();
    EventHistory(const EventHistory&) = delete;
    EventHistory& operator=(const EventHistory&) = delete;

    // Opens the store and offers its rows to the list. When it cannot be
    // opened, the text of the one row that says so; the file stays as it was.
    std::optional<QString> open(const QString& path);
    bool isOpen() const { return store_.isOpen(); }

    // A row that has just entered the list. The first failed write gives the
    // text of a row that says so, and nothing more is stored after it.
    std::optional<QString> keep(const QString& caption, const QStringList& subItems);
    // A kept row's new texts (a liquidation cascade's row as it grows).
    void replace(qint64 id, const QStringList& subItems);
    void clear();

    history::ExportResult exportTo(const QString& csvPath);
    history::HistoryStore& store() { return store_; }
    // The chart's tables in the same store.
    history::ChartHistory& chart() { return chart_; }
    // The id of the row kept last; 0 before any.
    qint64 lastKeptId() const { return lastKeptId_; }

    // Rows carry no kind of their own; their texts tell it.
    static history::RowKind kindOf(const QString& caption, const QStringList& subItems);

private:
    void stopAfterReadFailure();

    EventListModel& list_;
    Report report_;
    history::HistoryStore store_;
    history::ChartHistory chart_{store_};
    qint64 lastKeptId_ = 0;
    qint64 olderThan_ = history::HistoryStore::Newest; // paging cursor
    bool writing_ = false;
};

// "History not saved: <reason>"
QString historyNotSaved(const QString& reason);

// The user's data folder for the usual settings file. In portable use
// (whales.ini beside the program, or --config) beside the settings file:
// history.sqlite for a file named whales.ini, else the settings file's name
// followed by ".history.sqlite" (desk.ini: desk.ini.history.sqlite).
QString historyFilePath(const std::filesystem::path& settingsPath, bool portable);

} // namespace tw
