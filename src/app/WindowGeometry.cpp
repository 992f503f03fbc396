// SPDX-License-Identifier: GPL-3.0-or-later
// Where the window opens and what it remembers of its place: the first show
// fitted into the screen's free area (frame included), the size, position
// and split kept in [window], and a minimum size that keeps controls apart.

#include "IniFile.h"
#include "WindowFit.h"
#include "unit1.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace {

// The point of a frame that must be on a screen for the window to be reached:
// a little inside its title bar.
QPoint titlePoint(QPoint framePos) {
    return framePos + QPoint(40, 10);
}

} // namespace

void TfrmMain::KeepControlsApart() {
    if (!layout())
        return;
    // The heights are the modes' own (compact mode folds the pages away);
    // the width is whatever the widest bar needs, at any font and scale.
    const int width = std::max(MinimumWidth, layout()->totalMinimumSize().width());
    if (width != minimumWidth() || BaseMinHeight_ != minimumHeight())
        setMinimumSize(width, BaseMinHeight_);
}

bool TfrmMain::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    // A control shown or grown asks for a new layout: the minimum follows.
    if (event->type() == QEvent::LayoutRequest)
        KeepControlsApart();
    return handled;
}

void TfrmMain::PlaceOnFirstShow() {
    KeepControlsApart();
    const QScreen* screen = nullptr;
    std::optional<QPoint> framePos = Window_.framePos;
    if (framePos)
        screen = QGuiApplication::screenAt(titlePoint(*framePos));
    if (!screen) {
        framePos.reset(); // that screen is gone: centred on this one
        screen = this->screen();
    }
    if (!screen)
        return;
    const QMargins known = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    tw::WindowFitRequest request;
    request.wanted = Window_.size.value_or(size());
    request.minimum = minimumSize();
    request.framePos = framePos;
    request.frame = known.isNull() ? tw::AssumedFrame : known;
    request.available = screen->availableGeometry();
    const tw::WindowPlacement placement = tw::fitWindow(request);
    if (known.isNull()) {
        // Until the window manager has framed it, a position is the client's:
        // put the client where the assumed frame leaves it.
        setGeometry(QRect(placement.framePos + QPoint(request.frame.left(), request.frame.top()),
                          placement.size));
    } else {
        resize(placement.size);
        move(placement.framePos);
    }
    FitRequest_ = request;
    RefitWhenFramed_ = known.isNull();
    // The frame shows at the first paint as a rule; some window managers
    // tell it later.
    for (const int ms : {250, 1000})
        QTimer::singleShot(ms, this, [this] { RefitIfFramed(); });
    if (chartShown())
        SharePage();
    if (Window_.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmMain::SharePage() {
    if (Window_.split.size() == 2) {
        PageSplitter->setSizes(Window_.split);
        return;
    }
    const int height = std::max(PageSplitter->height(), 2);
    PageSplitter->setSizes({height / 2, height - height / 2});
}

void TfrmMain::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    RefitIfFramed();
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (Centred_ && Statusbar->Tag == 0 &&
        !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        NormalSize_ = size();
    RefitIfFramed();
}

void TfrmMain::RefitIfFramed() {
    if (!RefitWhenFramed_ || !windowHandle())
        return;
    const QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull())
        return; // not framed yet, or never (no window manager)
    RefitWhenFramed_ = false;
    if (frame == FitRequest_.frame || isMaximized() || isFullScreen())
        return;
    tw::WindowFitRequest request = FitRequest_;
    request.frame = frame;
    request.minimum = minimumSize();
    const tw::WindowPlacement placement = tw::fitWindow(request);
    if (placement.size != size())
        resize(placement.size);
    if (placement.framePos != pos())
        move(placement.framePos);
}

void TfrmMain::SaveWindowGeometry() {
    if (!Centred_)
        return; // never shown: nothing to remember
    tw::WindowSettings window = Window_;
    window.maximized = isMaximized();
    if (!window.maximized && !isMinimized() && !isFullScreen())
        window.framePos = pos();
    if (NormalSize_.isValid())
        window.size = NormalSize_;
    if (chartShown())
        window.split = PageSplitter->sizes();
    if (window == Window_)
        return;
    Window_ = window;
    // A file that cannot be read is left as it is.
    tw::editIniFile(tw::windowStatePath(Config_.settingsPath),
                    [&window](tw::IniFile& ini) { tw::writeWindowGeometry(ini, window); });
}
