#pragma once

#include "TColor.h"

#include <QFont>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>

enum class TProgressType : std::uint8_t { ptPercent = 0, ptText = 1 };

// Two-caption gradient gauge: a bar over a background, a caption at the left
// and the percentage (or a text) at the right.
class TVCDProgress : public QWidget {
    Q_OBJECT
public:
    using TOnProgress =
        std::function<void(QObject* Sender, std::uint8_t Progress, std::int64_t Position,
                           std::int64_t Max)>;
    using TOnComplete =
        std::function<void(QObject* Sender, std::int64_t Position, std::int64_t Max)>;

    explicit TVCDProgress(QWidget* parent = nullptr);
    ~TVCDProgress() override;

    TOnProgress OnProgress;
    TOnComplete OnComplete;

    TProgressType ProgressType() const { return FProgressType; }
    void setProgressType(TProgressType value);
    QFont FontLeft() const { return FFontLeft; }
    void setFontLeft(const QFont& font);
    QFont FontRight() const { return FFontRight; }
    void setFontRight(const QFont& font);
    QString CaptionLeft() const { return FLeftCaption; }
    void setCaptionLeft(const QString& caption);
    QString CaptionRight() const { return FRightCaption; }
    void setCaptionRight(const QString& caption);
    std::int64_t ProgressMax() const { return FMax; }
    void setProgressMax(std::int64_t value);
    std::int64_t ProgressPosition() const { return FPosition; }
    void setProgressPosition(std::int64_t value);
    tw::TColor ColorBackground() const { return FBGColor; }
    void setColorBackground(tw::TColor color);
    tw::TColor ColorProgress() const { return FProgressColor; }
    void setColorProgress(tw::TColor color);
    tw::TColor ColorFaded() const { return FColorFaded; }
    void setColorFaded(tw::TColor color);

    // The image composed by the last paint.
    const QImage& composedImage() const { return ProgresBitmap; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::int64_t FMax = 100;
    tw::TColor FBGColor = 0x808080;
    tw::TColor FProgressColor = 0x4080FF;
    std::int64_t FPosition = 50;
    QImage ProgresBitmap;
    QString FLeftCaption = QStringLiteral("Progress Indicator");
    QString FRightCaption;
    QFont FFontRight;
    QFont FFontLeft;
    TProgressType FProgressType = TProgressType::ptPercent;
    tw::TColor FColorFaded = 0xFFFFFF;
};
