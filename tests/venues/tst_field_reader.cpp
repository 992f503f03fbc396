// SPDX-License-Identifier: GPL-3.0-or-later
#include "FieldReader.h"

#include <QTest>
#include <charconv>
#include <cmath>
#include <string>

using tw::json::Document;

// Compares decimalOf, which reads a JSON string field as a number, with std::from_chars on the
// same text. Each row is one text; the test works out the expected value itself and then wants the
// same result, or the same refusal, from the field reader. The declaration lets std::string be a
// test column.
Q_DECLARE_METATYPE(std::string)

class TestFieldReader : public QObject {
    Q_OBJECT

private slots:
    void decimalOf_data();
    void decimalOf();
};

// Each field sent as a string reads as std::from_chars reads its text, bit
// for bit, or not at all.
void TestFieldReader::decimalOf_data() {
    // The texts mix plain decimals, exponents, malformed input and digit counts around the limit
    // of a double. For instance 9007199254740993 is 2^53 + 1, which a double cannot hold exactly.
    QTest::addColumn<std::string>("text");
    for (const char* text : {"65114.2",
                             "-65114.25",
                             "0",
                             "-0",
                             "-0.0",
                             "00012.50",
                             "5.",
                             ".5",
                             "-.5",
                             "1",
                             "0.1",
                             "0.3",
                             "123456789012345",
                             "1234567890123456",
                             "0.000000000000001",
                             "0.0000000000000001",
                             "999999999999999.9",
                             "1e5",
                             "1E-7",
                             "1e16",
                             "1000000000000001",
                             "inf",
                             "nan",
                             "+1",
                             "",
                             "-",
                             ".",
                             "1.2.3",
                             "0x10",
                             " 1",
                             "1 ",
                             "12a",
                             "9007199254740993",
                             "1.0000000000000002",
                             "0.1234567",
                             "65114.20000000001"})
        QTest::newRow(text) << std::string(text);
}

void TestFieldReader::decimalOf() {
    QFETCH(std::string, text);
    // Stays empty when the text must be refused.
    std::optional<double> expected;
    {
        double value = 0;
        const char* last = text.data() + text.size();
        const auto [ptr, ec] = std::from_chars(text.data(), last, value);
        // All of the text must be used: "12a" stops after 12 and "1.2.3" after 1.2, so both are
        // refused. The size limit also turns away "inf" and "nan", which from_chars accepts, since
        // a comparison with nan is false.
        if (ec == std::errc() && ptr == last && std::fabs(value) <= tw::venues::MaxDecimal)
            expected = value;
    }
    Document doc;
    // The text is not escaped, so a new row must not contain a quote, a backslash or a control
    // character.
    const std::string quoted = R"({"v":")" + text + R"("})";
    const auto got = tw::venues::decimalOf(doc.parse(quoted).member("v"));
    // Returns on a mismatch, so the lines below never dereference an empty result.
    QCOMPARE(got.has_value(), expected.has_value());
    // The sign is checked apart because -0.0 == 0.0 is true; "-0" would otherwise pass as plain
    // zero.
    if (expected)
        QCOMPARE(std::signbit(*got), std::signbit(*expected));
    // Uses == on purpose, since QCOMPARE would accept a small difference and miss an error in the
    // last bit.
    if (expected)
        QVERIFY(*got == *expected);
}

QTEST_APPLESS_MAIN(TestFieldReader)
#include "tst_field_reader.moc"
