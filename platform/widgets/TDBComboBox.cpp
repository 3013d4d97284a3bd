/*
 * A one-line edit with a drop-down button and a history list. The button, F4 or Alt+Down show a
 * frameless list window that never takes the focus, and while it shows the edit forwards
 * navigation keys to it. TItems holds the history, optionally sorted by locale collation, using
 * binary search for lookup and insertion. keyPressEvent maps each key to a character through
 * CharOf, runs it through the KeyDown and KeyPress hooks, then types it and completes it from the
 * history. An application-wide event filter is installed only while the list shows; focus events
 * raise OnEnter and OnExit once per real entry and exit.
 */
#include "platform/widgets/TDBComboBox.h"

#include <QApplication>
#include <QCollator>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

// ---- history list -------------------------------------------------------------------------------

int TDBComboBox::TItems::Compare(const QString &A, const QString &B) const
{
    // Each comparison builds a collator for the default locale, with case sensitivity following
    // FCaseSensitive.
    QCollator Collator{QLocale()};
    Collator.setCaseSensitivity(FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    const int Result = Collator.compare(A, B);
    if (Result != 0 || !FCaseSensitive)
        return Result;
    // The collation may call texts equal that differ in ignorable characters; a case-sensitive
    // list keeps every distinct text, so ties fall back to the code units.
    return QString::compare(A, B, Qt::CaseSensitive);
}

bool TDBComboBox::TItems::Find(const QString &S, int &Index) const
{
    // Binary search that leaves Low at the insertion point when nothing matches. E.g. for
    // {"a","c","e"} and "d": Mid 1 ("c" < "d") sets Low to 2, Mid 2 ("e" > "d") sets High to 1,
    // and Index becomes 2, just before "e".
    int Low = 0;
    int High = Count() - 1;
    while (Low <= High) {
        const int Mid = (Low + High) / 2;
        const int C = Compare(FList.at(Mid), S);
        if (C < 0) {
            Low = Mid + 1;
        } else {
            High = Mid - 1;
            // Returns at the first match it meets, which need not be the first of several equal
            // entries.
            if (C == 0) {
                Index = Mid;
                return true;
            }
        }
    }
    Index = Low;
    return false;
}

void TDBComboBox::TItems::SetSorted(bool Value)
{
    if (FSorted == Value)
        return;
    FSorted = Value;
    // stable_sort keeps the existing order of entries that the collation calls equal.
    if (FSorted)
        std::stable_sort(FList.begin(), FList.end(),
                         [this](const QString &A, const QString &B) { return Compare(A, B) < 0; });
}

void TDBComboBox::TItems::SetCaseSensitive(bool Value)
{
    if (FCaseSensitive == Value)
        return;
    FCaseSensitive = Value;
    // Clearing FSorted and setting it again forces a re-sort under the new comparison, because
    // SetSorted returns early when nothing changes.
    if (FSorted) {
        FSorted = false;
        SetSorted(true);
    }
}

int TDBComboBox::TItems::Add(const QString &S)
{
    // An unsorted list appends, duplicates included.
    if (!FSorted) {
        FList.append(S);
        return Count() - 1;
    }
    int Index = 0;
    // With dupIgnore, an equal entry already present returns its index and nothing is added; any
    // other setting inserts at the found position.
    if (Find(S, Index) && FDuplicates == dupIgnore)
        return Index;
    FList.insert(Index, S);
    return Index;
}

int TDBComboBox::TItems::IndexOf(const QString &S) const
{
    if (FSorted) {
        int Index = 0;
        return Find(S, Index) ? Index : -1;
    }
    // The linear search uses the same collation, so a case-insensitive list finds "abc" when asked
    // for "ABC".
    for (int I = 0; I < Count(); ++I)
        if (Compare(FList.at(I), S) == 0)
            return I;
    return -1;
}

// ---- the edit ----------------------------------------------------------------------------------

TDBComboBox::TDBComboBox(QWidget *AOwner)
    : QLineEdit(AOwner)
{
    // NonClientPaint draws the border, so the line edit's own frame is turned off.
    setFrame(false);
    setAutoFillBackground(true);
    setAttribute(Qt::WA_Hover);

    FDropDownButton = new QToolButton(this);
    FDropDownButton->setArrowType(Qt::DownArrow);
    FDropDownButton->setAutoRaise(true);
    FDropDownButton->setFocusPolicy(Qt::NoFocus);
    FDropDownButton->setCursor(Qt::ArrowCursor);
    connect(FDropDownButton, &QToolButton::clicked, this, [this] { SetListVisible(!ListVisible()); });

    // The list is a window of its own that never takes the focus: the edit keeps the keyboard and
    // hands the list the keys it takes while showing.
    FList = new QListWidget(this);
    // As a Tool window it floats on its own and is placed in global coordinates by SetListVisible.
    FList->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    FList->setAttribute(Qt::WA_ShowWithoutActivating);
    FList->setFocusPolicy(Qt::NoFocus);
    FList->setUniformItemSizes(true);
    connect(FList, &QListWidget::itemClicked, this, &TDBComboBox::ItemClicked);

    // Every text change, typed or set from code, raises OnChange.
    connect(this, &QLineEdit::textChanged, this, [this] { Change(); });
    UpdateEditRect();
}

TDBComboBox::~TDBComboBox()
{
    // The filter may still be installed if the control is destroyed while the list shows.
    qApp->removeEventFilter(this);
}

void TDBComboBox::SetText(const QString &Value)
{
    setText(Value);
}

void TDBComboBox::ClearUndo()
{
    // Setting the same text again drops the undo history without a change notification.
    const bool WasModified = isModified();
    // Cursor and selection are saved because setText puts the cursor at the end and drops the
    // selection.
    const int Pos = cursorPosition();
    const int SelStart = selectionStart();
    const int SelLength = int(selectedText().size());
    setText(text());
    setModified(WasModified);
    if (SelLength > 0)
        setSelection(SelStart, SelLength);
    else
        setCursorPosition(Pos);
}

QColor TDBComboBox::Color() const
{
    return palette().color(QPalette::Base);
}

void TDBComboBox::SetColor(const QColor &Value)
{
    QPalette Pal = palette();
    Pal.setColor(QPalette::Base, Value);
    // Base and Window both take the colour, so every filled area of the edit matches.
    Pal.setColor(QPalette::Window, Value);
    setPalette(Pal);
}

QColor TDBComboBox::FontColor() const
{
    return palette().color(QPalette::Text);
}

void TDBComboBox::SetFontColor(const QColor &Value)
{
    QPalette Pal = palette();
    Pal.setColor(QPalette::Text, Value);
    setPalette(Pal);
}

void TDBComboBox::SetFlat(bool Value)
{
    FFlat = Value;
    FDropDownButton->setAutoRaise(Value);
    update();
}

void TDBComboBox::SetTabStop(bool Value)
{
    // With NoFocus, a left click still takes the focus through mousePressEvent.
    setFocusPolicy(Value ? Qt::StrongFocus : Qt::NoFocus);
}

void TDBComboBox::SetDropDownButtonVisible(bool Value)
{
    FDropDownButtonVisible = Value;
    FDropDownButton->setVisible(Value);
    UpdateEditRect();
}

int TDBComboBox::EditButtonsWidth() const
{
    // The button is as wide as the client is high, up to 17 pixels: a client 20 high gives 17, one
    // 14 high gives 14.
    return FDropDownButtonVisible ? std::min(ClientRect().height(), 17) : 0;
}

QRect TDBComboBox::ClientRect() const
{
    // One pixel on each side is the border that NonClientPaint draws.
    return rect().adjusted(1, 1, -1, -1);
}

void TDBComboBox::CalcEditRect(QRect &ARect) const
{
    ARect.setRight(ARect.right() - EditButtonsWidth());
}

void TDBComboBox::UpdateEditRect()
{
    const QRect Client = ClientRect();
    QRect R(0, 0, Client.width(), Client.height());
    CalcEditRect(R);
    // QLineEdit keeps 2 pixels left and right and 1 pixel above and below inside its text
    // margins; the margins below put its text where the rectangle says.
    const int Left = Client.left() + R.left() - 2;
    const int Top = Client.top() + R.top() - 1;
    // E.g. width 120 and height 22 with the button: Client is 118 by 20 at (1,1), and R's right
    // becomes 117-17=100. The margins are then left 0 (from -1), top 0, right 120-102-2=16 and
    // bottom 22-21-1=0.
    const int Right = width() - (Client.left() + R.right() + 1) - 2;
    const int Bottom = height() - (Client.top() + R.bottom() + 1) - 1;
    // Negative results clamp to 0, as the left margin in the example does.
    setTextMargins(std::max(0, Left), std::max(0, Top), std::max(0, Right), std::max(0, Bottom));
    PlaceButton();
    update();
}

void TDBComboBox::PlaceButton()
{
    const QRect Client = ClientRect();
    const int W = EditButtonsWidth();
    // Right-aligned inside the border; with the button hidden W is 0 and the geometry is empty.
    FDropDownButton->setGeometry(Client.right() + 1 - W, Client.top(), W, Client.height());
}

// ---- drop-down list -----------------------------------------------------------------------------

bool TDBComboBox::ListVisible() const
{
    return FList->isVisible();
}

void TDBComboBox::SetListVisible(bool Value)
{
    if (Value == ListVisible())
        return;
    if (!Value) {
        FList->hide();
        // The filter lives only as long as the list shows.
        qApp->removeEventFilter(this);
        return;
    }
    // An empty history shows no list.
    if (FItems.Count() == 0)
        return;
    // Refilled from the history each time it shows, so entries added since then appear.
    FList->clear();
    FList->addItems(FItems.Strings());
    // Shows at most FDropDownRows rows (at least 1) and never more rows than there are entries: 3
    // entries with FDropDownRows 8 give 3 rows.
    const int Rows = std::min(FItems.Count(), std::max(1, FDropDownRows));
    const int RowHeight = std::max(1, FList->sizeHintForRow(0));
    FList->resize(width(), Rows * RowHeight + 2 * FList->frameWidth());
    // Placed just below the edit in screen coordinates, as wide as the edit.
    FList->move(mapToGlobal(QPoint(0, height())));
    // Selects the row of the current text, or no row when IndexOf gives -1.
    FList->setCurrentRow(FItems.IndexOf(text()));
    FList->show();
    qApp->installEventFilter(this);
}

void TDBComboBox::CloseUp(bool Accept)
{
    if (!ListVisible())
        return;
    // The picked text is read before the list is hidden.
    const QListWidgetItem *Current = FList->currentItem();
    const QString Picked = Current ? Current->text() : QString();
    SetListVisible(false);
    // Nothing changes when the list is closed with Escape, has no current item, or the pick equals
    // the text already shown.
    if (Accept && Current && Picked != text())
        ReplaceTextAsTyped(Picked);
}

void TDBComboBox::ItemClicked(QListWidgetItem *Item)
{
    FList->setCurrentItem(Item);
    CloseUp(true);
}

bool TDBComboBox::IsListKey(const QKeyEvent *Event) const
{
    switch (Event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        // Home and End go to the list only with Ctrl; alone they move the edit's cursor.
        return Event->modifiers() & Qt::ControlModifier;
    default:
        return false;
    }
}

void TDBComboBox::ReplaceTextAsTyped(const QString &S)
{
    // Selecting everything and then inserting replaces the text as one undoable edit, the same as
    // typing over a selection.
    selectAll();
    insert(S);
}

void TDBComboBox::StepHistory(int Delta)
{
    if (FItems.Count() == 0)
        return;
    const int Index = FItems.IndexOf(text());
    // A text that is not in the history moves to the first entry in either direction; otherwise
    // the step stops at the ends. With 5 entries at index 4, Down stays at 4 and only selects the
    // text.
    const int Next = Index < 0 ? 0 : std::clamp(Index + Delta, 0, FItems.Count() - 1);
    if (Next != Index)
        ReplaceTextAsTyped(FItems[Next]);
    selectAll();
}

void TDBComboBox::CompleteFromHistory(Qt::KeyboardModifiers Shift)
{
    if (Shift & Qt::ControlModifier)
        return;
    const QString Typed = text();
    // Completes only while the caret sits at the end of the typed text and nothing is selected, so
    // an edit in the middle is never overwritten.
    if (Typed.isEmpty() || hasSelectedText() || cursorPosition() != Typed.size())
        return;
    const auto FirstStartingWith = [&](Qt::CaseSensitivity Cs) -> int {
        for (int I = 0; I < FItems.Count(); ++I)
            if (FItems[I].startsWith(Typed, Cs))
                return I;
        return -1;
    };
    // A prefix match with exact case wins; the case-insensitive pass runs only when
    // FCaseInsensitiveTextSearch is set.
    int Index = FirstStartingWith(Qt::CaseSensitive);
    if (Index < 0 && FCaseInsensitiveTextSearch)
        Index = FirstStartingWith(Qt::CaseInsensitive);
    if (Index < 0)
        return;
    const QString Entry = FItems[Index];
    if (Entry == Typed)
        return;
    ReplaceTextAsTyped(Entry);
    // The completed tail is selected, so the next character typed replaces it. E.g. typed "ab"
    // with the entry "abcd": the text becomes "abcd" with "cd" selected.
    setSelection(int(Typed.size()), int(Entry.size() - Typed.size()));
}

// ---- notifications ------------------------------------------------------------------------------

void TDBComboBox::Change()
{
    if (OnChange)
        OnChange(this);
}

void TDBComboBox::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TDBComboBox::DoExit()
{
    if (OnExit)
        OnExit(this);
}

void TDBComboBox::KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    // Does nothing here; a Key set to 0 makes keyPressEvent drop the key.
    Q_UNUSED(Key);
    Q_UNUSED(Shift);
}

