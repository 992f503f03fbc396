// SPDX-License-Identifier: GPL-3.0-or-later
#include "JsonReader.h"

#include <QTest>

using tw::json::Document;
using tw::json::Error;
using tw::json::Kind;
using tw::json::TextBuffer;
using tw::json::Value;

// Checks the JSON reader: what it accepts and refuses, how values turn into integers and texts,
// and how members and array elements are found. A Document parses a text and returns a Value, from
// which further Values are reached by name or by enumeration; a Value that does not exist marks a
// failed parse or a missing member. Table-driven slots take their rows from the _data slot of the
// same name. Member lookups carry state from one call to the next, so several tests depend on the
// order in which names are asked. This line lets std::string be a column type in those tables.
Q_DECLARE_METATYPE(std::string)

class TestJsonReader : public QObject {
    Q_OBJECT

private slots:
    void parsesPrefix_data();
    void parsesPrefix();
    void rejects_data();
    void rejects();
    void asInteger_data();
    void asInteger();
    void asText_data();
    void asText();
    void memberLookup();
    void repeatedLookups();
    void lookupsInAnyOrder_data();
    void lookupsInAnyOrder();
    void missingValuesAreErrors();
    void enumeratesArrays();
    void decodesEscapes();
    void deepNestingHasNoValue();
    void documentIsReusable();
};

void TestJsonReader::parsesPrefix_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("kind");
    QTest::newRow("object") << QByteArray(R"({"a":1})") << int(Kind::Object);
    QTest::newRow("array") << QByteArray("[1,2]") << int(Kind::Array);
    QTest::newRow("leading space") << QByteArray(" \r\n\t{}") << int(Kind::Object);
    // Parsing ends with the first complete value, so stray brackets after it do no harm. Data that
    // follows a message in the same buffer is not an error.
    QTest::newRow("trailing text ignored")
        << QByteArray(R"({"a":1}]}garbage{)") << int(Kind::Object);
    QTest::newRow("two values: first only")
        << QByteArray(R"({"x":1}{"data":[]})") << int(Kind::Object);
    // Names and strings in single quotes are accepted, as are bare names in the next row. Strict
    // JSON allows neither.
    QTest::newRow("single quotes") << QByteArray(R"({'table':'trade'})") << int(Kind::Object);
    QTest::newRow("unquoted names")
        << QByteArray(R"({table:"trade",data_1:[]})") << int(Kind::Object);
    QTest::newRow("string") << QByteArray(R"("text")") << int(Kind::String);
    QTest::newRow("integer") << QByteArray("-12") << int(Kind::Integer);
    QTest::newRow("number") << QByteArray("1.5e3") << int(Kind::Number);
    QTest::newRow("true") << QByteArray("true") << int(Kind::True);
    QTest::newRow("false") << QByteArray("false") << int(Kind::False);
    QTest::newRow("null") << QByteArray("null") << int(Kind::Null);
    // The number ends at the first character that cannot belong to it: 12 is read and abc is
    // ignored like other trailing text.
    QTest::newRow("number then letters") << QByteArray("12abc") << int(Kind::Integer);
}

void TestJsonReader::parsesPrefix() {
    QFETCH(QByteArray, text);
    QFETCH(int, kind);
    Document doc;
    // The text is handed over as pointer and length, so its end is given by the count and not by a
    // terminating null.
    const Value v = doc.parse({text.constData(), static_cast<std::size_t>(text.size())});
    QVERIFY(v.exists());
    // Kinds travel through the table as int, which spares registering the enum as a metatype.
    QCOMPARE(int(v.kind()), kind);
}

