#pragma once

#include "platform/widgets/TNotifyEvent.h"

#include <QAbstractButton>
#include <QList>
#include <QPixmap>

#include <functional>

// A flat speed button of a grid's navigator strip that paints one picture of an image list:
// picture ImageIndex of Images while enabled, of DisabledImages while disabled. It never takes
// the keyboard focus.
class TNavButton : public QAbstractButton
{
    Q_OBJECT

public:
    using TImageList = QList<QPixmap>;
    using TMouseEvent = std::function<void(QObject *Sender, Qt::MouseButton Button,
                                           Qt::KeyboardModifiers Shift, int X, int Y)>;

    explicit TNavButton(QWidget *AOwner = nullptr);

    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    const TImageList *Images() const { return FImages; }
    void SetImages(const TImageList *Value);
    const TImageList *DisabledImages() const { return FDisabledImages; }
    void SetDisabledImages(const TImageList *Value);
    QString Hint() const { return toolTip(); }
    void SetHint(const QString &Value) { setToolTip(Value); }
    // The button's own wish to be shown, whatever its parent's state.
    bool Visible() const { return !isHidden(); }

    // The picture that the button paints in its current state (null when the list lacks it).
    QPixmap CurrentPicture() const;

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    QSize sizeHint() const override;

private:
    bool FFlat = false;
    int FImageIndex = -1;
    const TImageList *FImages = nullptr;
    const TImageList *FDisabledImages = nullptr;
};
