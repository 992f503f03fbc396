// SPDX-License-Identifier: GPL-3.0-or-later
// The window on a desktop with a window manager, at the scale factor and
// screen size the test is run with (QT_SCALE_FACTOR, TW_TEST_SCREEN): the
// first show fits the free area with its frame, no control lies over
// another, and size, position and split come back at the next start.

#include "ChartPane.h"
#include "FormFixture.h"
#include "PrivateDesktop.h"

#include <QApplication>
#include <QLayout>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using tw::test::FormFixture;
using tw::test::FormOptions;

namespace {

QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString nameOf(const QWidget* w) {
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

// Visible siblings that share any pixel, anywhere under `top`.
QStringList overlaps(const QWidget* top) {
    QStringList found;
    // Breadth first from `top`: shown widgets are queued as further parents, so a hidden widget's
    // whole subtree is skipped. isVisible() also depends on the ancestors, so before the window is
    // shown this finds nothing at all.
    QList<const QWidget*> parents{top};
    while (!parents.isEmpty()) {
        const QWidget* parent = parents.takeFirst();
        QList<const QWidget*> shown;
        // Direct children only, because geometry() is relative to the parent and comparable
        // between siblings alone. Child windows such as dialogs are left out: their geometry is in
        // screen coordinates.
        for (const QWidget* child :
             parent->findChildren<const QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisible() && !child->isWindow())
                shown << child;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            parents << shown[i];
            // Starting at i + 1 reports a pair once and keeps a widget from being compared with
            // itself. Edges that merely touch do not intersect.
            for (qsizetype j = i + 1; j < shown.size(); ++j)
                if (shown[i]->geometry().intersects(shown[j]->geometry()))
                    found << nameOf(shown[i]) + u" (" + rectText(shown[i]->geometry()) + u") and " +
                                 nameOf(shown[j]) + u" (" + rectText(shown[j]->geometry()) +
                                 u") in " + nameOf(parent);
        }
    }
    return found;
}

// show() has to come first, since windowHandle() is null until the native window exists. False
// means that a wait ran out; without a window manager the margins stay null and the second wait
// ends that way. Callers need the frame because frameGeometry() equals geometry() until it is
// known.
bool showFramed(QWidget& window) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    // Framed once the window manager has reparented it.
    return QTest::qWaitFor([&window] { return !window.windowHandle()->frameMargins().isNull(); });
}

} // namespace

// Each test builds its own form through FormFixture and looks at it after showFramed(). Sizes and
// positions are granted by the window manager in its own time, hence the QTRY_ macros that poll
// where a plain QVERIFY would look too early.
class TestWindowDesktop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void firstShowFitsWithItsFrame();
    void noControlLiesOverAnother_data();
    void noControlLiesOverAnother();
    void sizePositionAndSplitComeBack();
    void maximizedAndGoneScreens_data();
    void maximizedAndGoneScreens();
};

void TestWindowDesktop::initTestCase() {
    qInfo("scale %s, screen %s: %d x %d logical pixels free",
          qgetenv("QT_SCALE_FACTOR").constData(), qgetenv("TW_TEST_SCREEN").constData(),
          QGuiApplication::primaryScreen()->availableGeometry().width(),
          QGuiApplication::primaryScreen()->availableGeometry().height());
}

void TestWindowDesktop::firstShowFitsWithItsFrame() {
    FormOptions options;
    options.configure = [](tw::AppConfig& config) { config.firstStartNotice = true; };
    FormFixture fx(options);
    QVERIFY(showFramed(*fx));
    const QRect available = fx->screen()->availableGeometry();
    // Fitted once the frame is known; the frame's whole outline is on the screen.
    QTRY_VERIFY2(available.contains(fx->frameGeometry()),
                 qPrintable(rectText(fx->frameGeometry()) + u" outside " + rectText(available)));
    // Without this the fit above would also hold for a window that has no frame yet.
    QTRY_VERIFY(fx->frameGeometry() != fx->geometry());
    QVERIFY(fx->width() >= fx->minimumWidth() && fx->height() >= fx->minimumHeight());
    // As built where there is room, else as large as the area allows.
    QVERIFY(fx->width() == 870 || fx->frameGeometry().width() >= available.width() - 1);
    QVERIFY(fx->height() == 549 || fx->frameGeometry().height() >= available.height() - 1);
    // Centred in what is left.
    QVERIFY(std::abs(fx->frameGeometry().center().x() - available.center().x()) <= 1);
    QVERIFY(std::abs(fx->frameGeometry().center().y() - available.center().y()) <= 1);
}

void TestWindowDesktop::noControlLiesOverAnother_data() {
    QTest::addColumn<bool>("tradingKeys");
    QTest::addColumn<bool>("chart");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("minimum");
    QTest::addColumn<bool>("notice");
    QTest::newRow("first page") << false << false << 0 << false << false;
    QTest::newRow("first page at the minimum size") << false << false << 0 << true << false;
    QTest::newRow("trading keys and chart, minimum size") << true << true << 0 << true << false;
    QTest::newRow("first start: the notice") << false << false << 0 << false << true;
    QTest::newRow("the notice with the trading keys, minimum size")
        << true << false << 0 << true << true;
    QTest::newRow("settings page") << false << false << 1 << false << false;
    QTest::newRow("settings page at the minimum size") << true << false << 1 << true << false;
}