void TestJsonReader::rejects_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("spaces") << QByteArray("   ");
    // White space is skipped before a value, other bytes are not. The reader must not search ahead
    // for the brace that follows.
    QTest::newRow("frame header before brace") << QByteArray("\x81\x7E\x01\x2C{}");
    // Unlike trailing text, a missing end is an error: the array and the object are both still
    // open when the text runs out.
    QTest::newRow("truncated object") << QByteArray(R"({"table":"trade","data":[)");
    QTest::newRow("truncated string") << QByteArray(R"({"a":"b)");
    QTest::newRow("missing colon") << QByteArray(R"({"a" 1})");
    QTest::newRow("trailing comma") << QByteArray(R"({"a":1,})");
    QTest::newRow("bad literal") << QByteArray("tru");
    QTest::newRow("bad escape") << QByteArray(R"("\x")");
    QTest::newRow("bad unicode escape") << QByteArray(R"("\u12G4")");
    QTest::newRow("bare minus") << QByteArray("-");
    QTest::newRow("dot without digits") << QByteArray("1.");
    QTest::newRow("exponent without digits") << QByteArray("1e+");
    // The first brace opens an object, and the byte after it cannot start a name, so the parse
    // fails. The well-formed object further on must not be picked up instead.
    QTest::newRow("brace byte from a length") << QByteArray("{\x81~{\"table\":\"trade\"}");
    QTest::newRow("word") << QByteArray("hello");
}

void TestJsonReader::rejects() {
    QFETCH(QByteArray, text);
    Document doc;
    QVERIFY(!doc.parse({text.constData(), static_cast<std::size_t>(text.size())}).exists());
}

void TestJsonReader::asInteger_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("integer") << QByteArray("9123") << qint64(9123);
    QTest::newRow("negative") << QByteArray("-42") << qint64(-42);
    // Halves go to the even neighbour: 9123.5 and 9124.5 both give 9124. Adding 0.5 and cutting
    // would turn the second into 9125.
    QTest::newRow("half up to even") << QByteArray("9123.5") << qint64(9124);
    QTest::newRow("half down to even") << QByteArray("9124.5") << qint64(9124);
    QTest::newRow("below half") << QByteArray("9124.49") << qint64(9124);
    QTest::newRow("above half") << QByteArray("9124.51") << qint64(9125);
    QTest::newRow("negative half") << QByteArray("-2.5") << qint64(-2);
    QTest::newRow("exponent") << QByteArray("1.5e3") << qint64(1500);
    QTest::newRow("tiny") << QByteArray("0.0001266") << qint64(0);
    QTest::newRow("int64 max") << QByteArray("9223372036854775807") << qint64(INT64_MAX);
    // Too large a number is clamped to the largest int64. A plain cast of such a double would be
    // undefined behaviour.
    QTest::newRow("beyond int64") << QByteArray("1e30") << qint64(INT64_MAX);
    QTest::newRow("text integer") << QByteArray(R"("123")") << qint64(123);
    QTest::newRow("text negative integer") << QByteArray(R"("-7")") << qint64(-7);
    // A string converts when it holds a whole integer; otherwise the result is 0, with no error.
    // So "1.5" gives 0, not 1 or 2 as the bare number would.
    QTest::newRow("text fraction") << QByteArray(R"("1.5")") << qint64(0);
    QTest::newRow("text word") << QByteArray(R"("Buy")") << qint64(0);
    QTest::newRow("text empty") << QByteArray(R"("")") << qint64(0);
    QTest::newRow("true") << QByteArray("true") << qint64(1);
    QTest::newRow("false") << QByteArray("false") << qint64(0);
    // Fifteen digits still leave a double room for the exact .5, so this is a true half and goes
    // to the even 12345678901234.
    QTest::newRow("fifteen digits, half to even")
        << QByteArray("12345678901234.5") << qint64(12345678901234);
    QTest::newRow("sixteen digits") << QByteArray("1234567890123.455") << qint64(1234567890123);
    QTest::newRow("negative zero") << QByteArray("-0") << qint64(0);
    // Leading zeros are accepted, though strict JSON forbids them, and they do not make the number
    // octal.
    QTest::newRow("leading zeros") << QByteArray("-007") << qint64(-7);
    QTest::newRow("eighteen digits")
        << QByteArray("-999999999999999999") << qint64(-999999999999999999);
    // The magnitude is one more than INT64_MAX, so reading it as a positive int64 and negating
    // afterwards would overflow.
    QTest::newRow("int64 min") << QByteArray("-9223372036854775808") << qint64(INT64_MIN);
}

