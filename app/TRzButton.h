#pragma once

#include <QColor>
#include <QPushButton>

// A flat push button with a one-pixel frame of its own colour on a face of its own colour,
// highlighted while the mouse is over it (hot tracking).
class TRzButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QColor frameColor READ FrameColor WRITE SetFrameColor)
    Q_PROPERTY(QColor color READ Color WRITE SetColor)
    Q_PROPERTY(bool hotTrack READ HotTrack WRITE SetHotTrack)

public:
    explicit TRzButton(QWidget *Parent = nullptr);

    QColor FrameColor() const { return FFrameColor; }
    void SetFrameColor(const QColor &Value);
    // The face colour; an invalid colour means the palette's button colour.
    QColor Color() const { return FColor; }
    void SetColor(const QColor &Value);
    bool HotTrack() const { return FHotTrack; }
    void SetHotTrack(bool Value);

    // Whether the button is drawn highlighted now (hot tracking on and the mouse over it).
    bool IsHot() const;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;

private:
    QColor FaceColor() const;

    QColor FFrameColor;
    QColor FColor;
    bool FHotTrack = true;
    bool FHot = false;
};
