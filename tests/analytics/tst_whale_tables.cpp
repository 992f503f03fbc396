// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlertLevels.h"
#include "ImpactWords.h"
#include "SentimentWords.h"
#include "SideTotals.h"

#include <QTest>
#include <climits>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

// The view's length is passed along, so the result does not depend on a terminating NUL, and an
// empty view compares equal to the default QString() that the tables use for "no text".
QString text(std::string_view sv) {
    return QString::fromLatin1(sv.data(), static_cast<qsizetype>(sv.size()));
}

// A total whose low 32 bits read as the given signed value, past 2^32.
quint64 wrapped(std::int32_t low) {
    // The cast to unsigned comes first, because a negative value would otherwise be sign-extended
    // to 64 bits and borrow from the high word. wrapped(5) is 4294967301.
    return (quint64{1} << 32) + static_cast<std::uint32_t>(low);
}

} // namespace

// Qt Test pairs these slots by name: the _data slot fills a table, then its partner runs once for
// each row. Column names and types must match the QFETCH calls, or the fetch aborts at run time.
class TestWhaleTables : public QObject {
    Q_OBJECT
private slots:
    void lowBitsReadSigned_data();
    void lowBitsReadSigned();
    void levels_data();
    void levels();
    void levelSounds_data();
    void levelSounds();
    void milestones_data();
    void milestones();
    void impactWords_data();
    void impactWords();
    void sentimentWords_data();
    void sentimentWords();
};

void TestWhaleTables::lowBitsReadSigned_data() {
    QTest::addColumn<quint64>("total");
    QTest::addColumn<qint32>("low");
    QTest::newRow("small") << quint64{150000} << 150000;
    QTest::newRow("2^31-1") << quint64{2147483647} << 2147483647;
    // From here on bit 31 is set, so the signed reading turns negative: 2147483648 becomes
    // INT_MIN, and 3000000000 becomes 3000000000 - 4294967296 = -1294967296.
    QTest::newRow("2^31") << quint64{2147483648u} << INT_MIN;
    QTest::newRow("3000000000") << quint64{3000000000u} << -1294967296;
    QTest::newRow("2^32+5") << wrapped(5) << 5;
    QTest::newRow("all ones") << ~quint64{0} << -1;
}

void TestWhaleTables::lowBitsReadSigned() {
    QFETCH(quint64, total);
    QFETCH(qint32, low);
    QCOMPARE(tw::lowSigned32(total), low);
}

// Expected bands for a signed reading. The two topmost rows share level 5 and differ in the side
// alone: 8500001 to 10000000 counts as the buy side, anything higher does not.
void TestWhaleTables::levels_data() {
    QTest::addColumn<qint32>("v");
    QTest::addColumn<int>("level"); // 0: no alert
    QTest::addColumn<bool>("alert");
    QTest::addColumn<bool>("buySide");

    struct Row {
        // Lowest value of the band, which runs up to one below the next row's value. The rows must
        // therefore stay in ascending order.
        std::int32_t from;
        int level;
        bool alert;
        bool buySide;
    };
    // clang-format off
    const Row rows[] = {
        {       0, 0, false, true},
        {  100000, 1, false, true},
        {  400000, 2, true,  true},
        { 1000000, 3, true,  true},
        { 4000000, 4, true,  true},
        { 8500001, 5, true,  true},
        {10000001, 5, true,  false},
    };
    // clang-format on
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        QTest::addRow("%d", row.from) << row.from << row.level << row.alert << row.buySide;
        // Each bound is also probed from below, where the previous row's answer must still hold:
        // 400000 expects level 2 with an alert, 399999 level 1 without one. The first row has no
        // predecessor, so -1 gets its own row further down.
        if (i > 0) {
            const Row& below = rows[i - 1];
            QTest::addRow("%d", row.from - 1)
                << row.from - 1 << below.level << below.alert << below.buySide;
        }
    }
    QTest::newRow("max") << INT_MAX << 5 << true << false;
    // Negative readings do not fall into the "no alert" band next to zero; they are expected to
    // answer like the largest values, at level 5 on the side that is not buying.
    QTest::newRow("-1") << -1 << 5 << true << false;
    QTest::newRow("min") << INT_MIN << 5 << true << false;
}

