/*
 * A combo box that serves as the grid's search box: each typed change restarts a find, Enter and
 * the funnel button apply the text as the grid's filter, and Esc clears everything. It reaches the
 * grid through FGrid and its strip through its parent widget; with no grid, most steps only change
 * the box. FTextAppliedAsFilter and OnUpdateModified keep strip button 0 in step, and
 * FInternalChanging stops text set by code from starting a find. The background switches between
 * the window colour, while hovered or focused, and a resting mix of the strip and window colours.
 */
#include "search/TNavFindEdit.h"

#include "search/TCustomDBGrid.h"
#include "search/TDBGridSearchPanel.h"
#include "search/TDBGridSearchPanelControl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScopeGuard>

// The find of each change may take this long before it gives up.
static constexpr quint32 FindOnChangeTimeOut = 500;

TNavFindEdit::TNavFindEdit(QWidget *AOwner)
    : TDBComboBox(AOwner)
{
    // The history list keeps each text once, in sorted order.
    Items().SetDuplicates(TItems::dupIgnore);
    Items().SetSorted(true);
    // Starts as applied, so button 0 shows the cross until the first typed change.
    FTextAppliedAsFilter = true;
    SetCaseInsensitiveTextSearch(false);
}

TDBGridSearchPanelControl *TNavFindEdit::PanelControl() const
{
    return qobject_cast<TDBGridSearchPanelControl *>(parentWidget());
}

void TNavFindEdit::RepaintGrid() const
{
    if (FGrid)
        FGrid->Invalidate();
}

QColor TNavFindEdit::WindowColor()
{
    return QApplication::palette().color(QPalette::Base);
}

QColor TNavFindEdit::RestingColor(const QColor &Parent, const QColor &Window)
{
    // Moves each channel 170/255 of the way from the parent colour to the window colour: parent
    // 200 and window 255 give 200 + 55 * 170 / 255 = 236.
    const auto Mix = [](int P, int W) { return std::clamp(P + (W - P) * 170 / 255, 0, 255); };
    return QColor(Mix(Parent.red(), Window.red()), Mix(Parent.green(), Window.green()),
                  Mix(Parent.blue(), Window.blue()));
}

void TNavFindEdit::SetRestingColor()
{
    const TDBGridSearchPanelControl *Panel = PanelControl();
    const QColor Parent = Panel ? Panel->Color()
                                : (parentWidget() ? parentWidget()->palette().color(QPalette::Window) : WindowColor());
    SetColor(RestingColor(Parent, WindowColor()));
}

void TNavFindEdit::SetMiniHeight(bool Value)
{
    FMiniHeight = Value;
    UpdateEditRect();
}

// ---- text ---------------------------------------------------------------------------------------

void TNavFindEdit::Change()
{
    TDBComboBox::Change();
    // Text set through SetTextInternal arrives here with FInternalChanging raised and starts no
    // find.
    if (FInternalChanging || !FGrid)
        return;
    // The internal setter is used so that the panel does not write the text back into this box.
    FGrid->SearchPanel()->SetSearchingTextInternal(Text());
    FGrid->SearchPanel()->RestartFind(FindOnChangeTimeOut);
    FTextAppliedAsFilter = false;
    UpdateModified();
}

void TNavFindEdit::SetTextInternal(const QString &S)
{
    FInternalChanging = true;
    // The guard lowers the flag on every way out of this method.
    const auto Lower = qScopeGuard([this] { FInternalChanging = false; });
    SetText(S);
    SetModified(false);
    UpdateModified();
}

void TNavFindEdit::UpdateModified()
{
    if (OnUpdateModified)
        OnUpdateModified(this);
}

void TNavFindEdit::AddTextToHistory()
{
    Items().Add(Text());
}

void TNavFindEdit::ApplySearchFilter()
{
    if (FGrid)
        FGrid->ApplySearchFilter(Text());
    SetModified(false);
    FTextAppliedAsFilter = true;
    UpdateModified();
    AddTextToHistory();
}

void TNavFindEdit::CancelSearchEditorMode()
{
    SetTextInternal(QString());
    if (FGrid) {
        FGrid->SearchPanel()->SetSearchingTextInternal(Text());
        FGrid->SetSearchEditorMode(false);
        FGrid->CancelSearchFilter();
    }
    SetModified(false);
    FTextAppliedAsFilter = true;
    UpdateModified();
}

// ---- keys ---------------------------------------------------------------------------------------

