/*
 * Builds the search strip's box and four find buttons, lays them out right to left from the
 * strip's height and paints the strip's background. The grid creates the strip as its child, and
 * InitItems reads the grid's search panel, so that panel must exist first. A click on a button
 * goes through ExecuteFindButton, which turns on the grid's search editor mode before acting; find
 * steps go on to the grid's TDBGridSearchPanel. Button 0 switches between funnel and cross each
 * time the box reports a change through OnUpdateModified.
 */
#include "search/TDBGridSearchPanelControl.h"

#include "search/TCustomDBGrid.h"
#include "search/TDBGridRes.h"
#include "search/TNavFindEdit.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>

namespace {

const char *const TextSearchPlaceholder = "Search...";
const char *const TextApplyFilterHint = "Show records where the text is found";
const char *const TextCancelFilterHint = "Cancel filter and clear the search text";
const char *const TextFindNextHint = "Find next";
const char *const TextFindPrevHint = "Find prev";
const char *const TextFindOptionsHint = "Show find options";

const QColor BorderColor(226, 222, 197);

} // namespace

TDBGridSearchPanelControl::TDBGridSearchPanelControl(TCustomDBGrid *AGrid)
    : QWidget(AGrid), FGrid(AGrid)
{
    InitItems();
    setWindowTitle(QString());
}

TDBGridSearchPanelControl::~TDBGridSearchPanelControl() = default;

