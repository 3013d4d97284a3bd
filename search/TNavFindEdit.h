#pragma once

#include "platform/widgets/TDBComboBox.h"

class TCustomDBGrid;
class TDBGridSearchPanelControl;

// The search box of a grid's search strip. Every change of its text becomes the grid's searching
// text and restarts the find; with filtering on typing each typed character also re-applies the
// grid's record filter, and a box emptied by typing removes it. Enter, Esc, Down, Up and Tab are
// search commands; applied keywords fill the history. The box takes the keyboard only while the
// grid is in search editor mode.
//
// The moments a classic window control sees, and where they arrive here:
//   WM_SETFOCUS (focus received)        focusInEvent
//   enter notification (CM_ENTER)       DoEnter, from focusInEvent when the focus really arrives
//   WM_KILLFOCUS (focus lost)           focusOutEvent
//   exit notification (CM_EXIT)         DoExit, from focusOutEvent when the focus really leaves
//   CM_MOUSEENTER, CM_MOUSELEAVE        enterEvent, leaveEvent
//   CM_WANTSPECIALKEY                   WantSpecialKey, asked from event() for Tab and shortcuts
//   WM_LBUTTONDOWN                      mousePressEvent with the left button
//   WM_KEYDOWN (key-down notification)  KeyDown, from keyPressEvent
//   WM_CHAR through the window procedure keyPressEvent: the base's KeyPress, insertion and
//                                       completion, then the typing rule here
//   change notification (EN_CHANGE)     Change, on every textChanged
//   WM_NCPAINT                          NonClientPaint, the frame drawn over the one-pixel edge
//   CreateWnd                           the first Show event
class TNavFindEdit : public TDBComboBox
{
    Q_OBJECT

public:
    explicit TNavFindEdit(QWidget *AOwner = nullptr);

    TCustomDBGrid *Grid() const { return FGrid; }
    void SetGrid(TCustomDBGrid *Value) { FGrid = Value; }

    void ApplySearchFilter();
    void CancelSearchEditorMode();
    void SetIsEmptyState(bool Value) { FIsEmptyState = Value; }
    bool IsEmptyState() const { return FIsEmptyState; }
    void SetTextInternal(const QString &S);
    void UpdateModified();
    int CalcTextHeight() const;
    void AddTextToHistory();

    bool MiniHeight() const { return FMiniHeight; }
    void SetMiniHeight(bool Value);
    bool TextAppliedAsFilter() const { return FTextAppliedAsFilter; }
    void SetTextAppliedAsFilter(bool Value) { FTextAppliedAsFilter = Value; }

    TNotifyEvent OnUpdateModified;

    // The resting background: each component of the parent's colour moved 170/255 of the way
    // toward the window colour, truncated toward zero.
    static QColor RestingColor(const QColor &Parent, const QColor &Window);

protected:
    void Change() override;
    void DoEnter() override;
    void DoExit() override;
    void KeyDown(int &Key, Qt::KeyboardModifiers Shift) override;
    void KeyPress(QChar &Key, Qt::KeyboardModifiers Shift) override;
    bool WantSpecialKey(const QKeyEvent *Event) const override;
    void CalcEditRect(QRect &ARect) const override;
    void NonClientPaint(QPainter &Painter) override;
    virtual void DrawBorder(QPainter &Painter);

    void keyPressEvent(QKeyEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    TDBGridSearchPanelControl *PanelControl() const;
    void SetRestingColor();
    static QColor WindowColor();
    void RepaintGrid() const;

    TCustomDBGrid *FGrid = nullptr;
    bool FInternalChanging = false;
    bool FIsEmptyState = false;
    bool FMiniHeight = false;
    bool FTextAppliedAsFilter = false;
    bool FWindowCreated = false;
};