void TestJsonReader::asInteger() {
    QFETCH(QByteArray, text);
    QFETCH(qint64, expected);
    Document doc;
    const Value v = doc.parse({text.constData(), static_cast<std::size_t>(text.size())});
    QVERIFY(v.exists());
    QCOMPARE(qint64(v.asInteger()), expected);
}

void TestJsonReader::asText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("string") << QByteArray(R"("Buy")") << QByteArray("Buy");
    QTest::newRow("single-quoted") << QByteArray("'Sell'") << QByteArray("Sell");
    // Shorter than one eight-byte step: found byte by byte.
    QTest::newRow("short string, escaped quote") << QByteArray(R"("a\"b")") << QByteArray("a\"b");
    QTest::newRow("integer") << QByteArray("9123") << QByteArray("9123");
    // The text comes from the value and not from the source spelling, so the closing zero is lost.
    // A whole double, as in 9124.0, loses its point too.
    QTest::newRow("one decimal, trailing zero") << QByteArray("9123.50") << QByteArray("9123.5");
    QTest::newRow("four decimals") << QByteArray("0.1234") << QByteArray("0.1234");
    QTest::newRow("whole double") << QByteArray("9124.0") << QByteArray("9124");
    QTest::newRow("five decimals: general") << QByteArray("0.12345") << QByteArray("0.12345");
    QTest::newRow("seven decimals: general") << QByteArray("0.0001266") << QByteArray("0.0001266");
    // Below 1e-4 the exponent form is used, with at least two exponent digits, as printf's %g
    // writes it.
    QTest::newRow("tiny: exponent") << QByteArray("1.5e-7") << QByteArray("1.5e-07");
    // Sixteen digits are cut to fifteen by rounding the stored double, not the decimal text.
    // Rounding the digits by hand, with the last 5 going up, would give 8.9588377723971 instead.
    QTest::newRow("15 significant digits")
        << QByteArray("8.958837772397095") << QByteArray("8.95883777239709");
    QTest::newRow("large") << QByteArray("1e20") << QByteArray("1e+20");
    QTest::newRow("true") << QByteArray("true") << QByteArray("true");
    QTest::newRow("false") << QByteArray("false") << QByteArray("false");
    QTest::newRow("negative") << QByteArray("-0.5") << QByteArray("-0.5");
    // Texts that are already the answer come back as they are; the others
    // are written from their value.
    QTest::newRow("price as sent") << QByteArray("65114.25") << QByteArray("65114.25");
    QTest::newRow("six decimals") << QByteArray("1.000001") << QByteArray("1.000001");
    QTest::newRow("down to 1e-4") << QByteArray("-0.00012345") << QByteArray("-0.00012345");
    QTest::newRow("below 1e-4: exponent") << QByteArray("0.000012345") << QByteArray("1.2345e-05");
    QTest::newRow("fifteen digits")
        << QByteArray("12345.6789012345") << QByteArray("12345.6789012345");
    QTest::newRow("sixteen digits")
        << QByteArray("12345.67890123456") << QByteArray("12345.6789012346");
    // The value is unchanged by the zeros but the spelling is not canonical, so the source text
    // cannot be returned as it stands.
    QTest::newRow("leading zero") << QByteArray("007.25") << QByteArray("7.25");
    QTest::newRow("integer leading zero") << QByteArray("007") << QByteArray("7");
    // As an integer, zero has no sign. The next row has a fraction and is a double, which keeps
    // its negative zero and prints as -0.
    QTest::newRow("negative zero") << QByteArray("-0") << QByteArray("0");
    QTest::newRow("negative zero fraction") << QByteArray("-0.0") << QByteArray("-0");
    QTest::newRow("exponent, short") << QByteArray("1E2") << QByteArray("100");
    // This fits in int64 and must keep its last digits; going through a double with fifteen digits
    // would lose four of them.
    QTest::newRow("nineteen digits")
        << QByteArray("1234567890123456789") << QByteArray("1234567890123456789");
    // Ten times INT64_MAX does not fit an integer, so it is held as a double and written with
    // fifteen significant digits.
    QTest::newRow("beyond int64") << QByteArray("92233720368547758070")
                                  << QByteArray("9.22337203685478e+19");
}

