// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameBuilder.h"
#include "FrameDecoder.h"

#include <QTest>

using tw::test::headerOnly;
using tw::test::LengthForm;
using tw::test::serverFrame;
using tw::test::textFrame;
using tw::ws::FrameDecoder;
using tw::ws::Opcode;
using tw::ws::Violation;

// Checks that the frame decoder turns WebSocket bytes into the expected sink events and
// violations, and that client frames are encoded with a mask. One table of streams, events and
// violations drives three tests: the stream fed whole, cut in two at each position, and byte by
// byte. The decoder pushes its results into RecordingSink, whose return value can stop it.
// Registering Violation as a metatype lets it be a column of that table.
Q_DECLARE_METATYPE(Violation)

namespace {

// Flattens each callback into one "kind:payload" string, so order, kind and content are checked by
// comparing two lists.
class RecordingSink final : public tw::ws::FrameSink {
public:
    QList<QByteArray> events;
    int stopAfter = -1; // stop when this many events were seen

    bool onTextMessage(std::string_view payload) override {
        events << "text:" + QByteArray(payload.data(), qsizetype(payload.size()));
        // The event is stored before the decision, so the one that stops the decoder is in the
        // list too. With stopAfter 1 the first event already returns false (1 < 1); a negative
        // value never stops.
        return stopAfter < 0 || events.size() < stopAfter;
    }
    bool onControlFrame(Opcode opcode, std::string_view payload) override {
        // Whatever is neither ping nor pong is labelled close.
        const char* name = opcode == Opcode::Ping   ? "ping:"
                           : opcode == Opcode::Pong ? "pong:"
                                                    : "close:";
        events << name + QByteArray(payload.data(), qsizetype(payload.size()));
        return stopAfter < 0 || events.size() < stopAfter;
    }
};

// Borrows the bytes without copying. A temporary passed to it lives until the end of the full
// expression, which covers a feed call but not a stored view.
std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// A payload that begins like JSON; size 0 gives an empty array, which has no first byte to set.
QByteArray filled(qsizetype size, char first = '{') {
    QByteArray out(size, 'x');
    if (size > 0)
        out[0] = first;
    return out;
}

} // namespace

class TestFrameDecoder : public QObject {
    Q_OBJECT

private slots:
    void decodes_data();
    void decodes();
    // Both feeding variants share the rows of decodes, so a new row is tested in all three ways.
    void decodesAcrossEverySplit_data() { decodes_data(); }
    void decodesAcrossEverySplit();
    void decodesByteByByte_data() { decodes_data(); }
    void decodesByteByByte();
    void stopsWhenTheSinkStops();
    void halfFrameIsHeldNotDelivered();
    void resetForgetsEverything();
    void encodesMaskedClientFrames_data();
    void encodesMaskedClientFrames();
};

