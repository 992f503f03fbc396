// SPDX-License-Identifier: GPL-3.0-or-later
// One running copy per settings file, with the real program on the X server:
// a second start raises the first window and exits 0, one with --record or
// --replay is refused; a socket left by a killed copy is taken over; another
// settings file and --export-history run beside it. The window and --headless
// guard alike, in either order; a socket that cannot be trusted or had is
// said in one line.

#include "LoopbackPort.h"
#include "RunningCopy.h"

#include <QDir>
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
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace {

// The waits return as soon as their condition holds, so this long limit costs time only when
// something fails.
constexpr int StartMs = 60000; // a sanitizer build starts slowly

// The X server as the test sees it: top-level windows bottom to top.
class XServer {
public:
    XServer() {
        int screenNumber = 0;
        // A connect to Xvfb now and then fails at once; another try gets in.
        c_ = xcb_connect(nullptr, &screenNumber);
        // Four more tries at most, five in all. xcb_connect returns an object even when it fails,
        // and that object has to be released with xcb_disconnect before the next try.
        for (int attempt = 1; attempt < 5 && xcb_connection_has_error(c_); ++attempt) {
            xcb_disconnect(c_);
            c_ = xcb_connect(nullptr, &screenNumber);
        }
        // Without a connection root_ and pidAtom_ stay XCB_NONE; a test asks ok() to tell this
        // case.
        if (!ok())
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
        // xcb_connect has put the display's screen index in screenNumber: 0 stays on the first
        // screen, 1 steps once.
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
        // The server lists children from bottom to top, and that order is kept in the result;
        // topmost() depends on it. The reply belongs to the caller and has to be freed.
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root_), nullptr);
        if (!tree)
            return result;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            // This is a second round trip, so a window can be gone by now. The reply is then null
            // and the window is skipped.
            auto* attributes = xcb_get_window_attributes_reply(
                c_, xcb_get_window_attributes(c_, children[i]), nullptr);
            // Viewable means mapped along with its ancestors. Override-redirect windows, the kind
            // used for menus and tooltips, are left out so that they cannot pass for a main
            // window.
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                !attributes->override_redirect)
                result.push_back(children[i]);
            std::free(attributes);
        }
        // children points into this reply, so it may be freed only after the loop.
        std::free(tree);
        return result;
    }

    // The shown window of a process, or none.
    xcb_window_t windowOf(qint64 pid) const {
        // The search runs from the bottom up: of several windows of one process the lowest is
        // returned.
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
        // The window belongs to this connection and goes away with the XServer object, so no test
        // has to destroy it. It is not override-redirect, so shown() and topmost() see it like a
        // window of the program.
        const xcb_window_t window = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window, root_, 0, 0, 1920, 1080, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(c_, window);
        // xcb only queues requests. Without the flush the window might not appear until some later
        // call happened to send the queue.
        xcb_flush(c_);
        return window;
    }

private:
    // The 0 asks the server to create the atom if no client has used the name yet, so the result
    // does not depend on the program having started first.
    xcb_atom_t atom(const char* name) const {
        auto* reply = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t result = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return result;
    }

    // Asks for one 32-bit CARDINAL. A window without the property, or with one of another type,
    // gives a value of length 0 rather than 4 and so yields -1, which equals neither a real
    // process id nor the 0 of a QProcess that is not running.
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

// Starts the program without waiting for it to come up, so callers poll for a window or a socket
// answer. By default its error output goes to the test's own; a test that wants to read it passes
// SeparateChannels. The death signal is set in the child before the program is executed and
// remains in force afterwards.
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

// The exit code means something only after a normal exit, so a crash or a timeout counts as
// failure whatever the code says.
bool endsWithZero(QProcess& process) {
    return process.waitForFinished(StartMs) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// The face a copy serving the socket names, with its process id ("headless 12").
QByteArray serving(const QString& socketPath) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    // Nobody listening gives an empty answer, which lets a caller poll this function until the
    // copy is up.
    if (!socket.waitForConnected(1000))
        return {};
    socket.write("which\n");
    QByteArray answer;
    // The answer may arrive in pieces. Reading goes on to the newline, or stops after a second
    // without data, so a silent peer cannot hang the test.
    while (!answer.endsWith('\n') && socket.waitForReadyRead(1000))
        answer += socket.readAll();
    return answer.trimmed();
}

