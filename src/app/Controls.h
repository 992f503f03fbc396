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

// A panel with a centred caption and a settable colour. It paints the
// caption itself: a new caption repaints the panel and nothing else, where a
// label's text would ask its layout to run again.
class TPanel : public QLabel {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr);
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    std::uint32_t color() const { return color_; }
    void setColor(std::uint32_t color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColor();
    QString caption_;
    std::uint32_t color_;
};

// A status-bar pane that reports clicks. Like the panel it paints its
// caption itself, so the price it follows costs no layout pass.
class TStatusPane : public QLabel {
    Q_OBJECT
public:
    explicit TStatusPane(const QString& caption, QWidget* parent = nullptr);
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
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
