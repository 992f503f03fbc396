// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of the end-to-end measurement: the least a Qt program does to
// follow the trade stream with a window on screen. It speaks TLS and the
// WebSocket upgrade, reads frames, and shows a fixed label; it looks at no
// message. With SHOWS "label" (or "title") it also shows the message count
// in its label (and its title) on a 50 ms tick while messages come: what a
// plain Qt program pays to keep one value on screen as fresh as Tidewatch
// keeps its figures. PORT may list several ports ("4431,4432"): one stream
// to each, as Tidewatch holds one connection per venue.
// Usage: tw_e2e_floor HOST PORT[,PORT...] CAFILE SECONDS [SHOWS]
#include <QApplication>
#include <QByteArray>
#include <QLabel>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

class FloorStream : public QObject {
public:
    FloorStream(QString host, quint16 port, const QString& caFile) : host_(std::move(host)) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.addCaCertificates(caFile);
        socket_.setSslConfiguration(config);
        connect(&socket_, &QSslSocket::encrypted, this, &FloorStream::sendUpgrade);
        connect(&socket_, &QSslSocket::readyRead, this, &FloorStream::read);
        socket_.connectToHostEncrypted(host_, port);
    }

    std::uint64_t messages() const { return messages_; }

private:
    void sendUpgrade() {
        const QByteArray host = host_.toLatin1();
        socket_.write("GET /realtime?subscribe=trade:XBTUSD HTTP/1.1\r\nHost: " + host +
                      "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                      "Sec-WebSocket-Version: 13\r\n\r\n");
    }

    void read() {
        buffer_ += socket_.readAll();
        if (!upgraded_) {
            const auto end = buffer_.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            buffer_.remove(0, end + 4);
            upgraded_ = true;
        }
        qsizetype at = 0;
        while (buffer_.size() - at >= 2) {
            const auto* p = reinterpret_cast<const unsigned char*>(buffer_.constData() + at);
            std::uint64_t length = p[1] & 0x7f;
            qsizetype header = 2;
            if (length == 126) {
                header = 4;
                if (buffer_.size() - at < header)
                    break;
                length = (std::uint64_t{p[2]} << 8) | p[3];
            } else if (length == 127) {
                header = 10;
                if (buffer_.size() - at < header)
                    break;
                length = 0;
                for (int i = 2; i < 10; ++i)
                    length = (length << 8) | p[i];
            }
            if (static_cast<std::uint64_t>(buffer_.size() - at - header) < length)
                break;
            at += header + static_cast<qsizetype>(length);
            ++messages_;
        }
        buffer_.remove(0, at);
    }

    QString host_;
    QSslSocket socket_;
    QByteArray buffer_;
    bool upgraded_ = false;
    std::uint64_t messages_ = 0;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QString shows = args.size() == 6 ? args[5] : QStringLiteral("nothing");
    const bool showsTitle = shows == QLatin1String("title");
    if ((args.size() != 5 && args.size() != 6) ||
        (shows != QLatin1String("nothing") && shows != QLatin1String("label") && !showsTitle)) {
        std::fprintf(stderr, "usage: tw_e2e_floor HOST PORT[,PORT...] CAFILE SECONDS "
                             "[nothing|label|title]\n");
        return 2;
    }
    QLabel window(QStringLiteral("XBTUSD stream"));
    window.resize(320, 80);
    window.show();

    std::vector<std::unique_ptr<FloorStream>> streams;
    for (const QString& port : args[2].split(u','))
        streams.push_back(
            std::make_unique<FloorStream>(args[1], static_cast<quint16>(port.toUInt()), args[3]));
    const auto messages = [&streams] {
        std::uint64_t total = 0;
        for (const auto& stream : streams)
            total += stream->messages();
        return total;
    };
    QTimer::singleShot(args[4].toInt() * 1000, &app, &QApplication::quit);

    QTimer tick;
    std::uint64_t shown = 0;
    QObject::connect(&tick, &QTimer::timeout, &window, [&] {
        if (messages() == shown)
            return;
        shown = messages();
        const QString text = QString::number(shown);
        window.setText(text);
        if (showsTitle)
            window.setWindowTitle(text);
    });
    if (shows != QLatin1String("nothing"))
        tick.start(50);
    const int rc = QApplication::exec();
    std::printf("messages %llu\n", static_cast<unsigned long long>(messages()));
    return rc;
}