void TestWhaleTables::levels() {
    QFETCH(qint32, v);
    QFETCH(int, level);
    QFETCH(bool, alert);
    QFETCH(bool, buySide);
    const auto found = tw::levelAlertFor(v);
    // Level 0 stands for an empty result, so the test ends here before anything is dereferenced,
    // and the other two expected columns are not looked at.
    if (level == 0) {
        QVERIFY(!found);
        return;
    }
    QVERIFY(found);
    QCOMPARE(found->level, level);
    QCOMPARE(found->alert, alert);
    QCOMPARE(found->buySide, buySide);
}

void TestWhaleTables::levelSounds_data() {
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("buySide");
    QTest::addColumn<QString>("file");
    for (int level = 1; level <= 5; ++level) {
        QTest::addRow("%d bull", level) << level << true << u"Level%1Bull.wav"_s.arg(level);
        QTest::addRow("%d bear", level) << level << false << u"Level%1Bear.wav"_s.arg(level);
    }
    // The levels just outside 1 to 5 have no sound, and the expected file name is empty.
    QTest::newRow("0") << 0 << true << QString();
    QTest::newRow("6") << 6 << false << QString();
}

void TestWhaleTables::levelSounds() {
    QFETCH(int, level);
    QFETCH(bool, buySide);
    QFETCH(QString, file);
    QCOMPARE(text(tw::levelSoundFile(level, buySide)), file);
}

// Captions are matched as exact text and not as numbers: "5" is a milestone, while "05", " 5" and
// "5 " are not. The enum travels through the table as an int and is cast the same way in
// milestones().
void TestWhaleTables::milestones_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("milestone");
    const auto none = static_cast<int>(tw::Milestone::None);
    QTest::newRow("5") << u"5"_s << static_cast<int>(tw::Milestone::BigMove);
    for (const QString& plain : {u"10"_s, u"20"_s, u"49"_s, u"99"_s})
        QTest::addRow("%s", qPrintable(plain)) << plain << static_cast<int>(tw::Milestone::Plain);
    // Quotes in the row name keep the empty caption and the ones with spaces recognisable in the
    // test output.
    for (const QString& other :
         {u""_s, u"4"_s, u"6"_s, u"11"_s, u"50"_s, u"100"_s, u"05"_s, u" 5"_s, u"5 "_s})
        QTest::addRow("'%s'", qPrintable(other)) << other << none;
}

void TestWhaleTables::milestones() {
    QFETCH(QString, caption);
    QFETCH(int, milestone);
    // The view borrows the caption's UTF-16 data, so the fetched string has to outlive the call
    // below.
    const QStringView view(caption);
    QCOMPARE(
        static_cast<int>(tw::milestoneFor({view.utf16(), static_cast<std::size_t>(view.size())})),
        milestone);
}

// The two word columns differ in one band alone, 4500001 to 6000000, where leading buys give
// "moderate" and everything else "Moderate". The capital letter is thus part of what is checked.
void TestWhaleTables::impactWords_data() {
    QTest::addColumn<quint64>("buys");
    QTest::addColumn<quint64>("sells");
    QTest::addColumn<QString>("word");

    struct Row {
        std::int32_t from;
        const char* buysLead;
        const char* otherwise;
    };
    // clang-format off
    const Row rows[] = {
        {        0, "Low",         "Low"},
        {   350001, "Mild",        "Mild"},
        {  4500001, "moderate",    "Moderate"},
        {  6000001, "Severe",      "Severe"},
        { 10000001, "Devestating", "Devestating"},
        {100000000, "Dragon",      "Dragon"},
        {1000000000, "",           ""},
    };
    // clang-format on
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        // Each bound from both sides, and one below it, led by each side.
        for (int below = 0; below <= (i > 0 ? 1 : 0); ++below) {
            // The value is taken from row i in both passes, but one below the bound the word comes
            // from the row before: i = 2 with below = 1 tests 4500000 and expects "Mild".
            const Row& row = below ? rows[i - 1] : rows[i];
            const auto v = static_cast<quint64>(rows[i].from - below);
            QTest::addRow("buys lead %llu", v)
                << v << quint64{0} << QString::fromLatin1(row.buysLead);
            QTest::addRow("sells lead %llu", v)
                << quint64{0} << v << QString::fromLatin1(row.otherwise);
        }
    }
    QTest::newRow("5000000 vs 100") << quint64{5000000} << quint64{100} << u"moderate"_s;
    QTest::newRow("100 vs 5000000") << quint64{100} << quint64{5000000} << u"Moderate"_s;
    // The ties show that the band follows neither the sum nor the difference. Here the sum,
    // 700000, would read "Mild"; in the next row the difference, 0, would read "Low".
    QTest::newRow("tie 350000") << quint64{350000} << quint64{350000} << u"Low"_s;
    QTest::newRow("tie 5000000 takes the sell column")
        << quint64{5000000} << quint64{5000000} << u"Moderate"_s;
    // The sum would be 1000000000 and have no word, so this row also pins the choice to the larger
    // side.
    QTest::newRow("999999999") << quint64{999999999} << quint64{1} << u"Dragon"_s;
    // 2^31 reads as INT_MIN in the low 32 bits, and a negative reading has no impact word. The
    // next row wraps past 2^32 and is judged as 42.
    QTest::newRow("negative reading") << quint64{2147483648u} << quint64{0} << QString();
    QTest::newRow("wrapped to small") << wrapped(42) << quint64{0} << u"Low"_s;
}