void TNavFindEdit::keyPressEvent(QKeyEvent *Event)
{
    TDBComboBox::keyPressEvent(Event);
    // The typing rule: only a character that reached the edit, while filtering on typing.
    if (!LastKeyHadChar() || !FGrid)
        return;
    const TDBGridSearchPanel *Settings = FGrid->SearchPanel();
    if (!Settings->FilterOnTyping() || !Settings->FilterEnabled())
        return;
    const ushort Code = LastCharCode().unicode();
    // Only codes above Space, or Backspace (8), count; Space itself (32) and the other control
    // codes do not.
    if (!(Code > 32 || Code == 8))
        return;
    if (Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return;
    // Typing "a" applies "a" as the filter; a Backspace that empties the box cancels the filter
    // instead.
    if (!Text().isEmpty())
        ApplySearchFilter();
    else
        FGrid->CancelSearchFilter();
}

void TNavFindEdit::KeyPress(QChar &Key, Qt::KeyboardModifiers Shift)
{
    // While the drop-down list is open, Esc and Enter pass to the base class unchanged.
    if (!ListVisible()) {
        if (Key.unicode() == 27) {
            CancelSearchEditorMode();
            // The key is cleared before the base class sees it.
            Key = QChar();
        } else if (Key.unicode() == 13) {
            if (FGrid && FGrid->SearchPanel()->FilterEnabled())
                ApplySearchFilter();
            else if (TDBGridSearchPanelControl *Panel = PanelControl())
                (Shift & Qt::ShiftModifier) ? Panel->FindPrev() : Panel->FindNext();
            Key = QChar();
        }
    }
    TDBComboBox::KeyPress(Key, Shift);
}

void TNavFindEdit::KeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    TDBGridSearchPanelControl *Panel = PanelControl();
    const bool Plain = !(Shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (Panel && Plain && (Key == Qt::Key_Down || Key == Qt::Key_Up || Key == Qt::Key_Tab)) {
        if (Key == Qt::Key_Down)
            Panel->FindNext();
        else if (Key == Qt::Key_Up)
            Panel->FindPrev();
        else if (FGrid)
            FGrid->SetSearchEditorMode(false);
        // An edit has no use for Down and Up, so nothing is lost by ending them here.
        Key = 0;
        return;
    }
    if (Key == Qt::Key_Backtab && !(Shift & (Qt::ControlModifier | Qt::AltModifier))) {
        // Shift+Tab goes back to the control before the box, as it does everywhere else; the
        // window decides which one that is (and ends the grid's search editor mode on the way).
        focusNextPrevChild(false);
        Key = 0;
        return;
    }
    TDBComboBox::KeyDown(Key, Shift);
}

bool TNavFindEdit::WantSpecialKey(const QKeyEvent *Event) const
{
    // Besides the base class's keys, Tab and Backtab are claimed, and KeyDown handles them.
    return TDBComboBox::WantSpecialKey(Event) || Event->key() == Qt::Key_Tab
           || Event->key() == Qt::Key_Backtab;
}

// ---- focus and pointer --------------------------------------------------------------------------

void TNavFindEdit::focusInEvent(QFocusEvent *Event)
{
    // The box takes focus only in search editor mode; otherwise focus goes straight back to the
    // grid. A left click turns the mode on first (see mousePressEvent), so clicking into the box
    // works.
    if (FGrid && !FGrid->SearchEditorMode())
        FGrid->setFocus(Qt::OtherFocusReason);
    else
        TDBComboBox::focusInEvent(Event);
    RepaintGrid();
}

void TNavFindEdit::focusOutEvent(QFocusEvent *Event)
{
    TDBComboBox::focusOutEvent(Event);
    RepaintGrid();
}

void TNavFindEdit::DoEnter()
{
    SetColor(WindowColor());
    SetFontColor(QApplication::palette().color(QPalette::Text));
    // A box in its empty state is cleared on entry, through the internal setter, so no find runs.
    if (FIsEmptyState)
        SetTextInternal(QString());
    TDBComboBox::DoEnter();
}

void TNavFindEdit::DoExit()
{
    SetRestingColor();
    SetIsEmptyState(Text().isEmpty());
    TDBComboBox::DoExit();
}

void TNavFindEdit::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() == Qt::LeftButton && isVisible() && isEnabled() && FGrid)
        FGrid->SetSearchEditorMode(true);
    TDBComboBox::mousePressEvent(Event);
}

void TNavFindEdit::enterEvent(QEnterEvent *Event)
{
    SetColor(WindowColor());
    TDBComboBox::enterEvent(Event);
}

void TNavFindEdit::leaveEvent(QEvent *Event)
{
    // A focused box keeps the window colour after the pointer leaves.
    if (!hasFocus())
        SetRestingColor();
    TDBComboBox::leaveEvent(Event);
}

void TNavFindEdit::showEvent(QShowEvent *Event)
{
    TDBComboBox::showEvent(Event);
    // The resting colour is set only once, on the first show.
    if (!FWindowCreated) {
        FWindowCreated = true;
        SetRestingColor();
    }
}

// ---- look ---------------------------------------------------------------------------------------

void TNavFindEdit::CalcEditRect(QRect &ARect) const
{
    TDBComboBox::CalcEditRect(ARect);
    ARect.adjust(2, 0, -2, 0);
    // Every box loses two pixels on each side; outside mini height it also loses one pixel at the
    // top and one at the bottom.
    if (!FMiniHeight)
        ARect.adjust(0, 1, 0, -1);
}

int TNavFindEdit::CalcTextHeight() const
{
    // This feeds CalcAutoHeight: a font height of 13 gives 18 normally and 16 in mini height.
    return QFontMetrics(font()).height() + (FMiniHeight ? 3 : 5);
}

void TNavFindEdit::NonClientPaint(QPainter &Painter)
{
    DrawBorder(Painter);
}

void TNavFindEdit::DrawBorder(QPainter &Painter)
{
    Painter.save();
    const auto Restore = qScopeGuard([&] { Painter.restore(); });
    Painter.setPen(FGrid ? FGrid->GridLineDarkColor() : palette().color(QPalette::Dark));
    Painter.setBrush(Qt::NoBrush);
    Painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