// A socket file nobody listens on, as a crash leaves it.
bool leaveDeadSocket(const QByteArray& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // The structure is zeroed and the copy below stops one byte short of sun_path, so the path
    // stays terminated. A longer path would be cut.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
    // bind alone creates the file. There is no listen, and closing the descriptor does not remove
    // the file, so a later connect finds it but is refused.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // The old value is read in the initialisers, before the body overwrites it. qgetenv gives an
    // empty array both for an unset variable and for an empty one; had_ keeps the two apart so
    // that the destructor restores the right state.
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name has to outlive the object; the tests pass string
    // literals.
    const char* name_;
    QByteArray old_;
    bool had_;
};

// Giving a file to another user takes privileges, so the rows that use this id need the test to
// run as root.
constexpr uid_t OtherUser = 65534; // nobody

// Sends SIGKILL, so the copy gets no chance to remove its socket, then waits until the process is
// really gone. The takeover test relies on both.
void stop(QProcess& process) {
    process.kill();
    process.waitForFinished();
}

} // namespace

// Most tests run the real program as child processes and judge it from outside: by its window on
// the X server, its exit code, its error output and its answers on the socket. The others create a
// RunningCopy in the test process and act as its client. Each test uses a temporary folder and its
// own settings path, and since the socket path follows from the settings path, tests do not meet
// each other's copies. A first copy has to be seen up, by window or by socket, before a second is
// started.
class TestRunningCopy : public QObject {
    Q_OBJECT
private slots:
    void secondStartRaisesTheFirstWindowAndExits();
    void socketOfAKilledCopyIsTakenOver();
    void recordOrReplayBesideAWindowIsRefused_data();
    void recordOrReplayBesideAWindowIsRefused();
    void staleSocketFileIsTakenOverInProcess();
    void eitherFaceSecondHandsOverToTheFirst_data();
    void eitherFaceSecondHandsOverToTheFirst();
    void socketThatCannotBeHadIsSaid_data();
    void socketThatCannotBeHadIsSaid();
    void unguardedStartSaysSoInOneLineAndRuns();
    void headlessCopyAnswersWithoutShowing();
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
    // Covering the first window is what makes the raise visible: otherwise it would be topmost
    // already and the check below would pass without any hand-over.
    const xcb_window_t cover = display.cover();
    QTRY_COMPARE(display.topmost(), cover);

    auto second = start(config, dir.path());
    // With an ordinary start the program would keep running, so ending with 0 shows that the
    // second copy gave way.
    QVERIFY(endsWithZero(*second));
    QTRY_COMPARE_WITH_TIMEOUT(display.topmost(), window, 10000);
    QCOMPARE(first->state(), QProcess::Running);

    // Another settings file is another copy; the export runs beside the first.
    QTemporaryDir otherDir;
    auto other = start({u"--config"_s, settingsIn(otherDir)}, otherDir.path());
    QTRY_VERIFY_WITH_TIMEOUT(display.windowOf(other->processId()) != XCB_NONE, StartMs);
    QCOMPARE(other->state(), QProcess::Running);
    const QString csv = dir.filePath(u"history.csv"_s);
    // Same settings file as the running first copy, yet this one has to do its work and end with 0
    // instead of handing over.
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
    // Only a replay needs its input to exist. For --record the file is left absent, because its
    // absence at the end shows that no recording began.
    if (option == u"--replay"_s) {
        QFile f(session);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"table\":\"trade\",\"action\":\"insert\",\"data\":[]}\n");
    }

    auto first = start(config, dir.path());
    QTRY_VERIFY_WITH_TIMEOUT(display.windowOf(first->processId()) != XCB_NONE, StartMs);
    const xcb_window_t cover = display.cover();
    QTRY_COMPARE(display.topmost(), cover);

    // Separate channels keep the error output out of the test's own log so that it can be read and
    // compared below.
    auto second =
        start(config + QStringList{option, session}, dir.path(), QProcess::SeparateChannels);
    QVERIFY(second->waitForFinished(StartMs));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 1);
    const QByteArray err = second->readAllStandardError();
    // One newline means exactly one complete line, so a second message or an added warning fails
    // the test.
    QCOMPARE(err.count('\n'), 1);
    const QByteArray said =
        "tidewatch: " + option.toUtf8() + " not started: Tidewatch already runs with ";
    QVERIFY2(err.startsWith(said), err.constData());
    // The message has to name the settings file too, since that is what the two copies share.
    QVERIFY2(err.contains(config.last().toUtf8()), err.constData());
    QCOMPARE(first->state(), QProcess::Running);
    // The cover is still on top, so the refused start did not raise the first window on its way
    // out.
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
    // The test works out the path in its own process. It matches the program's because the child
    // inherits the same environment.
    const QString socket = tw::RunningCopy::socketPath(settings.toStdString());

    auto crashed = start(config, dir.path());
    QTRY_VERIFY_WITH_TIMEOUT(display.windowOf(crashed->processId()) != XCB_NONE, StartMs);
    stop(*crashed); // SIGKILL: nothing tidies up
    // If the killed copy had removed its socket, the next start would find nothing to take over
    // and the test would prove nothing.
    QVERIFY(QFile::exists(socket));

    auto next = start(config, dir.path());
    QTRY_VERIFY_WITH_TIMEOUT(display.windowOf(next->processId()) != XCB_NONE, StartMs);
    QCOMPARE(next->state(), QProcess::Running);
    // And it serves the socket now.
    const xcb_window_t window = display.windowOf(next->processId());
    // The new copy's window has just come up on top, so it is covered before the third start is
    // asked to raise it.
    display.cover();
    auto again = start(config, dir.path());
    QVERIFY(endsWithZero(*again));
    QTRY_COMPARE_WITH_TIMEOUT(display.topmost(), window, 10000);
    stop(*next);
}

