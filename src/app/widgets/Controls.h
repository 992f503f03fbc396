// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small widgets that carry the few extra properties the main window's
// handlers rely on (a panel colour, a read-only combo box, a status bar tag,
// a radio group's item index, a clickable status pane).

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <cstdint>

class QButtonGroup;
class QHBoxLayout;

namespace tw {

class TCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;
};

class TComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    void showPopup() override;

private:
    bool readOnly_ = false;
};

// A label that paints its caption itself: a new caption repaints the span
// the old and the new caption cover, where a label's text would ask its
// layout to run again and repaint all of it.
class TCaptionLabel : public QLabel {
    Q_OBJECT
public:
    explicit TCaptionLabel(const QString& caption = {}, QWidget* parent = nullptr)
        : QLabel(parent), caption_(caption) {}
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    // How a caption wider than the label is shortened; none by default.
    Qt::TextElideMode elideMode() const { return elideMode_; }
    void setElideMode(Qt::TextElideMode mode);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
    Qt::TextElideMode elideMode_ = Qt::ElideNone;
};

// A panel with a centred caption and a settable colour.
class TPanel : public TCaptionLabel {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr);
    std::uint32_t color() const { return color_; }
    void setColor(std::uint32_t color);

private:
    void applyColor();
    std::uint32_t color_;
};

// A status-bar pane that reports clicks.
class TStatusPane : public TCaptionLabel {
    Q_OBJECT
public:
    explicit TStatusPane(const QString& caption, QWidget* parent = nullptr)
        : TCaptionLabel(caption, parent) {}

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class TStatusBar : public QFrame {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);
    QHBoxLayout* row() const { return row_; }
    int Tag = 0; // compact-mode flag of the main window

private:
    QHBoxLayout* row_;
};

// A group box of radio buttons with one chosen item (-1: none).
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);
    int itemIndex() const;
    void setItemIndex(int index);
    QButtonGroup* buttons() const { return group_; }

signals:
    // Fires whenever the chosen item changes, by the user or by code.
    void clicked();

private:
    QButtonGroup* group_;
};

} // namespace tw