void TestJsonReader::asText() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    Document doc;
    const Value v = doc.parse({text.constData(), static_cast<std::size_t>(text.size())});
    QVERIFY(v.exists());
    QCOMPARE(QByteArray::fromStdString(v.asText()), expected);
}

void TestJsonReader::memberLookup() {
    Document doc;
    // The names are double-quoted, single-quoted and bare, and dup appears twice with different
    // values to show which one wins.
    const std::string text = R"({"table":"trade",'x':1,y:null,"dup":1,"dup":2})";
    const Value v = doc.parse(text);
    TextBuffer buffer;
    QVERIFY(v.hasMember("table"));
    QVERIFY(!v.hasMember("Table"));
    QCOMPARE(v.memberText("table", buffer), std::string_view("trade"));
    // Asking for the text of a missing member gives an empty view and does not throw, unlike
    // asking a missing Value for its content.
    QCOMPARE(v.memberText("missing", buffer), std::string_view());
    QCOMPARE(v.memberText("x", buffer), std::string_view("1"));
    QVERIFY(!v.member("missing").exists());
    QVERIFY(!v.member("y").exists());         // null is no value
    QCOMPARE(v.member("dup").asInteger(), 1); // the first of equal names
}

void TestJsonReader::repeatedLookups() {
    // The last lookup is remembered: asking again, another object, another
    // parse or a name held in a buffer that changes must not reuse it.
    Document doc;
    // Objects a and b share the name price, with different values. In d the longer name comes
    // first and begins with the shorter one, so comparing a prefix alone would return 5 where 6 is
    // right.
    const std::string text =
        R"({"a":{"price":1,"size":2},"b":{"price":3},"c":{"a_rather_long_member_name":4},)"
        R"("d":{"a_rather_long_member_name_too":5,"a_rather_long_member_name":6}})";
    const Value v = doc.parse(text);
    const Value a = v.member("a");
    const Value b = v.member("b");
    QCOMPARE(a.member("price").asInteger(), 1);
    QCOMPARE(a.member("price").asInteger(), 1);
    QCOMPARE(b.member("price").asInteger(), 3);
    QCOMPARE(a.member("price").asInteger(), 1);
    QVERIFY(!b.member("size").exists());
    QCOMPARE(a.member("size").asInteger(), 2);
    std::string name = "price";
    QCOMPARE(a.member(name).asInteger(), 1);
    // The same string object now spells another name. A lookup remembered by the address of the
    // name, not its characters, would return the price again.
    name = "sizes";
    name.pop_back();
    QCOMPARE(a.member(name).asInteger(), 2);
    QCOMPARE(v.member("c").member("a_rather_long_member_name").asInteger(), 4);
    QCOMPARE(v.member("d").member("a_rather_long_member_name").asInteger(), 6);
    QCOMPARE(v.member("d").member("a_rather_long_member_name_too").asInteger(), 5);

    // The members are in the opposite order to the first text. A position remembered from there
    // would give 7 for price instead of 8.
    const std::string other = R"({"a":{"size":7,"price":8}})";
    const Value w = doc.parse(other);
    QCOMPARE(w.member("a").member("price").asInteger(), 8);
    QCOMPARE(w.member("a").member("size").asInteger(), 7);
}

