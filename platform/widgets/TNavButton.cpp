/*
 * Implements the navigator speed button: each setter stores its value and repaints, CurrentPicture
 * picks the picture from the enabled or disabled list, and paintEvent draws a raised or sunken
 * edge with that picture centred. Clicks reach OnClick through QAbstractButton's clicked signal;
 * presses reach OnMouseDown before the base class handles them.
 */
#include "platform/widgets/TNavButton.h"

#include <QMouseEvent>
#include <QPainter>

TNavButton::TNavButton(QWidget *AOwner)
    : QAbstractButton(AOwner)
{
    setFocusPolicy(Qt::NoFocus);
    // Hover makes Qt repaint on enter and leave, so a flat button's edge appears and goes with the
    // pointer.
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (OnClick)
            OnClick(this);
    });
}

void TNavButton::SetFlat(bool Value)
{
    FFlat = Value;
    update();
}

void TNavButton::SetImageIndex(int Value)
{
    FImageIndex = Value;
    update();
}

void TNavButton::SetImages(const TImageList *Value)
{
    FImages = Value;
    update();
}

void TNavButton::SetDisabledImages(const TImageList *Value)
{
    FDisabledImages = Value;
    update();
}

QPixmap TNavButton::CurrentPicture() const
{
    // No list, or an index outside the chosen list, gives a null picture, and paintEvent then
    // draws only the edge.
    const TImageList *List = isEnabled() ? FImages : FDisabledImages;
    if (!List || FImageIndex < 0 || FImageIndex >= List->size())
        return {};
    return List->at(FImageIndex);
}

QSize TNavButton::sizeHint() const
{
    return {16, 16};
}

void TNavButton::mousePressEvent(QMouseEvent *Event)
{
    if (OnMouseDown) {
        const QPoint P = Event->position().toPoint();
        OnMouseDown(this, Event->button(), Event->modifiers(), P.x(), P.y());
    }
    // The base call must stay: it puts the button down, which is what later leads to clicked.
    QAbstractButton::mousePressEvent(Event);
}

void TNavButton::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    const QRect R = rect();
    const bool Hot = isEnabled() && underMouse();
    if (isDown() || (!FFlat) || Hot) {
        // A flat button shows its edge only under the pointer or while pressed.
        const QColor Light = palette().color(QPalette::Light);
        const QColor Dark = palette().color(QPalette::Dark);
        const bool Sunken = isDown();
        Painter.setPen(Sunken ? Dark : Light);
        Painter.drawLine(R.topLeft(), R.topRight());
        Painter.drawLine(R.topLeft(), R.bottomLeft());
        Painter.setPen(Sunken ? Light : Dark);
        Painter.drawLine(R.bottomLeft(), R.bottomRight());
        Painter.drawLine(R.topRight(), R.bottomRight());
    }
    const QPixmap Picture = CurrentPicture();
    if (Picture.isNull())
        return;
    // The picture is centred: on a 16x16 button a 12x12 picture starts at (2,2), and at (3,3)
    // while pressed.
    QPoint At((R.width() - Picture.width()) / 2, (R.height() - Picture.height()) / 2);
    if (isDown())
        At += QPoint(1, 1);
    Painter.drawPixmap(At, Picture);
}