void TDBGridSearchPanelControl::InitItems()
{
    MinBtnSize = QPoint(10, 10);

    FFindEditor = new TNavFindEdit(this);
    FFindEditor->SetFlat(true);
    // These first sizes are placeholders; UpdateControlsBounds places everything again on each
    // resize.
    FFindEditor->setGeometry(0, 1, 100, MinBtnSize.y() - 1);
    FFindEditor->SetTabStop(false);
    FFindEditor->EmptyDataInfo().Text = QString::fromLatin1(TextSearchPlaceholder);
    FFindEditor->SetIsEmptyState(true);
    FFindEditor->SetFontColor(QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    FFindEditor->SetGrid(FGrid);
    FFindEditor->OnUpdateModified = [this](QObject *Sender) { UpdateFindButtons(Sender); };
    FFindEditor->SetDropDownButtonVisible(false);

    for (int I = 0; I < 4; ++I) {
        auto *Button = new TNavFindButton(this);
        Button->SetFlat(true);
        Button->FIndex = TDBGridNavigatorFindBtn(I);
        // Buttons 0 to 3 start on pictures 10 to 13 (cross, down arrow, up arrow, dots);
        // UpdateFindButtons later sets button 0's picture itself.
        Button->SetImageIndex(TDBGridRes::FirstSearchPicture + I);
        Button->setEnabled(true);
        Button->setGeometry(85 + 10 * I, 0, MinBtnSize.x(), MinBtnSize.y());
        Button->OnClick = [this](QObject *Sender) { FindButtonClick(Sender); };
        Button->OnMouseDown = [this](QObject *Sender, Qt::MouseButton B, Qt::KeyboardModifiers S, int X, int Y) {
            FindButtonMouseDown(Sender, B, S, X, Y);
        };
        FindButtons[size_t(I)] = Button;
    }
    FindButtons[gnfbCancelSearchFilter]->SetHint(QString::fromLatin1(TextApplyFilterHint));
    FindButtons[gnfbFindNext]->SetHint(QString::fromLatin1(TextFindNextHint));
    FindButtons[gnfbFindPrev]->SetHint(QString::fromLatin1(TextFindPrevHint));
    FindButtons[gnfbOptions]->SetHint(QString::fromLatin1(TextFindOptionsHint));

    ResetVisibleControls();
}

void TDBGridSearchPanelControl::ResetVisibleControls()
{
    const bool Themed = TDBGridRes::ThemesEnabled();
    for (TNavFindButton *Button : FindButtons) {
        Button->SetImages(Themed ? &TDBGridRes::IMList10() : &TDBGridRes::IMList10Bmp());
        Button->SetDisabledImages(Themed ? &TDBGridRes::IMList10D() : &TDBGridRes::IMList10DBmp());
    }
    const bool FilterEnabled = FGrid->SearchPanel()->FilterEnabled();
    // The relayout runs only when the cancel button's visibility actually changes.
    if (FindButtons[gnfbCancelSearchFilter]->Visible() != FilterEnabled) {
        FindButtons[gnfbCancelSearchFilter]->setVisible(FilterEnabled);
        UpdateControlsBounds(height());
    }
    FindButtons[gnfbOptions]->setVisible(false);
}

void TDBGridSearchPanelControl::UpdateFindButtons(QObject *Sender)
{
    Q_UNUSED(Sender);
    // With no parent widget, the buttons are left as they are.
    if (!parentWidget())
        return;
    TNavFindButton *Button = FindButtons[gnfbCancelSearchFilter];
    // Text not yet applied shows the funnel, which applies it. Applied text shows the cross, which
    // is enabled only while the grid is in search editor mode or holds a filter object, and the
    // box's undo history is dropped.
    if (!FFindEditor->TextAppliedAsFilter()) {
        Button->SetImageIndex(TDBGridRes::picFunnel);
        Button->setEnabled(true);
        Button->SetHint(QString::fromLatin1(TextApplyFilterHint));
    } else {
        Button->SetImageIndex(TDBGridRes::picCross);
        Button->setEnabled(FGrid->SearchEditorMode() || FGrid->FilterObj() != nullptr);
        Button->SetHint(QString::fromLatin1(TextCancelFilterHint));
        FFindEditor->ClearUndo();
    }
}

void TDBGridSearchPanelControl::FindButtonClick(QObject *Sender)
{
    if (auto *Button = qobject_cast<TNavFindButton *>(Sender))
        ExecuteFindButton(Button->FIndex);
}

void TDBGridSearchPanelControl::ExecuteFindButton(TDBGridNavigatorFindBtn Index)
{
    // Without an active data source no button does anything; otherwise the grid enters search
    // editor mode before the action runs.
    if (!FGrid->HasActiveDataSource())
        return;
    if (!FGrid->SearchEditorMode())
        FGrid->SetSearchEditorMode(true);
    switch (Index) {
    case gnfbCancelSearchFilter:
        // Button 0 toggles: applied text is cancelled (box cleared, mode ended, filter removed);
        // otherwise the box's text is applied as a filter.
        if (FFindEditor->TextAppliedAsFilter())
            FFindEditor->CancelSearchEditorMode();
        else
            FFindEditor->ApplySearchFilter();
        break;
    case gnfbFindNext:
        FindNext();
        break;
    case gnfbFindPrev:
        FindPrev();
        break;
    case gnfbOptions:
        break;
    }
}

void TDBGridSearchPanelControl::FindButtonMouseDown(QObject *Sender, Qt::MouseButton Button,
                                                    Qt::KeyboardModifiers Shift, int X, int Y)
{
    Q_UNUSED(Sender);
    Q_UNUSED(Button);
    Q_UNUSED(Shift);
    Q_UNUSED(X);
    Q_UNUSED(Y);
    FGrid->FocusByClick();
    // The grid is focused first; the strip takes focus itself only when its focus policy allows
    // Tab focus.
    const bool TabStop = focusPolicy() & Qt::TabFocus;
    if (TabStop && !hasFocus() && isVisible() && isEnabled())
        setFocus(Qt::MouseFocusReason);
}

void TDBGridSearchPanelControl::AfterFind()
{
    FFindEditor->SetModified(false);
    FFindEditor->ClearUndo();
}

void TDBGridSearchPanelControl::FindNext()
{
    FGrid->SearchPanel()->FindNext();
    AfterFind();
}

void TDBGridSearchPanelControl::FindPrev()
{
    FGrid->SearchPanel()->FindPrev();
    AfterFind();
}

QString TDBGridSearchPanelControl::GetSearchingText() const
{
    return FFindEditor->Text();
}

bool TDBGridSearchPanelControl::IsSearchingState() const
{
    return FFindEditor->hasFocus() && !FFindEditor->Text().isEmpty();
}

QColor TDBGridSearchPanelControl::Color() const
{
    return FGrid->Color();
}

int TDBGridSearchPanelControl::CalcAutoHeight() const
{
    // The 7 matches the 7 pixels that UpdateControlsBounds leaves around the box at the top
    // location, so at this height the box is exactly one text height tall.
    return FFindEditor->CalcTextHeight() + 7;
}

void TDBGridSearchPanelControl::SetLocation(TSearchPanelLocation Value)
{
    if (FLocation == Value)
        return;
    FLocation = Value;
    // Only the box's height mode changes here; the layout is redone on the next resize.
    FFindEditor->SetMiniHeight(Value == splHorzScrollBarExtraPanel);
}

void TDBGridSearchPanelControl::UpdateControlsBounds(int H)
{
    const int W = width();
    const auto Place = [](QWidget *Control, int L, int T, int Width, int Height) {
        Control->setGeometry(L, T, std::max(0, Width), std::max(0, Height));
    };
    // Buttons are square, one pixel less than the strip's height. For H = 24 and width 200:
    // ButtonWidth is 23 and X starts at 197; the hidden options button shrinks to nothing; buttons
    // 2, 1 and 0 go at 174, 151 and 128, leaving X = 128.
    ButtonWidth = H - 1;
    int X = W - 3;
    for (int I = 3; I >= 0; --I) {
        TNavFindButton *Button = FindButtons[size_t(I)];
        if (Button->Visible()) {
            Place(Button, X - ButtonWidth, 0, ButtonWidth, ButtonWidth);
            X -= ButtonWidth;
        } else {
            Place(Button, 0, 0, 0, 0);
        }
    }
    if (FLocation == splGridTop) {
        // At the top location the box gets 3-pixel margins: with H = 24 and X = 128 it sits at 3,
        // 3 and is 124 wide and 17 high.
        Place(FFindEditor, 3, 3, X - 4, H - 7);
    } else {
        const int C = FFindEditor->CalcTextHeight();
        // Centres a box one text line high: H = 24 and C = 18 give Top = 21 - 18 = 3. A box as
        // tall as the strip or taller starts at 0.
        const int Top = C < H ? (H + C) / 2 - C : 0;
        Place(FFindEditor, 3, Top, X - 4, C);
    }
}

void TDBGridSearchPanelControl::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    UpdateControlsBounds(height());
}