// Lookups resume after the member found last; each row's names are asked in
// turn, and each must give what a scan from the first member gives.
void TestJsonReader::lookupsInAnyOrder_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected"); // "-": no such member
    // Mostly a forward walk, but tid is asked before hash, which stands in front of it. The search
    // then has to wrap round to the start, as it does for the last coin.
    QTest::newRow("document order")
        << std::string(R"({"coin":"BTC","side":"B","px":"1","sz":"2","time":3,"hash":"h","tid":4})")
        << QStringList{"coin", "side", "px", "sz", "time", "tid", "hash", "coin"}
        << QStringList{"BTC", "B", "1", "2", "3", "4", "h", "BTC"};
    // After b is found at the second place, resuming meets the second a first. The answer must
    // still be 1, because the first of equal names counts.
    QTest::newRow("equal name after the one found")
        << std::string(R"({"a":1,"b":2,"a":3})") << QStringList{"b", "a", "b", "a"}
        << QStringList{"2", "1", "2", "1"};
    // After c the next b ahead holds 4, but the earlier one holds 2 and wins.
    QTest::newRow("equal name before the one found")
        << std::string(R"({"a":1,"b":2,"c":3,"b":4})") << QStringList{"a", "c", "b"}
        << QStringList{"1", "3", "2"};
    QTest::newRow("equal names once escaped") << std::string(R"({"a":1,"b":2,"\u0061":3})")
                                              << QStringList{"b", "a"} << QStringList{"2", "1"};
    QTest::newRow("equal empty names")
        << std::string(R"({"":1,"b":2,"":3})") << QStringList{"b", ""} << QStringList{"2", "1"};
    // A failed search for z must leave the remembered position usable for the names asked after
    // it.
    QTest::newRow("missing name between")
        << std::string(R"({"a":1,"b":2,"c":3})") << QStringList{"b", "z", "a", "c", "b"}
        << QStringList{"2", "-", "1", "3", "2"};
    // Equal length is not enough for a match: py lies ahead of sz, while px needs a wrap to the
    // start.
    QTest::newRow("same length, other name")
        << std::string(R"({"px":1,"sz":2,"py":3})") << QStringList{"sz", "py", "px"}
        << QStringList{"2", "3", "1"};
    // Wide objects: the names' filter fills up and must not hide an equal name.
    std::string wide = "{";
    QStringList names;
    QStringList expected;
    // Each turn leaves a comma at the end, so the two repeated names can be appended directly.
    for (int i = 0; i < 80; ++i)
        wide += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    wide += R"("k5":500,"k79":7900})";
    // Once k79 is found, the search for k5 meets the later copy with 500 first, yet the answer
    // must be 5.
    QTest::newRow("wide object, equal names")
        << wide << QStringList{"k70", "k79", "k5", "k6"} << QStringList{"70", "79", "5", "6"};
    std::string distinct = "{";
    // Here the comma goes in front of each member but the first, because the closing brace follows
    // and the reader refuses a trailing comma.
    for (int i = 0; i < 80; ++i)
        distinct += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    distinct += "}";
    QTest::newRow("wide object, distinct names")
        << distinct << QStringList{"k3", "k4", "k79", "k0", "k40", "k41", "k80"}
        << QStringList{"3", "4", "79", "0", "40", "41", "-"};
}

void TestJsonReader::lookupsInAnyOrder() {
    QFETCH(std::string, text);
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    Document doc;
    const Value v = doc.parse(text);
    QVERIFY(v.exists());
    // One Value serves the whole row. A fresh parse per name would drop the remembered position
    // and test nothing about order.
    for (qsizetype i = 0; i < names.size(); ++i) {
        const std::string name = names[i].toStdString();
        const Value m = v.member(name);
        // The text is asked for only when the member exists, so a wrong miss shows up as "-" in
        // the comparison and not as an exception.
        const QString got = m.exists() ? QString::fromStdString(m.asText()) : QStringLiteral("-");
        QCOMPARE(got, expected[i]);
    }
}

void TestJsonReader::missingValuesAreErrors() {
    Document doc;
    const std::string text = R"({"a":[1],"n":null})";
    const Value v = doc.parse(text);
    TextBuffer buffer;
    // The lookup itself does not throw. It returns a Value that does not exist, and the error
    // comes when content is asked of it.
    QVERIFY_THROWS_EXCEPTION(Error, v.member("missing").asInteger());
    QVERIFY_THROWS_EXCEPTION(Error, v.member("missing").textInto(buffer));
    // A null member behaves like a missing one, so reading it as an integer is an error and not 0.
    QVERIFY_THROWS_EXCEPTION(Error, v.member("n").asInteger());
    QVERIFY_THROWS_EXCEPTION(Error, Value().hasMember("a"));
    QVERIFY_THROWS_EXCEPTION(Error, v.member("a").hasMember("a")); // an array has no members
    QVERIFY_THROWS_EXCEPTION(Error, v.member("a").memberText("a", buffer));
    // Elements belong to arrays; an object is refused instead of being treated as an empty list.
    QVERIFY_THROWS_EXCEPTION(Error, v.elements());
    QVERIFY_THROWS_EXCEPTION(Error, v.member("missing").elements());
    // Members of what is not an object are simply not there.
    QVERIFY(!v.member("a").member("x").exists());
}

