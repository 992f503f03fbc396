// One running copy per settings file, with the real program on the X server:
// a second start raises the first window and exits 0, one with --record or
// --replay is refused; a socket left by a killed copy is taken over; another
// settings file and --export-history run beside it.

#include "LoopbackPort.h"
#include "RunningCopy.h"

#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int StartMs = 60000; // a sanitizer build starts slowly

// The X server as the test sees it: top-level windows bottom to top.
class XServer {
public:
    XServer() {
        int screenNumber = 0;
        c_ = xcb_connect(nullptr, &screenNumber);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
        for (; screenNumber > 0; --screenNumber)
            xcb_screen_next(&it);
        root_ = it.data->root;
        pidAtom_ = atom("_NET_WM_PID");
    }
    ~XServer() { xcb_disconnect(c_); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ok() const { return !xcb_connection_has_error(c_); }

    // The shown top-level windows, the topmost last.
    std::vector<xcb_window_t> shown() const {
        std::vector<xcb_window_t> result;
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
        if (!tree)
            return result;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            auto* attributes = xcb_get_window_attributes_reply(
                c_, xcb_get_window_attributes(c_, children[i]), nullptr);
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                !attributes->override_redirect)
                result.push_back(children[i]);
            std::free(attributes);
        }
        std::free(tree);
        return result;
    }

    // The shown window of a process, or none.
    xcb_window_t windowOf(qint64 pid) const {
        for (const xcb_window_t window : shown())
            if (pidOf(window) == pid)
                return window;
        return XCB_NONE;
    }

    xcb_window_t topmost() const {
        const auto windows = shown();
        return windows.empty() ? XCB_NONE : windows.back();
    }

    // A plain window over the whole screen, on top of everything.
    xcb_window_t cover() {
        const xcb_window_t window = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, root_, 0, 0, 1920, 1080, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(c_, window);
        xcb_flush(c_);
        return window;
    }

private:
    xcb_atom_t atom(const char* name) const {
        auto* reply = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t result = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return result;
    }

    qint64 pidOf(xcb_window_t window) const {
        auto* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        qint64 pid = -1;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return pid;
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_NONE;
    xcb_atom_t pidAtom_ = XCB_NONE;
};

// A settings file of its own: no exchange, a free loopback listener port.
QString settingsIn(const QTemporaryDir& dir) {
    const QString path = dir.filePath(u"whales.ini"_s);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(QStringLiteral("[default]\nautoconnect=0\n[stream]\nhost=127.0.0.1\nport=%1\n"
                               "[listener]\naddress=127.0.0.1\nport=%2\n")
                    .arg(tw::test::closedLoopbackPort())
                    .arg(tw::test::closedLoopbackPort())
                    .toUtf8());
    return path;
}

std::unique_ptr<QProcess>
start(const QStringList& arguments, const QString& workingDir,
      QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel) {
    auto process = std::make_unique<QProcess>();
    // A copy left running would hold the display after a failed test.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process->setWorkingDirectory(workingDir);
    process->setProcessChannelMode(channels);
    process->start(QStringLiteral(TW_PROGRAM), arguments);
    return process;
}

bool endsWithZero(QProcess& process) {
    return process.waitForFinished(StartMs) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

void stop(QProcess& process) {
    process.kill();
    process.waitForFinished();
}

} // namespace

class TestRunningCopy : public QObject {
    Q_OBJECT
private slots:
    void secondStartRaisesTheFirstWindowAndExits();
    void socketOfAKilledCopyIsTakenOver();
    void recordOrReplayBesideAWindowIsRefused_data();
    void recordOrReplayBesideAWindowIsRefused();
    void staleSocketFileIsTakenOverInProcess();
};

void TestRunningCopy::secondStartRaisesTheFirstWindowAndExits() {
    XServer display;
    QVERIFY(display.ok());
    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    const QStringList config{u"--config"_s, settings};

    auto first = start(config, dir.path());
    QTRY_VERIFY_WITH_TIMEOUT(display.windowOf(first->processId()) != XCB_NONE, StartMs);
    const xcb_window_t window = display.windowOf(first->processId());
    const xcb_window_t cover = display.cover();
    QTRY_COMPARE(display.topmost(), cover);

    auto second = start(config, dir.path());
    QVERIFY(endsWithZero(*second));
    QTRY_COMPARE_WITH_TIMEOUT(display.topmost(), window, 10000);
    QCOMPARE(first->state(), QProcess::Running);

    // Another settings file is another copy; the export runs beside the first.
    QTemporaryDir otherDir;
    auto other = start({u"--config"_s, settingsIn(otherDir)}, otherDir.path());
    QTRY_VERIFY_WITH_TIMEOUT(display.windowOf(other->processId()) != XCB_NONE, StartMs);
    QCOMPARE(other->state(), QProcess::Running);
    const QString csv = dir.filePath(u"history.csv"_s);
    auto exporter = start(config + QStringList{u"--export-history"_s, csv}, dir.path());
    QVERIFY(endsWithZero(*exporter));
    QVERIFY(QFile::exists(csv));

    stop(*other);
    stop(*first);
}