void TDBComboBox::KeyPress(QChar &Key, Qt::KeyboardModifiers Shift)
{
    Q_UNUSED(Shift);
    if (!ListVisible())
        return;
    // While the list shows, Enter accepts its current item and Escape closes it without one;
    // clearing Key stops the edit from acting on either.
    if (Key.unicode() == 13) {
        CloseUp(true);
        Key = QChar();
    } else if (Key.unicode() == 27) {
        CloseUp(false);
        Key = QChar();
    }
}

bool TDBComboBox::WantSpecialKey(const QKeyEvent *Event) const
{
    if (!ListVisible())
        return false;
    const int Key = Event->key();
    // Return, Enter and Escape are claimed only while the list shows, so at other times shortcuts
    // still get them.
    return Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Escape;
}

QChar TDBComboBox::CharOf(const QKeyEvent *Event)
{
    const Qt::KeyboardModifiers Mods = Event->modifiers();
    const bool Ctrl = Mods & Qt::ControlModifier;
    const bool Alt = Mods & Qt::AltModifier;
    const int Key = Event->key();
    switch (Key) {
    case Qt::Key_Backspace:
        // Ctrl without Alt changes the code: Ctrl+Backspace gives 127 and Ctrl+Enter gives line
        // feed 10, otherwise 8 and 13.
        return QChar(Ctrl && !Alt ? 127 : 8);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(Ctrl && !Alt ? 10 : 13);
    case Qt::Key_Escape:
        return QChar(27);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QChar(9);
    default:
        break;
    }
    if (Ctrl && !Alt) {
        // Ctrl with a letter types its control code; with other keys it types nothing but Space.
        if (Key >= Qt::Key_A && Key <= Qt::Key_Z)
            return QChar(Key - Qt::Key_A + 1);
        if (Key == Qt::Key_Space)
            return QChar(32);
        return QChar();
    }
    const QString Text = Event->text();
    if (Text.isEmpty())
        return QChar();
    const QChar C = Text.at(0);
    // Keys such as Delete report a control character as their text; they type nothing.
    if (C.unicode() < 32 || C.unicode() == 127)
        return QChar();
    return C;
}