// In a row with a violation, events lists what must have been delivered before the decoder gave
// up.
void TestFrameDecoder::decodes_data() {
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QList<QByteArray>>("events");
    QTest::addColumn<Violation>("violation");

    const QByteArray trade = R"({"table":"trade","action":"insert","data":[]})";
    QTest::newRow("small text") << textFrame(trade) << QList<QByteArray>{"text:" + trade}
                                << Violation::None;
    // 123 is 0x7B, the code of "{", so the length byte looks like the start of the payload.
    const QByteArray m123 = filled(123);
    QTest::newRow("123-byte message")
        << textFrame(m123) << QList<QByteArray>{"text:" + m123} << Violation::None;
    const QByteArray m200 = filled(200);
    QTest::newRow("16-bit length")
        << textFrame(m200) << QList<QByteArray>{"text:" + m200} << Violation::None;
    // 379 = 0x017B: the low length byte is "{".
    const QByteArray m379 = filled(379);
    QTest::newRow("length byte 123")
        << textFrame(m379) << QList<QByteArray>{"text:" + m379} << Violation::None;
    // Above 65535, so the length takes eight bytes.
    const QByteArray m70k = filled(70000);
    QTest::newRow("64-bit length")
        << textFrame(m70k) << QList<QByteArray>{"text:" + m70k} << Violation::None;
    // A length of 2 written in eight bytes must be accepted.
    QTest::newRow("64-bit form of a short length")
        << serverFrame(0x1, "{}", true, 0, false, LengthForm::Bits64)
        << QList<QByteArray>{"text:{}"} << Violation::None;
    QTest::newRow("empty text") << textFrame({}) << QList<QByteArray>{"text:"} << Violation::None;
    QTest::newRow("two in one read")
        << textFrame("{1}") + textFrame("{2}") << QList<QByteArray>{"text:{1}", "text:{2}"}
        << Violation::None;
    QTest::newRow("fragmented text")
        << textFrame("{\"a\":", false) + serverFrame(0x0, "[1,", false) + serverFrame(0x0, "2]}")
        << QList<QByteArray>{"text:{\"a\":[1,2]}"} << Violation::None;
    // The ping comes out first, because the text is delivered only once its last fragment is in;
    // the ping must not disturb the part already collected.
    QTest::newRow("ping inside a fragmented message")
        << textFrame("{ab", false) + serverFrame(0x9, "hi") + serverFrame(0x0, "c}")
        << QList<QByteArray>{"ping:hi", "text:{abc}"} << Violation::None;
    QTest::newRow("ping") << serverFrame(0x9, "1234") << QList<QByteArray>{"ping:1234"}
                          << Violation::None;
    QTest::newRow("empty ping") << serverFrame(0x9, {}) << QList<QByteArray>{"ping:"}
                                << Violation::None;
    QTest::newRow("pong") << serverFrame(0xA, "x") << QList<QByteArray>{"pong:x"}
                          << Violation::None;
    // 0x03E8 is 1000, the normal closure code. The decoder itself reads on after a close frame;
    // ending there is up to the sink.
    QTest::newRow("close") << serverFrame(0x8, "\x03\xE8") + textFrame("{after}")
                           << QList<QByteArray>{"close:\x03\xE8", "text:{after}"}
                           << Violation::None;
    // The final "b}" continues a binary message, so it must be dropped with it and not be reported
    // as an unexpected continuation.
    QTest::newRow("binary ignored") << serverFrame(0x2, "{bin}") + serverFrame(0x2, "{a", false) +
                                           serverFrame(0x0, "b}") + textFrame("{t}")
                                    << QList<QByteArray>{"text:{t}"} << Violation::None;
    // The longest payload a control frame may carry; the 126-byte row below is the first one
    // refused.
    QTest::newRow("125-byte ping") << serverFrame(0x9, filled(125))
                                   << QList<QByteArray>{"ping:" + filled(125)} << Violation::None;

    // The good frame ahead of the masked one must still be delivered.
    QTest::newRow("masked frame") << textFrame("{1}") + serverFrame(0x1, "{2}", true, 0, true)
                                  << QList<QByteArray>{"text:{1}"} << Violation::MaskedFrame;
    // One bit at a time: 1, 2 and 4 become 0x10, 0x20 and 0x40 in the first byte.
    for (std::uint8_t rsv : {1, 2, 4})
        QTest::addRow("reserved bit %d", rsv)
            << serverFrame(0x1, "{}", true, rsv) << QList<QByteArray>{} << Violation::ReservedBits;
    // Both ends of the two undefined opcode ranges, 3 to 7 and 0xB to 0xF.
    for (std::uint8_t op : {3, 7, 0xB, 0xF})
        QTest::addRow("unknown opcode %d", op)
            << serverFrame(op, "{}") << QList<QByteArray>{} << Violation::UnknownOpcode;
    QTest::newRow("126-byte ping")
        << serverFrame(0x9, filled(126)) << QList<QByteArray>{} << Violation::ControlTooLong;
    QTest::newRow("fragmented ping")
        << serverFrame(0x9, "a", false) << QList<QByteArray>{} << Violation::FragmentedControl;
    QTest::newRow("continuation without start")
        << serverFrame(0x0, "{}") << QList<QByteArray>{} << Violation::UnexpectedContinuation;
    QTest::newRow("text inside fragmented text")
        << textFrame("{a", false) + textFrame("{b}") << QList<QByteArray>{}
        << Violation::UnfinishedMessage;
    // No payload follows, so the violation has to come from the announced length alone.
    QTest::newRow("over 16 MiB") << headerOnly(0x1, FrameDecoder::MaxMessageSize + 1)
                                 << QList<QByteArray>{} << Violation::MessageTooBig;
    // The second fragment is within the limit by itself; together they make 10 + Max - 5 = Max +
    // 5, so the sum has to be checked.
    QTest::newRow("over 16 MiB in fragments")
        << textFrame(filled(10), false) + headerOnly(0x0, FrameDecoder::MaxMessageSize - 5)
        << QList<QByteArray>{} << Violation::MessageTooBig;
    // This length would turn negative in a signed 64-bit integer and slip past a plain upper
    // limit.
    QTest::newRow("64-bit length with top bit") << headerOnly(0x1, 0x8000000000000000ull)
                                                << QList<QByteArray>{} << Violation::MessageTooBig;
}

void TestFrameDecoder::decodes() {
    QFETCH(QByteArray, stream);
    QFETCH(QList<QByteArray>, events);
    QFETCH(Violation, violation);
    FrameDecoder decoder;
    RecordingSink sink;
    // This sink never stops the decoder, so false can only mean a violation here.
    QCOMPARE(decoder.feed(view(stream), sink), violation == Violation::None);
    QCOMPARE(sink.events, events);
    QCOMPARE(decoder.violation(), violation);
}

void TestFrameDecoder::decodesAcrossEverySplit() {
    QFETCH(QByteArray, stream);
    QFETCH(QList<QByteArray>, events);
    QFETCH(Violation, violation);
    // Each cut feeds the whole stream again, so the work grows with the square of the length; this
    // leaves out the 70000-byte row.
    if (stream.size() > 2000)
        QSKIP("split positions of long rows are covered byte by byte");
    // Both ends are included, so an empty feed before or after the stream is covered too.
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        FrameDecoder decoder;
        RecordingSink sink;
        decoder.feed(view(stream.left(cut)), sink);
        decoder.feed(view(stream.mid(cut)), sink);
        QCOMPARE(sink.events, events);
        QCOMPARE(decoder.violation(), violation);
    }
}