void TDBGridSearchPanelControl::paintEvent(QPaintEvent *)
{
    QPainter Painter(this);
    DrawBorder(Painter);
    Paint(Painter);
}

void TDBGridSearchPanelControl::DrawBorder(QPainter &Painter)
{
    Painter.save();
    Painter.setPen(BorderColor);
    Painter.setBrush(Qt::NoBrush);
    Painter.drawRect(rect().adjusted(0, 0, -1, -1));
    Painter.restore();
}

void TDBGridSearchPanelControl::Paint(QPainter &Painter)
{
    QRect R = rect();
    // At the top location the bottom row is kept for the separator line; the right column is
    // always left out of the fill.
    if (FLocation == splGridTop)
        R.setBottom(R.bottom() - 1);
    const QRect Fill = R.adjusted(0, 0, -1, 0);

    QColor Top = FGrid->Color();
    QColor Bottom = FGrid->FixedColor();
    if (FFindEditor->hasFocus()) {
        // A true-colour surface shows every colour as it is, so the nearest colour is the tint.
        const QColor Tint = FGrid->LightenColor(FGrid->Color(), QApplication::palette().color(QPalette::Highlight), true);
        Top = Tint;
        Bottom = Tint;
    }
    // With themes off the strip is flat in the bottom colour, which is the tint while the box has
    // focus.
    if (!TDBGridRes::ThemesEnabled())
        Top = Bottom;
    if (Fill.isValid()) {
        if (Top == Bottom) {
            Painter.fillRect(Fill, Top);
        } else {
            QLinearGradient Gradient(0, Fill.top(), 0, Fill.bottom());
            Gradient.setColorAt(0, Top);
            Gradient.setColorAt(1, Bottom);
            Painter.fillRect(Fill, Gradient);
        }
    }

    if (FLocation == splGridTop) {
        const int B = height() - 1;
        const int W = width();
        Painter.setPen(FGrid->GridLineDarkColor());
        // Draws the bottom and right edges in the grid's dark line colour; the right edge runs up
        // to y = -1.
        const QPoint Line[3] = {QPoint(0, B), QPoint(W - 1, B), QPoint(W - 1, -1)};
        Painter.drawPolyline(Line, 3);
    }
}