void TestJsonReader::enumeratesArrays() {
    Document doc;
    // The first element contains commas and brackets of its own. Enumeration must pass over it as
    // one item, giving four elements and not more.
    const std::string text = R"([{"p":1,"q":[1,2,{"r":3}]},2,[],"s"])";
    const Value v = doc.parse(text);
    QStringList kinds;
    for (const Value e : v.elements())
        kinds << QString::number(int(e.kind()));
    QCOMPARE(kinds,
             (QStringList{QString::number(int(Kind::Object)), QString::number(int(Kind::Integer)),
                          QString::number(int(Kind::Array)), QString::number(int(Kind::String))}));
    int count = 0;
    // Before C++23 the temporary Value returned by parse is gone when the loop starts, so the
    // range from elements must not refer back to it.
    for (const Value e : doc.parse("[]").elements()) {
        Q_UNUSED(e);
        ++count;
    }
    QCOMPARE(count, 0);
}

void TestJsonReader::decodesEscapes() {
    Document doc;
    // In a raw string the compiler leaves the backslashes alone, so the reader is the one that
    // decodes them.
    const std::string text =
        R"({"k\"ey":"a\"b\\c\/d\n\u00e9\ud83d\ude00",'s':'it\'s',"lone":"\ud800"})";
    const Value v = doc.parse(text);
    QVERIFY(v.exists());
    // The name is looked up in its decoded form. The pair d83d, de00 joins to one code point,
    // 0x10000 + (0x3d << 10) + 0x200 = 0x1F600, which takes four bytes in UTF-8; encoding the
    // halves separately would give six.
    QCOMPARE(v.member("k\"ey").asText(), std::string("a\"b\\c/d\n\xC3\xA9\xF0\x9F\x98\x80"));
    QCOMPARE(v.member("s").asText(), std::string("it's"));
    // Half of a surrogate pair has no UTF-8 form, so it becomes U+FFFD, the replacement character,
    // and the parse still succeeds.
    QCOMPARE(v.member("lone").asText(), std::string("\xEF\xBF\xBD"));
}

void TestJsonReader::deepNestingHasNoValue() {
    Document doc;
    // The limit is inclusive: MaxDepth nested arrays parse, one more does not. The brackets are
    // balanced, so depth alone decides.
    const std::string deep =
        std::string(Document::MaxDepth + 1, '[') + std::string(Document::MaxDepth + 1, ']');
    QVERIFY(!doc.parse(deep).exists());
    const std::string fits =
        std::string(Document::MaxDepth, '[') + std::string(Document::MaxDepth, ']');
    // The same Document has just refused a text, so this also shows that a failed parse does not
    // spoil the next one.
    QVERIFY(doc.parse(fits).exists());
}

void TestJsonReader::documentIsReusable() {
    Document doc;
    // The escapes mean that AB stands nowhere in the source, so the text has to be decoded.
    const std::string first = R"({"a":"\u0041\u0042"})";
    QCOMPARE(doc.parse(first).member("a").asText(), std::string("AB"));
    const std::string second = R"({"b":2})";
    const Value v = doc.parse(second);
    // The second parse must leave nothing of the first behind, neither its members nor its decoded
    // text.
    QVERIFY(!v.member("a").exists());
    QCOMPARE(v.member("b").asInteger(), 2);
}

QTEST_APPLESS_MAIN(TestJsonReader)
#include "tst_json_reader.moc"
