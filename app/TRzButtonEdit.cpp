#include "app/TRzButtonEdit.h"

#include <QAction>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

namespace {

// A magnifying glass: a ring and a handle towards the lower right.
QIcon FindIcon(const QColor &Color)
{
    QPixmap Picture(16, 16);
    Picture.fill(Qt::transparent);
    QPainter Painter(&Picture);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setPen(QPen(Color, 1.6));
    Painter.drawEllipse(QRectF(2.5, 2.5, 7.5, 7.5));
    Painter.setPen(QPen(Color, 2.4, Qt::SolidLine, Qt::RoundCap));
    Painter.drawLine(QPointF(9.5, 9.5), QPointF(13.5, 13.5));
    return QIcon(Picture);
}

} // namespace

TRzButtonEdit::TRzButtonEdit(QWidget *Parent)
    : QLineEdit(Parent)
{
    setFrame(false);
    FFindButton = addAction(FindIcon(palette().color(QPalette::WindowText)), QLineEdit::TrailingPosition);
    connect(FFindButton, &QAction::triggered, this, &TRzButtonEdit::OnButtonClick);
}

void TRzButtonEdit::ButtonClick()
{
    FFindButton->trigger();
}

void TRzButtonEdit::keyPressEvent(QKeyEvent *Event)
{
    FPressedKeys.Press(Event);
    QLineEdit::keyPressEvent(Event);
}

void TRzButtonEdit::keyReleaseEvent(QKeyEvent *Event)
{
    QLineEdit::keyReleaseEvent(Event);
    // Only the real release of a key pressed here is a key-up: not an auto-repeated one, and not
    // the release of a key whose press closed a message box above the box.
    if (FPressedKeys.Release(Event))
        Q_EMIT OnKeyUp(Event->key(), Event->modifiers());
}

void TRzButtonEdit::focusOutEvent(QFocusEvent *Event)
{
    FPressedKeys.Clear();
    QLineEdit::focusOutEvent(Event);
}

void TRzButtonEdit::paintEvent(QPaintEvent *Event)
{
    QLineEdit::paintEvent(Event);
    QPainter Painter(this);
    Painter.setPen(palette().color(QPalette::Dark));
    const QRect R = rect().adjusted(0, 0, -1, -1);
    Painter.drawLine(R.bottomLeft(), R.topLeft());
    Painter.drawLine(R.topLeft(), R.topRight());
    Painter.drawLine(R.topRight(), R.bottomRight());
}