void TestRunningCopy::recordOrReplayBesideAWindowIsRefused_data() {
    QTest::addColumn<QString>("option");
    QTest::newRow("--record") << u"--record"_s;
    QTest::newRow("--replay") << u"--replay"_s;
}

// The running window cannot take a recording or a replay over: the second
// start says so in one line and fails, and leaves the window where it is.
void TestRunningCopy::recordOrReplayBesideAWindowIsRefused() {
    QFETCH(QString, option);
    XServer display;
    QVERIFY(display.ok());
    QTemporaryDir dir;
    const QStringList config{u"--config"_s, settingsIn(dir)};
    const QString session = dir.filePath(u"session.txt"_s);
    if (option == u"--replay"_s) {
        QFile f(session);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"table\":\"trade\",\"action\":\"insert\",\"data\":[]}\n");
    }

    auto first = start(config, dir.path());
    QTRY_VERIFY_WITH_TIMEOUT(display.windowOf(first->processId()) != XCB_NONE, StartMs);
    const xcb_window_t cover = display.cover();
    QTRY_COMPARE(display.topmost(), cover);

    auto second =
        start(config + QStringList{option, session}, dir.path(), QProcess::SeparateChannels);
    QVERIFY(second->waitForFinished(StartMs));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 1);
    const QByteArray err = second->readAllStandardError();
    QCOMPARE(err.count('\n'), 1);
    const QByteArray said =
        "tidewatch: " + option.toUtf8() + " not started: Tidewatch already runs with ";
    QVERIFY2(err.startsWith(said), err.constData());
    QVERIFY2(err.contains(config.last().toUtf8()), err.constData());
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(display.topmost(), cover);
    if (option == u"--record"_s)
        QVERIFY(!QFile::exists(session));
    stop(*first);
}

void TestRunningCopy::socketOfAKilledCopyIsTakenOver() {
    XServer display;
    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    const QStringList config{u"--config"_s, settings};
    const QString socket = tw::RunningCopy::socketPath(settings.toStdString());

    auto crashed = start(config, dir.path());
    QTRY_VERIFY_WITH_TIMEOUT(display.windowOf(crashed->processId()) != XCB_NONE, StartMs);
    stop(*crashed); // SIGKILL: nothing tidies up
    QVERIFY(QFile::exists(socket));

    auto next = start(config, dir.path());
    QTRY_VERIFY_WITH_TIMEOUT(display.windowOf(next->processId()) != XCB_NONE, StartMs);
    QCOMPARE(next->state(), QProcess::Running);
    // And it serves the socket now.
    const xcb_window_t window = display.windowOf(next->processId());
    display.cover();
    auto again = start(config, dir.path());
    QVERIFY(endsWithZero(*again));
    QTRY_COMPARE_WITH_TIMEOUT(display.topmost(), window, 10000);
    stop(*next);
}

void TestRunningCopy::staleSocketFileIsTakenOverInProcess() {
    QTemporaryDir dir;
    const std::filesystem::path settings = dir.filePath(u"whales.ini"_s).toStdString();
    const QByteArray path = tw::RunningCopy::socketPath(settings).toLocal8Bit();
    // A socket file nobody listens on, as a crash leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    QVERIFY(QFile::exists(QString::fromLocal8Bit(path)));

    tw::RunningCopy copy(settings);
    QCOMPARE(copy.claim(), tw::RunningCopy::Claim::Ours);
    int shown = 0;
    copy.setShowRequest([&shown] { ++shown; });
    QLocalSocket client;
    client.connectToServer(QString::fromLocal8Bit(path));
    QVERIFY(client.waitForConnected(5000));
    client.write("show\n");
    QTRY_COMPARE(shown, 1);
    QByteArray answer;
    QTRY_COMPARE((answer += client.readAll()), "shown\n"_ba);

    // Another file has another socket, so a second claim of it is ours too.
    tw::RunningCopy other(dir.filePath(u"other.ini"_s).toStdString());
    QCOMPARE(other.claim(), tw::RunningCopy::Claim::Ours);
}

QTEST_GUILESS_MAIN(TestRunningCopy)
#include "tst_running_copy.moc"
