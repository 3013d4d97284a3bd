/*
 * Draws a flat push button by hand. The face is filled with the set colour or the palette's button
 * colour, darkened while pressed or checked and tinted toward the highlight colour while hot, then
 * framed, labelled and given a focus rectangle. The setters and the enter and leave handlers only
 * store state and call update(), so every change appears at the next paintEvent.
 */
#include "app/TRzButton.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {

QColor Blend(const QColor &A, const QColor &B, int PercentOfB)
{
    // Integer mix of each channel. For example, X 200, Y 100 and 18 percent give (200*82 +
    // 100*18)/100 = 182. No alpha is passed on, so the result is opaque.
    const auto Mix = [PercentOfB](int X, int Y) { return (X * (100 - PercentOfB) + Y * PercentOfB) / 100; };
    return QColor(Mix(A.red(), B.red()), Mix(A.green(), B.green()), Mix(A.blue(), B.blue()));
}

} // namespace

TRzButton::TRzButton(QWidget *Parent)
    : QPushButton(Parent)
{
}

void TRzButton::SetFrameColor(const QColor &Value)
{
    FFrameColor = Value;
    update();
}

void TRzButton::SetColor(const QColor &Value)
{
    FColor = Value;
    update();
}

void TRzButton::SetHotTrack(bool Value)
{
    FHotTrack = Value;
    update();
}

bool TRzButton::IsHot() const
{
    return FHotTrack && FHot && isEnabled();
}

QColor TRzButton::FaceColor() const
{
    return FColor.isValid() ? FColor : palette().color(QPalette::Button);
}

void TRzButton::enterEvent(QEnterEvent *Event)
{
    FHot = true;
    update();
    QPushButton::enterEvent(Event);
}

void TRzButton::leaveEvent(QEvent *Event)
{
    FHot = false;
    update();
    QPushButton::leaveEvent(Event);
}

void TRzButton::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    const QRect R = rect();
    const QColor Highlight = palette().color(QPalette::Highlight);
    QColor Face = FaceColor();
    // Pressed or checked wins over hot, so a pressed button under the mouse is only darkened.
    if (isDown() || isChecked())
        Face = Face.darker(112);
    else if (IsHot())
        Face = Blend(Face, Highlight, 18);
    Painter.fillRect(R, Face);

    const QColor Frame = FFrameColor.isValid() ? FFrameColor : palette().color(QPalette::Dark);
    Painter.setPen(isEnabled() ? Frame : palette().color(QPalette::Disabled, QPalette::WindowText));
    // A one-pixel pen draws one pixel past a rectangle's right and bottom edges, so the rectangle
    // is shrunk by one to keep the frame inside the widget.
    Painter.drawRect(R.adjusted(0, 0, -1, -1));
    if (IsHot()) {
        // The highlight: a second frame just inside the first, in the selection colour.
        Painter.setPen(Highlight);
        Painter.drawRect(R.adjusted(1, 1, -2, -2));
    }

    QRect TextRect = R;
    // Only isDown, not isChecked, shifts the label one pixel down and right.
    if (isDown())
        TextRect.translate(1, 1);
    style()->drawItemText(&Painter, TextRect, Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                          isEnabled(), text(), QPalette::ButtonText);

    if (hasFocus()) {
        QStyleOptionFocusRect Option;
        Option.initFrom(this);
        Option.rect = R.adjusted(3, 3, -3, -3);
        // The style gets the face colour so its focus rectangle can contrast with it.
        Option.backgroundColor = Face;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &Option, &Painter, this);
    }
}