void TestRunningCopy::staleSocketFileIsTakenOverInProcess() {
    QTemporaryDir dir;
    const std::filesystem::path settings = dir.filePath(u"whales.ini"_s).toStdString();
    // bind needs the path as bytes in the local encoding, while QLocalSocket below takes it as a
    // QString again.
    const QByteArray path = tw::RunningCopy::socketPath(settings).toLocal8Bit();
    // A socket file nobody listens on, as a crash leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    QVERIFY(QFile::exists(QString::fromLocal8Bit(path)));

    tw::RunningCopy copy(settings, tw::RunningCopy::Face::Window);
    // The claim has to come before any client: it replaces the dead file with a socket that is
    // listened on.
    QCOMPARE(copy.claim(), tw::RunningCopy::Claim::Ours);
    int shown = 0;
    copy.setShowRequest([&shown] { ++shown; });
    QLocalSocket client;
    client.connectToServer(QString::fromLocal8Bit(path));
    // This succeeds without the event loop running, because the kernel completes a connect to a
    // listening socket before the server accepts it.
    QVERIFY(client.waitForConnected(5000));
    client.write("show\n");
    // The copy lives in this same thread, so it can accept and answer only while the event loop
    // runs. QTRY_COMPARE keeps that loop turning; a plain comparison here would still see 0.
    QTRY_COMPARE(shown, 1);
    QByteArray answer;
    // The expression is evaluated anew at each poll and appends whatever has arrived, so an answer
    // in pieces still adds up.
    QTRY_COMPARE((answer += client.readAll()), "shown\n"_ba);

    // Another file has another socket, so a second claim of it is ours too.
    tw::RunningCopy other(dir.filePath(u"other.ini"_s).toStdString(),
                          tw::RunningCopy::Face::Window);
    QCOMPARE(other.claim(), tw::RunningCopy::Claim::Ours);
}

// One row for each pairing of faces. An empty "said" stands for the one pairing that succeeds
// silently by raising the window; in the other three the second start prints a line that begins
// with this text, followed by the settings path.
void TestRunningCopy::eitherFaceSecondHandsOverToTheFirst_data() {
    QTest::addColumn<bool>("firstHeadless");
    QTest::addColumn<bool>("secondHeadless");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said"); // %1: the first copy's process id
    QTest::newRow("window, then window") << false << false << 0 << QString();
    QTest::newRow("window, then headless")
        << false << true << 0
        << u"<5>tidewatch: not started: a Tidewatch window (process %1) already runs with "_s;
    // The only pairing that exits with 1: a window was asked for, and the headless copy cannot
    // show one.
    QTest::newRow("headless, then window")
        << true << false << 1
        << u"tidewatch: no window started: a headless Tidewatch (process %1) runs with "_s;
    QTest::newRow("headless, then headless")
        << true << true << 0
        << u"<5>tidewatch: not started: a headless Tidewatch (process %1) already runs with "_s;
}