// ---- events -------------------------------------------------------------------------------------

bool TDBComboBox::event(QEvent *Event)
{
    // Accepting ShortcutOverride makes Qt deliver the key as a key press rather than firing a
    // shortcut.
    if (Event->type() == QEvent::ShortcutOverride) {
        auto *Key = static_cast<QKeyEvent *>(Event);
        if (WantSpecialKey(Key)) {
            Key->accept();
            return true;
        }
    } else if (Event->type() == QEvent::KeyPress) {
        // Tab would otherwise move the focus before the control ever sees it.
        auto *Key = static_cast<QKeyEvent *>(Event);
        if ((Key->key() == Qt::Key_Tab || Key->key() == Qt::Key_Backtab) && WantSpecialKey(Key)) {
            keyPressEvent(Key);
            return true;
        }
    }
    return QLineEdit::event(Event);
}

void TDBComboBox::keyPressEvent(QKeyEvent *Event)
{
    // Reset on each key, so both describe only the latest one.
    FLastKeyHadChar = false;
    FLastCharCode = QChar();
    Event->accept();
    if (ListVisible() && IsListKey(Event)) {
        // A copy goes to the list, which moves its current row, while the original stays accepted
        // by the edit.
        QKeyEvent Copy(Event->type(), Event->key(), Event->modifiers(), Event->text());
        QCoreApplication::sendEvent(FList, &Copy);
        return;
    }

    int Key = Event->key();
    const Qt::KeyboardModifiers Shift = Event->modifiers();
    // KeyDown may change the key or set it to 0; a zero key is swallowed.
    KeyDown(Key, Shift);
    if (Key == 0)
        return;

    QChar Char = CharOf(Event);
    if (Char.isNull()) {
        // For keys with no character: F4 or Alt+Down open the list, Up and Down step through the
        // history, and QLineEdit gets the rest.
        if ((Key == Qt::Key_Down && (Shift & Qt::AltModifier)) || Key == Qt::Key_F4)
            SetListVisible(true);
        else if (Key == Qt::Key_Up || Key == Qt::Key_Down)
            StepHistory(Key == Qt::Key_Up ? -1 : 1);
        else
            QLineEdit::keyPressEvent(Event);
        // Keys an edit has no use for stay with it, as they would with a native edit control.
        Event->accept();
        return;
    }

    FLastKeyHadChar = true;
    const QChar Original = Char;
    // KeyPress may replace or clear the character; FLastCharCode keeps whatever it leaves.
    KeyPress(Char, Shift);
    FLastCharCode = Char;
    if (Char.isNull())
        return;
    const ushort Code = Char.unicode();
    if (Code == 13 || Code == 10 || Code == 27 || Code == 9)
        return; // a one-line edit types none of these
    // An unchanged character goes through QLineEdit so that its own key handling applies; a
    // replaced one is inserted directly.
    if (Char == Original)
        QLineEdit::keyPressEvent(Event);
    else
        insert(QString(Char));
    Event->accept();
    // Backspace and '.' skip completion, so deleting a completed tail does not bring it straight
    // back.
    if (Code != '.' && Code != 8)
        CompleteFromHistory(Shift);
}

