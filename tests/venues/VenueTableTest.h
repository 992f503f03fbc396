// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The two tables every venue adapter's test runs: recorded frames (rows
// from the test's own recorded_data()) and the constructed cases of the
// venue's <venue>_synthetic.jsonl. A test derives from this and adds its
// recorded_data() and venue-specific slots.

#include "VenueCases.h"

#include <QObject>

namespace tw::test {

class VenueTableTest : public QObject {
    Q_OBJECT

public:
    explicit VenueTableTest(std::string_view venue)
        : venue_(venue), cases_(QString::fromLatin1(venue.data(), qsizetype(venue.size())) +
                                QStringLiteral("_synthetic.jsonl")) {}

private slots:
    void recorded() { checkRecordedRow(venue_); }
    void synthetic_data() { addCaseRows(venue_, cases_); }
    void synthetic() { checkCaseRow(venue_); }

private:
    std::string_view venue_;
    QString cases_;
};

} // namespace tw::test