void TestFrameDecoder::decodesByteByByte() {
    QFETCH(QByteArray, stream);
    QFETCH(QList<QByteArray>, events);
    QFETCH(Violation, violation);
    FrameDecoder decoder;
    RecordingSink sink;
    // The result of feed is ignored, so after a violation the rest of the row still goes in;
    // neither the events nor the violation may change then.
    for (const char byte : stream)
        decoder.feed({&byte, 1}, sink);
    QCOMPARE(sink.events, events);
    QCOMPARE(decoder.violation(), violation);
}

// False from feed with Violation::None means that the sink asked to stop. The stop must last: a
// later feed returns false as well and delivers nothing.
void TestFrameDecoder::stopsWhenTheSinkStops() {
    FrameDecoder decoder;
    RecordingSink sink;
    sink.stopAfter = 1;
    const QByteArray stream = serverFrame(0x8, {}) + textFrame("{x}");
    QVERIFY(!decoder.feed(view(stream), sink));
    QCOMPARE(decoder.violation(), Violation::None);
    QVERIFY(!decoder.feed(view(textFrame("{y}")), sink));
    QCOMPARE(sink.events, QList<QByteArray>{"close:"});
}

void TestFrameDecoder::halfFrameIsHeldNotDelivered() {
    FrameDecoder decoder;
    RecordingSink sink;
    // 300 bytes of payload need a 4-byte header, so the frame is 304 bytes and the cut at 150
    // falls inside the payload.
    const QByteArray frame = textFrame(filled(300));
    QVERIFY(!decoder.holdsPartialData());
    QVERIFY(decoder.feed(view(frame.left(150)), sink));
    QVERIFY(decoder.holdsPartialData());
    QVERIFY(sink.events.isEmpty());
    QVERIFY(decoder.feed(view(frame.mid(150)), sink));
    QCOMPARE(sink.events.size(), 1);
    QVERIFY(!decoder.holdsPartialData());
}

void TestFrameDecoder::resetForgetsEverything() {
    FrameDecoder decoder;
    RecordingSink sink;
    // Leaves 0x81, 0x05 and "{" in the decoder. Without the reset, the next frame's first bytes
    // would be taken as the missing four payload bytes.
    decoder.feed(view(textFrame("{abc}").left(3)), sink);
    decoder.reset();
    QVERIFY(decoder.feed(view(textFrame("{d}")), sink));
    QCOMPARE(sink.events, QList<QByteArray>{"text:{d}"});
    decoder.feed(view(serverFrame(0x3, {})), sink);
    QCOMPARE(decoder.violation(), Violation::UnknownOpcode);
    decoder.reset();
    QCOMPARE(decoder.violation(), Violation::None);
    QVERIFY(decoder.feed(view(textFrame("{e}")), sink));
}

// The lengths sit on both sides of each change of form. The header is 2 bytes plus the 4-byte key,
// and 2 or 8 more for an extended length: 6, 8 or 14.
void TestFrameDecoder::encodesMaskedClientFrames_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("headerLength");
    for (const auto& [length, header] :
         {std::pair{0, 6}, {1, 6}, {125, 6}, {126, 8}, {65535, 8}, {65536, 14}})
        QTest::addRow("%d bytes", length) << length << header;
}

void TestFrameDecoder::encodesMaskedClientFrames() {
    QFETCH(int, length);
    QFETCH(int, headerLength);
    QByteArray payload(length, '\0');
    // Neighbouring bytes differ, so a payload shifted by one or masked with the wrong key byte
    // fails the comparison.
    for (int i = 0; i < length; ++i)
        payload[i] = static_cast<char>(i * 7);
    const tw::ws::MaskKey key{0x11, 0x22, 0x33, 0x44};
    const std::string frame = tw::ws::clientFrame(Opcode::Pong, view(payload), key);
    QCOMPARE(int(frame.size()), headerLength + length);
    // 0x80 for a final frame, 0xA for pong.
    QCOMPARE(static_cast<unsigned char>(frame[0]), 0x8Au);
    QVERIFY(static_cast<unsigned char>(frame[1]) & 0x80); // masked
    // The key is the last part of the header, right before the payload, whatever the length form.
    QCOMPARE(std::string_view(frame).substr(std::size_t(headerLength) - 4, 4),
             std::string_view("\x11\x22\x33\x44"));
    QByteArray unmasked;
    for (int i = 0; i < length; ++i)
        unmasked.append(
            static_cast<char>(frame[std::size_t(headerLength + i)] ^ key[std::size_t(i % 4)]));
    QCOMPARE(unmasked, payload);
}

QTEST_APPLESS_MAIN(TestFrameDecoder)
#include "tst_frame_decoder.moc"