void TestWindowDesktop::noControlLiesOverAnother() {
    QFETCH(bool, tradingKeys);
    QFETCH(bool, chart);
    QFETCH(int, page);
    QFETCH(bool, minimum);
    QFETCH(bool, notice);
    FormOptions options;
    if (notice)
        options.configure = [](tw::AppConfig& config) { config.firstStartNotice = true; };
    // The file stands for the trading keys; it has to be listed in the options before the fixture
    // is built from them.
    if (tradingKeys)
        options.filesInWorkingDir << QStringLiteral("credits.txt");
    FormFixture fx(options);
    if (chart)
        fx->cmdChartClick(nullptr);
    fx.control<QStackedWidget>("MainPageControl")->setCurrentIndex(page);
    QVERIFY(showFramed(*fx));
    if (minimum) {
        fx->resize(fx->minimumSize());
        QTRY_COMPARE(fx->size(), fx->minimumSize());
    }
    QTest::qWait(50); // the layouts have settled
    const QStringList found = overlaps(fx.form.get());
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

// Two lives of the form on one settings path: the first is sized, moved and split, then closed and
// destroyed; the second must come up the same.
void TestWindowDesktop::sizePositionAndSplitComeBack() {
    QTemporaryDir folder;
    const QString settings = folder.filePath(QStringLiteral("whales.ini"));
    {
        QFile f(settings);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("[default]\nautoconnect=0\n") > 0);
    }
    FormOptions options;
    options.settingsPath = settings.toStdString();
    auto fx = std::make_unique<FormFixture>(options);
    TfrmMain& form = **fx;
    form.cmdChartClick(nullptr);
    QVERIFY(showFramed(form));
    const QRect available = form.screen()->availableGeometry();
    // Above the minimum, so the form allows it, while the position below is off the area's corner,
    // so that neither could pass for a default.
    const QSize size = form.minimumSize() + QSize(20, 30);
    const QPoint framePos = available.topLeft() + QPoint(7, 5);
    form.resize(size);
    form.move(framePos);
    QTRY_COMPARE(form.size(), size);
    QTRY_COMPARE(form.pos(), framePos);
    auto* splitter = fx->control<QSplitter>("PageSplitter");
    // The splitter has no sizes to share out until it has been laid out.
    QTRY_VERIFY(splitter->sizes().value(0) > 0);
    // The two parts keep their sum, so the splitter need not rescale them: a total of 401 becomes
    // 100 and 301. The sizes are read back because the splitter may still shift them to respect
    // minimum sizes.
    const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
    splitter->setSizes({total / 4, total - total / 4});
    const QList<int> split = splitter->sizes();
    const QByteArray text = [&settings] {
        QFile f(settings);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QVERIFY(form.close());
    fx.reset();

    // The settings file is not written at exit; the window's state file is.
    QFile kept(settings);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), text);
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("whales.window.ini"))));

    FormFixture next(options);
    QVERIFY(showFramed(*next));
    QTRY_COMPARE(next->size(), size);
    QTRY_COMPARE(next->pos(), framePos);
    // The split is checked after the chart has been opened again, as in the first run, and QTRY
    // gives the layout time to apply it.
    next->cmdChartClick(nullptr);
    QTRY_COMPARE(next.control<QSplitter>("PageSplitter")->sizes(), split);
}

// The states are the body of the [window] section; the test puts the header in front. The second
// row's corner, 5000,3000, has to lie beyond the test screen.
void TestWindowDesktop::maximizedAndGoneScreens_data() {
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<bool>("maximized");
    QTest::newRow("maximized") << QByteArray("x=10\ny=10\nwidth=760\nheight=400\nmaximized=1\n")
                               << true;
    QTest::newRow("left on a screen that is gone")
        << QByteArray("x=5000\ny=3000\nwidth=760\nheight=400\nmaximized=0\n") << false;
}

void TestWindowDesktop::maximizedAndGoneScreens() {
    QFETCH(QByteArray, state);
    QFETCH(bool, maximized);
    QTemporaryDir folder;
    const QString settings = folder.filePath(QStringLiteral("whales.ini"));
    QFile file(folder.filePath(QStringLiteral("whales.window.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("[window]\n" + state) > 0);
    // Closed, and so flushed, before the form reads it. whales.ini itself is not created; its path
    // tells where the window file lies.
    file.close();
    FormOptions options;
    options.settingsPath = settings.toStdString();
    FormFixture fx(options);
    QVERIFY(showFramed(*fx));
    const QRect available = fx->screen()->availableGeometry();
    // A maximized window's place is the window manager's business, so the size and centre checks
    // do not apply.
    if (maximized) {
        QTRY_VERIFY(fx->isMaximized());
        return;
    }
    // Centred on the screen there is, at the size it had.
    QTRY_COMPARE(fx->size(), QSize(760, 400).expandedTo(fx->minimumSize()));
    QTRY_VERIFY2(available.contains(fx->frameGeometry()),
                 qPrintable(rectText(fx->frameGeometry()) + u" outside " + rectText(available)));
    QVERIFY(std::abs(fx->frameGeometry().center().x() - available.center().x()) <= 1);
}

int main(int argc, char** argv) {
    // Declared before the application, so it is destroyed after it and the X server outlives the
    // connection.
    tw::test::PrivateDesktop desktop;
    // Expects width x height, such as 1920x1080. An unset variable yields no second part, and the
    // program then ends with 1 instead of running on whatever display is there.
    const QList<QByteArray> screen = qgetenv("TW_TEST_SCREEN").split('x');
    if (screen.size() != 2 || !desktop.start(QSize(screen[0].toInt(), screen[1].toInt()))) {
        std::fputs("no private X server with a window manager\n", stderr);
        return 1;
    }
    // Must precede QApplication, which loads the platform plugin in its constructor; it also
    // overrides a platform inherited from the environment.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestWindowDesktop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_desktop.moc"
