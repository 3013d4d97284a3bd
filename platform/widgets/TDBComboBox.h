#pragma once

#include "platform/widgets/TNotifyEvent.h"

#include <QLineEdit>
#include <QStringList>

#include <functional>

class QListWidget;
class QListWidgetItem;
class QToolButton;

// A one-line edit with a drop-down history list, in the manner of a combo box whose list is only
// a memory of earlier entries. It keeps the moments of a classic edit control apart so that a
// subclass can hook each one: the key-down stage (KeyDown), the character stage (KeyPress, then the
// edit inserts the character, then completion from the history), the change notification (Change),
// and the enter and exit notifications (DoEnter, DoExit) that fire when the focus really moves to
// or away from the edit, not when the window is merely re-activated.
class TDBComboBox : public QLineEdit
{
    Q_OBJECT

public:
    // The history: a string list that can keep itself sorted by the user's collation and can
    // ignore texts it already holds.
    class TItems
    {
    public:
        enum TDuplicates { dupAccept, dupIgnore };

        bool Sorted() const { return FSorted; }
        void SetSorted(bool Value);
        TDuplicates Duplicates() const { return FDuplicates; }
        void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
        bool CaseSensitive() const { return FCaseSensitive; }
        void SetCaseSensitive(bool Value);

        // Returns the index of the new entry, or of the equal entry already there when a sorted
        // list ignores duplicates.
        int Add(const QString &S);
        int IndexOf(const QString &S) const;
        void Delete(int Index) { FList.removeAt(Index); }
        void Clear() { FList.clear(); }
        int Count() const { return int(FList.size()); }
        const QString &operator[](int Index) const { return FList.at(Index); }
        const QStringList &Strings() const { return FList; }

    private:
        int Compare(const QString &A, const QString &B) const;
        // Binary search of a sorted list: true and the index of an equal entry, or false and the
        // index where S belongs.
        bool Find(const QString &S, int &Index) const;

        QStringList FList;
        bool FSorted = false;
        bool FCaseSensitive = true;
        TDuplicates FDuplicates = dupAccept;
    };

    struct TEmptyDataInfo
    {
        QString Text;
    };

    explicit TDBComboBox(QWidget *AOwner = nullptr);
    ~TDBComboBox() override;

    QString Text() const { return text(); }
    void SetText(const QString &Value);
    bool Modified() const { return isModified(); }
    void SetModified(bool Value) { setModified(Value); }
    // Forgets every undo step; text, caret, selection and the modified flag stay.
    void ClearUndo();

    TItems &Items() { return FItems; }
    const TItems &Items() const { return FItems; }

    bool ListVisible() const;
    void SetListVisible(bool Value);
    // Closes the list; with Accept the highlighted entry is taken into the edit as typed text.
    void CloseUp(bool Accept);
    int DropDownRows() const { return FDropDownRows; }
    void SetDropDownRows(int Value) { FDropDownRows = Value; }

    bool CaseInsensitiveTextSearch() const { return FCaseInsensitiveTextSearch; }
    void SetCaseInsensitiveTextSearch(bool Value) { FCaseInsensitiveTextSearch = Value; }

    QColor Color() const;
    void SetColor(const QColor &Value);
    QColor FontColor() const;
    void SetFontColor(const QColor &Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    // A control that is no tab stop is still focused by a click or by a call.
    void SetTabStop(bool Value);

    TEmptyDataInfo &EmptyDataInfo() { return FEmptyDataInfo; }

    bool DropDownButtonVisible() const { return FDropDownButtonVisible; }
    void SetDropDownButtonVisible(bool Value);
    // The width that the visible edit buttons take at the right of the client area.
    int EditButtonsWidth() const;

    // The client area: the whole control less its one-pixel bevel.
    QRect ClientRect() const;

    TNotifyEvent OnChange;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

protected:
    // The change notification: raised for every change of the text, whatever its cause.
    virtual void Change();
    virtual void DoEnter();
    virtual void DoExit();
    // The key-down stage; setting Key to 0 swallows the key (no edit handling, no character).
    virtual void KeyDown(int &Key, Qt::KeyboardModifiers Shift);
    // The character stage; setting Key to 0 swallows the character.
    virtual void KeyPress(QChar &Key, Qt::KeyboardModifiers Shift);
    // Keys that the control takes itself rather than leaving them to focus moves or dialogs.
    virtual bool WantSpecialKey(const QKeyEvent *Event) const;
    // The rectangle, in client coordinates, where the text and the placeholder are laid out.
    virtual void CalcEditRect(QRect &ARect) const;
    // Paints the bevel around the client area.
    virtual void NonClientPaint(QPainter &Painter);
    // Re-applies the text rectangle after something it depends on changed.
    void UpdateEditRect();

    // After keyPressEvent: whether the key carried a character, and its code as the key-press
    // stage left it (0 when swallowed).
    bool LastKeyHadChar() const { return FLastKeyHadChar; }
    QChar LastCharCode() const { return FLastCharCode; }

    bool event(QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // The character that a key event types, as a classic edit control would receive it: control
    // codes for Ctrl chords, 8 for Backspace, 13 for Enter; a null character when it types none.
    static QChar CharOf(const QKeyEvent *Event);
    bool IsListKey(const QKeyEvent *Event) const;
    void CompleteFromHistory(Qt::KeyboardModifiers Shift);
    void StepHistory(int Delta);
    // Replaces the whole text as if typed, so that the change counts as the user's.
    void ReplaceTextAsTyped(const QString &S);
    void ItemClicked(QListWidgetItem *Item);
    void PlaceButton();

    TItems FItems;
    TEmptyDataInfo FEmptyDataInfo;
    QListWidget *FList = nullptr;
    QToolButton *FDropDownButton = nullptr;
    int FDropDownRows = 8;
    bool FCaseInsensitiveTextSearch = true;
    bool FFlat = false;
    bool FDropDownButtonVisible = true;
    bool FEntered = false; // DoEnter ran and DoExit has not yet
    bool FLastKeyHadChar = false;
    QChar FLastCharCode;
};