void TestWhaleTables::impactWords() {
    QFETCH(quint64, buys);
    QFETCH(quint64, sells);
    QFETCH(QString, word);
    QCOMPARE(text(tw::impactWord(buys, sells)), word);
}

void TestWhaleTables::sentimentWords_data() {
    QTest::addColumn<quint64>("buys");
    QTest::addColumn<quint64>("sells");
    QTest::addColumn<QString>("word");

    struct Row {
        // Starts at 1 because zero against zero is a tie, which has a word of its own. From 1 to
        // 99999 the expected word is empty.
        std::int32_t from;
        const char* sellsLarger;
        const char* buysLarger;
    };
    // clang-format off
    const Row rows[] = {
        {       1, "",                  ""},
        {  100000, "Bearish",           "Bullish"},
        { 1000000, "Extremely Bearish", "Extremely Bullish"},
        { 2500000, "Insanely Bearish",  "Insanely Bullish"},
        { 4600000, "Raging Bear",       "Raging Bull"},
        {55000001, "Bearish Rampage",   "Bullish Rampage"},
    };
    // clang-format on
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        // Same scheme as for the impact words: the bound itself, then one below it with the
        // previous row's word, so 99999 still expects none.
        for (int below = 0; below <= (i > 0 ? 1 : 0); ++below) {
            const Row& row = below ? rows[i - 1] : rows[i];
            const auto v = static_cast<quint64>(rows[i].from - below);
            QTest::addRow("sells %llu", v)
                << quint64{0} << v << QString::fromLatin1(row.sellsLarger);
            QTest::addRow("buys %llu", v) << v << quint64{0} << QString::fromLatin1(row.buysLarger);
        }
    }
    // Equal totals give "Borish" whatever their size, even at 500000, where either side leading
    // would have had a band word.
    QTest::newRow("tie at zero") << quint64{0} << quint64{0} << u"Borish"_s;
    QTest::newRow("tie") << quint64{500000} << quint64{500000} << u"Borish"_s;
    QTest::newRow("tie past 2^32") << wrapped(7) << wrapped(7) << u"Borish"_s;
    // The difference is just 1, which would have no word; the larger total alone picks the band.
    QTest::newRow("smaller side ignored")
        << quint64{999999} << quint64{1000000} << u"Extremely Bearish"_s;
    QTest::newRow("2^31-1 buys") << quint64{2147483647} << quint64{0} << u"Bullish Rampage"_s;
    // Unlike the impact words, totals with bit 31 set still reach the top band. The row after this
    // one also rules out a signed comparison of the sides, since -1294967296 against 5 would make
    // the sells larger.
    QTest::newRow("3000000000 sells") << quint64{5} << quint64{3000000000u} << u"Bearish Rampage"_s;
    QTest::newRow("3000000000 buys") << quint64{3000000000u} << quint64{5} << u"Bullish Rampage"_s;
    // The low 32 bits read 99999, one short of the first band with a word, although the full total
    // is above 2^32.
    QTest::newRow("wrapped into no word") << wrapped(99999) << quint64{0} << QString();
}

void TestWhaleTables::sentimentWords() {
    QFETCH(quint64, buys);
    QFETCH(quint64, sells);
    QFETCH(QString, word);
    QCOMPARE(text(tw::sentimentWord(buys, sells)), word);
}

// No application object is created; the lookups need no event loop.
QTEST_APPLESS_MAIN(TestWhaleTables)
#include "tst_whale_tables.moc"