// The second start, whatever its face, leaves the first one alone and runs
// nothing of its own: nothing is forwarded twice.
void TestRunningCopy::eitherFaceSecondHandsOverToTheFirst() {
    QFETCH(bool, firstHeadless);
    QFETCH(bool, secondHeadless);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    XServer display;
    QVERIFY(display.ok());
    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    const QStringList config{u"--config"_s, settings};
    const QStringList headless{u"--headless"_s};
    const QString socket = tw::RunningCopy::socketPath(settings.toStdString());

    auto first = start(firstHeadless ? config + headless : config, dir.path());
    const QByteArray face = firstHeadless ? "headless " : "window ";
    // Polls the socket rather than the display, because a headless copy has no window. The answer
    // also proves that the first copy holds the claim before the second one starts.
    QTRY_COMPARE_WITH_TIMEOUT(serving(socket), face + QByteArray::number(first->processId()),
                              StartMs);
    const xcb_window_t cover = display.cover();
    QTRY_COMPARE(display.topmost(), cover);

    auto second =
        start(secondHeadless ? config + headless : config, dir.path(), QProcess::SeparateChannels);
    QVERIFY(second->waitForFinished(StartMs));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), exitCode);
    const QByteArray err = second->readAllStandardError();
    if (said.isEmpty()) {
        QCOMPARE(err, QByteArray());
        // Both sides are looked up again at each poll, until the raised window has passed the
        // cover.
        QTRY_COMPARE_WITH_TIMEOUT(display.topmost(), display.windowOf(first->processId()), 10000);
    } else {
        QCOMPARE(err.count('\n'), 1);
        QVERIFY2(
            err.startsWith(QByteArray(said.arg(first->processId()).toUtf8() + settings.toUtf8())),
            err.constData());
        // With a message expected, only "headless, then window" gets here. The line then has to
        // give the command that ends the headless copy, with its process id.
        if (!secondHeadless)
            QVERIFY2(err.contains(QByteArray("kill " + QByteArray::number(first->processId()))),
                     err.constData());
        QCOMPARE(display.topmost(), cover);
    }
    QCOMPARE(first->state(), QProcess::Running);
    // Still the same face and process id: the second start did not take the socket over.
    QCOMPARE(serving(socket), face + QByteArray::number(first->processId()));
    stop(*first);
}

// "place" selects what the test sets up on disk, and "problem" is the part of the message to look
// for. The last row has no problem: a dead socket of the user's own is simply taken over, which
// shows that the refusals come from ownership, length or mode and not from the file being there.
void TestRunningCopy::socketThatCannotBeHadIsSaid_data() {
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("problem");
    QTest::newRow("socket of another user") << u"foreign socket"_s << u"belongs to another user"_s;
    QTest::newRow("path too long for a socket") << u"long path"_s << u"is too long"_s;
    QTest::newRow("temporary folder of another user")
        << u"foreign folder"_s << u"belongs to another user"_s;
    QTest::newRow("temporary folder open to others")
        << u"open folder"_s << u"is open to other users"_s;
    QTest::newRow("stale socket") << u"stale"_s << QString();
}

// The guard never talks to, removes or serves a socket it cannot trust: it
// says why, and the start runs unguarded.
void TestRunningCopy::socketThatCannotBeHadIsSaid() {
    QFETCH(QString, place);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const std::filesystem::path settings = dir.filePath(u"whales.ini"_s).toStdString();
    QByteArray runtime = dir.filePath(u"run"_s).toLocal8Bit();
    // A Unix socket path has to fit sun_path, 108 bytes on Linux. A folder name of 100 letters is
    // valid in itself, but with the folders before it and the socket name after it the path is too
    // long.
    if (place == u"long path"_s)
        runtime += '/' + QByteArray(100, 'r');
    QVERIFY(QDir().mkpath(QString::fromLocal8Bit(runtime)));
    // mkpath leaves the mode to the umask, so it is set outright: group or world bits would make
    // the runtime folder unusable and move every row to the temporary one.
    QCOMPARE(::chmod(runtime.constData(), 0700), 0);
    const QByteArray temp = dir.filePath(u"tmp"_s).toLocal8Bit();
    QVERIFY(QDir().mkpath(QString::fromLocal8Bit(temp)));
    // True for "foreign folder" and "open folder", the two rows that test the fallback below
    // TMPDIR.
    const bool inTemp = place.endsWith(u"folder"_s);
    // A runtime folder open to others is not used: the temporary one is.
    if (inTemp)
        QCOMPARE(::chmod(runtime.constData(), 0755), 0);
    // Both variables have to be set before socketPath and claim are called. The old values come
    // back when the row ends, even after a failed check.
    const ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime);
    const ScopedEnv tempEnv("TMPDIR", temp);
    const QByteArray own = temp + "/tidewatch-" + QByteArray::number(::getuid());
    if (inTemp) {
        QCOMPARE(::mkdir(own.constData(), 0700), 0);
        if (place == u"foreign folder"_s)
            QCOMPARE(::chown(own.constData(), OtherUser, OtherUser), 0);
        else
            QCOMPARE(::chmod(own.constData(), 0733), 0);
    }
    const QString path = tw::RunningCopy::socketPath(settings);
    // Makes sure that the folder prepared above is really the one in use; otherwise a row could
    // pass for the wrong reason.
    QVERIFY(path.startsWith(QString::fromLocal8Bit(inTemp ? own : runtime) + u'/'));
    if (place == u"foreign socket"_s || place == u"stale"_s) {
        QVERIFY(leaveDeadSocket(path.toLocal8Bit()));
        // lchown changes the named file itself and does not follow a symbolic link.
        if (place == u"foreign socket"_s)
            QCOMPARE(::lchown(path.toLocal8Bit().constData(), OtherUser, OtherUser), 0);
    }

    tw::RunningCopy copy(settings, tw::RunningCopy::Face::Headless);
    if (problem.isEmpty()) {
        QCOMPARE(copy.claim(), tw::RunningCopy::Claim::Ours);
        QLocalSocket client;
        client.connectToServer(path);
        QVERIFY(client.waitForConnected(1000));
        return;
    }
    QCOMPARE(copy.claim(tw::RunningCopy::Ask::Nothing), tw::RunningCopy::Claim::Failed);
    QVERIFY2(copy.problem().contains(problem), qPrintable(copy.problem()));
    // The caller prints the problem as part of one line, so it must not contain a newline.
    QVERIFY(!copy.problem().contains(u'\n'));
    // A socket of another user stays where it is.
    if (place == u"foreign socket"_s)
        QVERIFY(QFile::exists(path));
}

