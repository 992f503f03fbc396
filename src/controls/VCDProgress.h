// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TColor.h"

#include <QFont>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>

class QPainter;

enum class TProgressType : std::uint8_t { ptPercent = 0, ptText = 1 };

// Two-caption gradient gauge: a bar over a background, both shaded from a
// light colour at the top, a black frame, a caption at the left (shortened
// with "..." to leave room for the right one) and the percentage or a text at
// the right. Each paint is composed in ProgresBitmap and drawn in one call.
// The events fire inside the paint, once per paint, not per change.
class TVCDProgress : public QWidget {
    Q_OBJECT
public:
    using TOnProgress = std::function<void(QObject* Sender, std::uint8_t Progress,
                                           std::int64_t Position, std::int64_t Max)>;
    using TOnComplete =
        std::function<void(QObject* Sender, std::int64_t Position, std::int64_t Max)>;

    explicit TVCDProgress(QWidget* parent = nullptr);
    ~TVCDProgress() override;

    TOnProgress OnProgress;
    TOnComplete OnComplete;

    // Setters store the value and schedule a repaint; none checks or clamps.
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

    // Composes one paint in ProgresBitmap (gradient, frame, captions) and
    // fires the events. Whatever an event handler throws leaves the image
    // unfinished and passes on to the caller.
    void ComposeBitmap();

    // The right caption as the gauge shows it: the percentage or the text.
    QString shownRightCaption() const;

    // The image composed by the last paint.
    const QImage& composedImage() const { return ProgresBitmap; }

    // A system colour reference resolved against the palette; plain colours
    // come back with the top byte cleared.
    tw::TColor ColorToRGB(tw::TColor color) const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Marks the gauge for repainting at the next turn of the event loop; the
    // window writes it at most once per display tick, and writes in between
    // fold into one paint of the last value.
    void Invalidate();
    // Tells assistive technology, when one listens, what a change did.
    void announceName();
    void announceValue();

    void DrawGradient(QPainter& canvas);
    void DrawFrame(QPainter& canvas);
    void DrawLeftCaption(QPainter& canvas);
    void DrawRightCaption(QPainter& canvas);
    void DrawCaption(QPainter& canvas, const QFont& font, int x, const QString& text, int advance);

    // Composes the part of ProgresBitmap inside area (all of it when empty
    // or when the size changed); the events fire either way.
    void Compose(const QRect& area);
    QRect Limit; // the part being composed

    struct ShadingCache {
        QSize size;
        qreal ratio = 1.0;
        tw::TColor faded = 0;
        tw::TColor background = 0;
        tw::TColor progress = 0;
        QImage backgroundImage;
        QImage progressImage;
    };
    ShadingCache Shading;
    struct FittedCaption {
        int width = -1;
        QString caption;
        QString reserved;
        QFont font;
        QString text;
        int advance = 0;
    };
    FittedCaption FittedLeft;
    struct MeasuredCaption {
        QString text;
        QFont font;
        int advance = 0;
    };
    MeasuredCaption MeasuredRight;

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
