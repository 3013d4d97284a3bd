#pragma once

#include "platform/widgets/TPressedKeys.h"

#include <QLineEdit>

class QAction;

// An edit box with a flat find button at its right end. The button raises OnButtonClick; the
// box raises OnKeyUp when a key whose press it saw is released in it. The frame is drawn on the left, top and
// right sides only, so that the box sits flush on a strip below it.
class TRzButtonEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TRzButtonEdit(QWidget *Parent = nullptr);

    // Clicks the find button from code, as a click of the user does.
    void ButtonClick();
    // The find button's action (its tool button sits inside the box).
    QAction *FindButton() const { return FFindButton; }

Q_SIGNALS:
    void OnButtonClick();
    void OnKeyUp(int Key, Qt::KeyboardModifiers Shift);

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void keyReleaseEvent(QKeyEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;

private:
    QAction *FFindButton;
    // OnKeyUp comes only for a key whose press the box saw.
    TPressedKeys FPressedKeys;
};