// A headless run whose socket path is too long says so once and runs all
// the same.
void TestRunningCopy::unguardedStartSaysSoInOneLineAndRuns() {
    QTemporaryDir dir;
    const QString settings = settingsIn(dir);
    // Long enough to push the socket path over its limit, as in the "long path" row.
    const QString runtime = dir.filePath(QString(100, u'r'));
    QVERIFY(QDir().mkpath(runtime));
    // Only the owner has access, so the runtime folder is accepted and its length is the one thing
    // wrong with it.
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString session = dir.filePath(u"session.txt"_s);
    QFile f(session);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{\"table\":\"trade\",\"action\":\"insert\",\"data\":[]}\n");
    // Closing writes out the buffered line before the program reads the file.
    f.close();

    // Not made by start(), which launches at once: the environment has to be set on the process
    // first. The test's own environment stays as it is.
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime);
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(dir.path());
    process->start(QStringLiteral(TW_PROGRAM),
                   {u"--config"_s, settings, u"--headless"_s, u"--replay"_s, session});
    QVERIFY(process->waitForFinished(StartMs));
    QCOMPARE(process->exitCode(), 0);
    const QList<QByteArray> said = process->readAllStandardError().split('\n');
    // Other lines may follow on the error output, so only those with "unguarded" are counted; the
    // checks after it want that line to come first.
    qsizetype guardLines = 0;
    for (const QByteArray& line : said)
        if (line.contains("unguarded"))
            ++guardLines;
    QCOMPARE(guardLines, 1);
    QVERIFY(said.first().startsWith("<4>tidewatch: running unguarded against a second copy: the "
                                    "socket path "));
    QVERIFY(said.first().contains("is too long"));
}

// A headless copy cannot show a window: it says what it is instead.
void TestRunningCopy::headlessCopyAnswersWithoutShowing() {
    QTemporaryDir dir;
    const std::filesystem::path settings = dir.filePath(u"whales.ini"_s).toStdString();
    tw::RunningCopy copy(settings, tw::RunningCopy::Face::Headless);
    int shown = 0;
    copy.setShowRequest([&shown] { ++shown; });
    QCOMPARE(copy.claim(), tw::RunningCopy::Claim::Ours);
    QLocalSocket client;
    client.connectToServer(tw::RunningCopy::socketPath(settings));
    QVERIFY(client.waitForConnected(5000));
    client.write("show\n");
    QByteArray answer;
    // The answer carries the test's own process id, because the copy runs in this process.
    QTRY_COMPARE((answer += client.readAll()),
                 "headless " + QByteArray::number(QCoreApplication::applicationPid()) + '\n');
    // Checked after the answer has come, so the request was certainly handled and a callback would
    // have been counted.
    QCOMPARE(shown, 0);
}

// A QCoreApplication is enough: the local sockets need its event loop, and XServer talks to the
// display through xcb rather than through Qt.
QTEST_GUILESS_MAIN(TestRunningCopy)
#include "tst_running_copy.moc"