void TDBComboBox::focusInEvent(QFocusEvent *Event)
{
    QLineEdit::focusInEvent(Event);
    // The first focus of a newly shown window enters too; a window that merely becomes active
    // again finds the edit entered already.
    if (Event->reason() != Qt::PopupFocusReason && !FEntered) {
        FEntered = true;
        DoEnter();
    }
}

void TDBComboBox::focusOutEvent(QFocusEvent *Event)
{
    // Only a focus that really leaves counts as an exit; a subclass that passes an arriving focus
    // straight on (without the inherited focusInEvent) never entered, so it does not exit either.
    const bool Moves = Event->reason() != Qt::ActiveWindowFocusReason && Event->reason() != Qt::PopupFocusReason;
    // The list closes on any focus loss, including a switch to another window.
    SetListVisible(false);
    QLineEdit::focusOutEvent(Event);
    if (Moves && FEntered) {
        FEntered = false;
        DoExit();
    }
}

void TDBComboBox::mousePressEvent(QMouseEvent *Event)
{
    // Like a native edit, a click takes the focus even when the control is no tab stop.
    if (Event->button() == Qt::LeftButton && !hasFocus())
        setFocus(Qt::MouseFocusReason);
    QLineEdit::mousePressEvent(Event);
}

void TDBComboBox::paintEvent(QPaintEvent *Event)
{
    QLineEdit::paintEvent(Event);
    QPainter Painter(this);
    NonClientPaint(Painter);
    // The hint is drawn only while the edit is empty and unfocused, in light grey italic and
    // clipped to the text area left of the button.
    if (text().isEmpty() && !hasFocus() && !FEmptyDataInfo.Text.isEmpty()) {
        const QRect Client = ClientRect();
        QRect R(0, 0, Client.width(), Client.height());
        CalcEditRect(R);
        R.translate(Client.topLeft());
        QFont Italic = font();
        Italic.setItalic(true);
        Painter.setFont(Italic);
        Painter.setPen(QColor(192, 192, 192));
        Painter.setClipRect(R);
        // The rectangle starts at the client top, so the hint sits at the top of the text area.
        Painter.drawText(QRect(R.left(), Client.top(), R.width(), R.bottom() + 1 - Client.top()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, FEmptyDataInfo.Text);
    }
}

void TDBComboBox::NonClientPaint(QPainter &Painter)
{
    Painter.setPen(palette().color(QPalette::Mid));
    Painter.setBrush(Qt::NoBrush);
    // Shrunk by one pixel so that the outline stays inside the widget.
    Painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TDBComboBox::resizeEvent(QResizeEvent *Event)
{
    QLineEdit::resizeEvent(Event);
    // The margins and the button depend on the size, so they are computed again.
    UpdateEditRect();
}

void TDBComboBox::hideEvent(QHideEvent *Event)
{
    // Hiding the edit closes the list and removes the filter.
    SetListVisible(false);
    QLineEdit::hideEvent(Event);
}

bool TDBComboBox::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::MouseButtonPress && ListVisible()) {
        auto *W = qobject_cast<QWidget *>(Watched);
        // A press on the edit, its children such as the button, or the list keeps the list open. A
        // press anywhere else in the application closes it, and the event still goes on to its
        // target.
        const bool Inside = W && (W == this || FList->isAncestorOf(W) || W == FList || isAncestorOf(W));
        if (!Inside)
            SetListVisible(false);
    }
    return QLineEdit::eventFilter(Watched, Event);
}
