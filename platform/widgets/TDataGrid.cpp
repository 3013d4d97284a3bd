#include "platform/widgets/TDataGrid.h"

#include "platform/core/Exception.h"
#include "platform/core/HiddenText.h"
#include "platform/core/KeywordText.h"
#include "platform/widgets/TBookmarkList.h"
#include "platform/widgets/TColumn.h"
#include "platform/widgets/TDBGridColumns.h"
#include "platform/widgets/TDBGridSelection.h"
#include "platform/widgets/TDBGridSumList.h"
#include "platform/widgets/TDataGridDelegate.h"
#include "platform/widgets/TDataGridIndicator.h"
#include "platform/widgets/TDataGridLink.h"
#include "platform/widgets/TDataGridModel.h"
#include "platform/widgets/TDataGridPainter.h"
#include "platform/widgets/TDataGridTitleHeader.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TField.h"
#include "platform/data/TMemTable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

// How often (in cells) a search looks at its clock.
constexpr int ClockInterval = 256;

// Text is upper-cased already when the search ignores letter case (KeywordText.h: the keyword
// filter's rule, so that a find goes to the rows the filter keeps).
bool TextMatches(const QString &Cell, const QString &Text, TLocateTextMatching Matching, bool CaseInsensitive)
{
    const QString Compared = CaseInsensitive ? UpperCodeUnits(Cell) : Cell;
    switch (Matching) {
    case ltmWhole:
        return Compared == Text;
    case ltmFromBegin:
        return Compared.startsWith(Text, Qt::CaseSensitive);
    case ltmAnyPart:
        return Compared.contains(Text, Qt::CaseSensitive);
    }
    return false;
}

} // namespace

// ---- Construction

TDataGrid::TDataGrid(QWidget *Parent)
    : QTableView(Parent),
      FLink(std::make_unique<TDataGridLink>(this)),
      FColumns(std::make_unique<TDBGridColumns>(this)),
      FSelection(std::make_unique<TDBGridSelection>(this)),
      FSumList(std::make_unique<TDBGridSumList>(this)),
      FPainter(std::make_unique<TDataGridPainter>(*this))
{
    FOptions = dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs
            | dgConfirmDelete | dgCancelOnExit;
    FOptionsExt = dghFixed3D | dghHighlightFocus | dghClearSelection;
    FAllowedOperations = alopInsert | alopUpdate | alopDelete | alopAppend;
    FIndicatorOptions = gioShowRowIndicator;
    FColor = palette().color(QPalette::Base);
    FFixedColor = palette().color(QPalette::Button);

    FModel = new TDataGridModel(this);
    FTitleHeader = new TDataGridTitleHeader(this);
    FIndicator = new TDataGridIndicator(this);
    setHorizontalHeader(FTitleHeader);
    setVerticalHeader(FIndicator);
    setModel(FModel);
    setItemDelegate(new TDataGridDelegate(this));

    // The grid keeps its own selection and current row (the data set's cursor); Qt's selection,
    // editing and keyboard search stay out of the way.
    setSelectionMode(QAbstractItemView::NoSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows); // title presses then select no column
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false); // lines are drawn with the cells, per dgColLines/dgRowLines
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setAutoScroll(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // No click focus of Qt's own: a click asks for the focus through SetFocus, which a derived
    // grid may turn into something else.
    setFocusPolicy(Qt::TabFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    // Cells have no hover look; the pointer moving over rows need not repaint them.
    viewport()->setAttribute(Qt::WA_Hover, false);
    setMouseTracking(false);

    FCornerButton = findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
    if (FCornerButton)
        FCornerButton->installEventFilter(this);

    connect(FTitleHeader, &QHeaderView::sectionResized, this, &TDataGrid::SectionResized);
    connect(FTitleHeader, &QHeaderView::sectionMoved, this, &TDataGrid::SectionMoved);
    SetColor(FColor);
    UpdateRowHeight();
    SyncHeader();
}

TDataGrid::~TDataGrid()
{
    FDestroying = true;
    FLink->SetDataSource(nullptr);
    // The view must not ask the model about columns that are about to go.
    setModel(nullptr);
    delete FModel;
}

// ---- Data

TDataSource *TDataGrid::DataSource() const
{
    return FLink->DataSource();
}

void TDataGrid::SetDataSource(TDataSource *Source)
{
    FLink->SetDataSource(Source);
    // The link reports only a change of its active state; a new data set behind an open link
    // (or the first one) is taken up here.
    CheckLinkedDataSet();
    FollowDataSet();
}

TDataSet *TDataGrid::DataSet() const
{
    return FLink->DataSet();
}

bool TDataGrid::DataLinkActive() const
{
    return FLink->Active();
}

bool TDataGrid::CheckLinkedDataSet()
{
    TDataSet *Now = FLink->Active() ? FLink->DataSet() : nullptr;
    if (Now == FLinkedDataSet)
        return false;
    if (FLinkedDataSet)
        LinkDataSetLeaving(FLinkedDataSet, FIntMemTable);
    FLinkedDataSet = Now;
    FIntMemTable = Now ? Now->MemTableInterface() : nullptr;
    FSelection->ClearData();
    FSelection->FKind = gstNon;
    FAnchor = {};
    for (int I = 0; I < FColumns->Count(); ++I)
        FColumns->Items(I)->ResolveField();
    return true;
}

void TDataGrid::LinkActive()
{
    if (FDestroying)
        return;
    // Opened or closed, met or left: either way everything is read afresh.
    CheckLinkedDataSet();
    FollowDataSet();
    LinkActiveChanged(FLink->Active());
}

void TDataGrid::LinkDataChanged()
{
    if (FDestroying)
        return;
    CheckLinkedDataSet();
    FollowDataSet();
}

void TDataGrid::LinkLayoutChanged()
{
    if (FDestroying)
        return;
    for (int I = 0; I < FColumns->Count(); ++I)
        FColumns->Items(I)->ResolveField();
    FollowDataSet();
}

void TDataGrid::FollowDataSet()
{
    FSelection->FRows.DataChanged();
    if (LayoutLocked()) {
        FDataPending = true;
        return;
    }
    FDataPending = false;
    const int OldColumns = FModel->columnCount();
    FModel->Reset();
    if (FModel->columnCount() != OldColumns)
        SyncHeader();
    if (FSumList->Active())
        FSumList->RecalcAll();
    FCurrentRow = -2; // forces the repaint of the current row
    SyncCurrentRow();
}

bool TDataGrid::DeferRowChange()
{
    if (FDestroying)
        return true;
    FSelection->FRows.DataChanged();
    // Under the layout lock every change waits for the one reset at its release.
    if (LayoutLocked() || FDataPending) {
        FDataPending = true;
        return true;
    }
    return false;
}

void TDataGrid::LinkRowInserted(int Row)
{
    if (DeferRowChange())
        return;
    FModel->RowInserted(Row);
    if (FCurrentRow >= Row)
        ++FCurrentRow;
}

void TDataGrid::LinkRowRemoved(int Row)
{
    if (DeferRowChange())
        return;
    FModel->RowRemoved(Row);
    if (FCurrentRow > Row)
        --FCurrentRow;
    else if (FCurrentRow == Row)
        FCurrentRow = -2;
}

void TDataGrid::LinkRecordChanged()
{
    if (FDestroying || LayoutLocked())
        return;
    InvalidateRow(Row());
}

void TDataGrid::LinkScrolled()
{
    if (FDestroying)
        return;
    if (LayoutLocked()) {
        FScrollPending = true;
        return;
    }
    SyncCurrentRow();
}

void TDataGrid::LinkStateChanged()
{
    if (FDestroying || LayoutLocked())
        return;
    InvalidateRow(FCurrentRow);
}

// ---- Columns

QList<TColumn *> TDataGrid::VisibleColumns() const
{
    QList<TColumn *> Result;
    for (int I = 0; I < FColumns->Count(); ++I) {
        TColumn *C = FColumns->Items(I);
        if (C->Visible())
            Result.append(C);
    }
    return Result;
}

void TDataGrid::SetSelectedIndex(int Value)
{
    Value = FColumns->Count() == 0 ? 0 : std::clamp(Value, 0, FColumns->Count() - 1);
    if (Value == FSelectedIndex)
        return;
    FSelectedIndex = Value;
    ScrollColumnIntoView(Value);
    viewport()->update();
}

void TDataGrid::ColumnsStructureChanged()
{
    if (!FDestroying)
        ColumnsChangedHook();
    if (FDestroying)
        return;
    FSelectedIndex = FColumns->Count() == 0 ? 0 : std::clamp(FSelectedIndex, 0, FColumns->Count() - 1);
    FSortMarks.removeAll(nullptr);
    if (LayoutLocked()) {
        FDataPending = true;
        FLayoutPending = true;
        return;
    }
    FModel->Reset();
    SyncHeader();
    FCurrentRow = -2;
    SyncCurrentRow();
}

void TDataGrid::ColumnMoved(int From, int To)
{
    if (!FDestroying)
        ColumnsChangedHook();
    if (FDestroying)
        return;
    // The current column stays the same column.
    if (FSelectedIndex == From)
        FSelectedIndex = To;
    else if (From < FSelectedIndex && To >= FSelectedIndex)
        --FSelectedIndex;
    else if (From > FSelectedIndex && To <= FSelectedIndex)
        ++FSelectedIndex;
    FModel->TitlesChanged();
    SyncHeader();
    Invalidate();
}

void TDataGrid::ColumnChanged(TColumn *Column, bool Layout)
{
    Q_UNUSED(Column);
    if (!FDestroying)
        ColumnsChangedHook();
    if (FDestroying)
        return;
    if (LayoutLocked()) {
        FLayoutPending = true;
        return;
    }
    if (Layout)
        SyncHeader();
    FModel->TitlesChanged();
    Invalidate();
}

void TDataGrid::SyncHeader()
{
    if (FDestroying)
        return;
    if (LayoutLocked()) {
        FLayoutPending = true;
        return;
    }
    FSyncingHeader = true;
    const bool Resizable = FOptions.testFlag(dgColumnResize) || FOptionsExt.testFlag(dghColumnResize);
    FTitleHeader->setSectionResizeMode(Resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
    FTitleHeader->setSectionsMovable(FOptionsExt.testFlag(dghColumnMove));
    const int Count = std::min(FColumns->Count(), FTitleHeader->count());
    for (int I = 0; I < Count; ++I) {
        TColumn *C = FColumns->Items(I);
        FTitleHeader->setSectionHidden(I, !C->Visible());
        if (!FAutoFitColWidths || !C->AutoFitColWidth())
            C->FShownWidth = C->Width();
        if (FTitleHeader->sectionSize(I) != C->FShownWidth)
            FTitleHeader->resizeSection(I, C->FShownWidth);
    }
    FSyncingHeader = false;
    FitColumns();
}

void TDataGrid::FitColumns()
{
    if (!FAutoFitColWidths || FFitting || FDestroying || LayoutLocked())
        return;
    int Fixed = 0;
    qint64 Design = 0;
    QList<TColumn *> Fitting;
    for (TColumn *C : VisibleColumns()) {
        if (C->AutoFitColWidth()) {
            Fitting.append(C);
            Design += std::max(1, C->Width());
        } else {
            Fixed += C->Width();
        }
    }
    if (Fitting.isEmpty())
        return;
    const int Spare = viewport()->width() - Fixed;
    int Left = Spare;
    FFitting = true;
    for (qsizetype I = 0; I < Fitting.size(); ++I) {
        TColumn *C = Fitting[I];
        int W = I + 1 == Fitting.size() ? Left : static_cast<int>(Spare * std::max(1, C->Width()) / Design);
        W = std::max(C->MinFitWidth(), W);
        Left -= W;
        C->FShownWidth = W;
        const int Index = C->Index();
        if (Index < FTitleHeader->count() && FTitleHeader->sectionSize(Index) != W)
            FTitleHeader->resizeSection(Index, W);
    }
    FFitting = false;
}

void TDataGrid::SectionResized(int Logical, int OldSize, int NewSize)
{
    Q_UNUSED(OldSize);
    if (FSyncingHeader || FFitting || FDestroying)
        return;
    // A drag by the user: the new width becomes the column's own.
    TColumn *C = FColumns->Items(Logical);
    if (!C)
        return;
    C->FWidth = NewSize;
    C->FShownWidth = NewSize;
    FitColumns();
}

void TDataGrid::SectionMoved(int Logical, int OldVisual, int NewVisual)
{
    Q_UNUSED(Logical);
    if (FSyncingHeader || FDestroying)
        return;
    // The header's order always equals the collection's: the drag is undone in the header and
    // carried out in the collection, which lays the header out again.
    FSyncingHeader = true;
    FTitleHeader->moveSection(NewVisual, OldVisual);
    FSyncingHeader = false;
    FColumns->Move(OldVisual, NewVisual);
}

int TDataGrid::NextVisibleColumn(int From, int Step) const
{
    for (int I = From + Step; I >= 0 && I < FColumns->Count(); I += Step) {
        if (FColumns->Items(I)->Visible())
            return I;
    }
    return -1;
}

// ---- Settings

void TDataGrid::SetOptions(TDBGridOptions Value)
{
    if (Value == FOptions)
        return;
    FOptions = Value;
    if (!FOptions.testFlag(dgMultiSelect))
        FSelection->Clear();
    SyncHeader();
    UpdateGridLayout();
}

void TDataGrid::SetOptionsExt(TDBGridOptionsExt Value)
{
    if (Value == FOptionsExt)
        return;
    FOptionsExt = Value;
    SyncHeader();
    Invalidate();
}

void TDataGrid::SetIndicatorOptions(TDBGridIndicatorOptions Value)
{
    FIndicatorOptions = Value;
    UpdateGridLayout();
}

void TDataGrid::SetColumnDefValues(const TColumnDefValues &Value)
{
    FColumnDefValues = Value;
    Invalidate();
}

void TDataGrid::SetTitleParams(const TDBGridTitleParams &Value)
{
    FTitleParams = Value;
    Invalidate();
}

void TDataGrid::SetGridLineParams(const TGridLineParams &Value)
{
    FGridLineParams = Value;
    Invalidate();
}

void TDataGrid::SetAutoFitColWidths(bool Value)
{
    if (Value == FAutoFitColWidths)
        return;
    FAutoFitColWidths = Value;
    SyncHeader();
}

void TDataGrid::SetFlat(bool Value)
{
    FFlat = Value;
    setFrameStyle(Value ? (QFrame::Box | QFrame::Plain) : (QFrame::StyledPanel | QFrame::Sunken));
    Invalidate();
}

void TDataGrid::SetColor(const QColor &Value)
{
    FColor = Value;
    // The empty space below the last row shows the same colour as the cells.
    QPalette P = viewport()->palette();
    P.setColor(QPalette::Base, Value);
    viewport()->setPalette(P);
    Invalidate();
}

void TDataGrid::SetFixedColor(const QColor &Value)
{
    FFixedColor = Value;
    Invalidate();
}

void TDataGrid::UpdateRowHeight()
{
    FRowHeight = std::max(16, fontMetrics().height() + 4);
    FIndicator->setMinimumSectionSize(1);
    FIndicator->setDefaultSectionSize(FRowHeight);
    UpdateGridLayout();
}

// ---- Selection

TBookmarkList &TDataGrid::SelectedRows()
{
    return FSelection->Rows();
}

const TBookmarkList &TDataGrid::SelectedRows() const
{
    return FSelection->Rows();
}

void TDataGrid::SelectionChanged()
{
    if (!FDestroying)
        viewport()->update();
}

QList<TColumn *> TDataGrid::SortMarkedColumns() const
{
    QList<TColumn *> Result;
    for (const QPointer<TColumn> &C : FSortMarks) {
        if (C)
            Result.append(C.data());
    }
    return Result;
}

// ---- Rows on screen

int TDataGrid::Row() const
{
    return DataLinkActive() ? DataSet()->CurrentIndex() : -1;
}

void TDataGrid::SetRow(int Value)
{
    if (DataLinkActive())
        DataSet()->SetCurrentIndex(Value);
}

int TDataGrid::TopRow() const
{
    if (LayoutLocked() && FPendingTopRow >= 0)
        return FPendingTopRow;
    return FModel->rowCount() == 0 ? 0 : verticalScrollBar()->value();
}

void TDataGrid::SetTopRow(int Value)
{
    if (LayoutLocked()) {
        FPendingTopRow = std::max(0, Value);
        return;
    }
    // The scroll range must be the one of the current rows (a reset lays out lazily).
    executeDelayedItemsLayout();
    QScrollBar *Bar = verticalScrollBar();
    Bar->setValue(std::clamp(Value, 0, Bar->maximum()));
}

int TDataGrid::VisibleRowCount() const
{
    return std::max(1, viewport()->height() / std::max(1, FRowHeight));
}

void TDataGrid::SyncCurrentRow()
{
    const int New = Row();
    if (New != FCurrentRow) {
        const int Old = FCurrentRow;
        FCurrentRow = New;
        InvalidateRow(Old);
        InvalidateRow(New);
    }
    EnsureRowVisible(New);
}

void TDataGrid::EnsureRowVisible(int Row)
{
    if (Row < 0)
        return;
    if (LayoutLocked()) {
        FScrollPending = true;
        return;
    }
    executeDelayedItemsLayout();
    const int Top = TopRow();
    const int Visible = VisibleRowCount();
    if (Row < Top)
        SetTopRow(Row);
    else if (Row >= Top + Visible)
        SetTopRow(Row - Visible + 1);
}

void TDataGrid::ScrollColumnIntoView(int ColumnIndex)
{
    if (LayoutLocked() || ColumnIndex < 0 || ColumnIndex >= FTitleHeader->count()
        || FTitleHeader->isSectionHidden(ColumnIndex))
        return;
    QScrollBar *Bar = horizontalScrollBar();
    const int X = columnViewportPosition(ColumnIndex);
    const int W = columnWidth(ColumnIndex);
    const int Width = viewport()->width();
    if (X < 0)
        Bar->setValue(Bar->value() + X);
    else if (X + W > Width)
        Bar->setValue(Bar->value() + std::min(X + W - Width, X));
}

void TDataGrid::InvalidateRow(int Row)
{
    if (Row < 0 || Row >= FModel->rowCount())
        return;
    const int Y = rowViewportPosition(Row);
    if (Y + FRowHeight < 0 || Y > viewport()->height())
        return;
    viewport()->update(QRect(0, Y, viewport()->width(), FRowHeight));
    FIndicator->viewport()->update(QRect(0, Y, FIndicator->width(), FRowHeight));
}

void TDataGrid::Invalidate()
{
    if (FDestroying)
        return;
    update();
    viewport()->update();
    FTitleHeader->viewport()->update();
    FIndicator->viewport()->update();
    if (FCornerButton)
        FCornerButton->update();
}

bool TDataGrid::HandleAllocated() const
{
    return testAttribute(Qt::WA_WState_Created);
}

void TDataGrid::SetFocus()
{
    if (FocusRequestHook())
        return;
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
}

// ---- Locks

void TDataGrid::UpdateUpdatesEnabled()
{
    const bool Hold = FLayoutLock > 0 || FPaintLock > 0;
    if (Hold == FUpdatesHeld)
        return;
    FUpdatesHeld = Hold;
    setUpdatesEnabled(!Hold);
    // Whatever changed while the grid was locked is drawn now, rows, titles and indicator alike.
    if (!Hold)
        Invalidate();
}

void TDataGrid::BeginLayout()
{
    if (FLayoutLock++ == 0) {
        FAddedBeforeLayout = DataLinkActive() ? DataSet()->RecordsAdded() : 0;
        UpdateUpdatesEnabled();
    }
}

void TDataGrid::EndLayout()
{
    // Rows added under the lock (a listing) take their places in the order of the titles the
    // user clicked, while the lock still holds, so that the release brings the grid up to date
    // in one step.
    if (FLayoutLock == 1 && !FDestroying)
        KeepSortOrder();
    if (FLayoutLock == 0 || --FLayoutLock > 0)
        return;
    if (!FDestroying) {
        if (FLayoutPending) {
            FLayoutPending = false;
            SyncHeader();
        }
        if (FDataPending)
            FollowDataSet(); // also brings the current row up to date
        else if (FScrollPending)
            SyncCurrentRow();
        FScrollPending = false;
        if (FPendingTopRow >= 0) {
            const int Top = FPendingTopRow;
            FPendingTopRow = -1;
            SetTopRow(Top);
        }
        updateGeometries();
    }
    UpdateUpdatesEnabled();
}

void TDataGrid::LockPaint()
{
    if (FPaintLock++ == 0)
        UpdateUpdatesEnabled();
}

void TDataGrid::UnlockPaint()
{
    if (FPaintLock == 0 || --FPaintLock > 0)
        return;
    UpdateUpdatesEnabled();
}

void TDataGrid::UpdateGridLayout()
{
    if (LayoutLocked()) {
        FLayoutPending = true;
        return;
    }
    SyncHeader();
    updateGeometries();
    Invalidate();
}

void TDataGrid::updateGeometries()
{
    if (LayoutLocked()) {
        FLayoutPending = true;
        return;
    }
    if (FInGeometries || FDestroying)
        return;
    FInGeometries = true;
    // The title header asks for the strip's height on top of its own, so the table view keeps
    // both free above the rows and counts its scroll range for the rows that really fit.
    QTableView::updateGeometries();
    const QRect Area = viewport()->geometry();
    const int TitleHeight = FTitleHeader->TitleHeight();
    FTitleHeader->setGeometry(Area.left(), Area.top() - TitleHeight, Area.width(), TitleHeight);
    if (FCornerButton) {
        const int IndicatorWidth = Area.left() - frameWidth();
        FCornerButton->setGeometry(frameWidth(), Area.top() - TitleHeight, IndicatorWidth, TitleHeight);
        FCornerButton->setVisible(IndicatorWidth > 0 && TitleHeight > 0);
    }
    const int Strip = TopStripHeight();
    LayoutTopStrip(QRect(frameWidth(), frameWidth(), Area.right() + 1 - frameWidth(), Strip));
    FitColumns();
    FInGeometries = false;
}

// ---- Drawing

bool TDataGrid::RowHighlighted(int Row) const
{
    return Row >= 0 && Row == FCurrentRow && (hasFocus() || FOptions.testFlag(dgAlwaysShowSelection));
}

TColCellParams TDataGrid::CellParams(int Row, TColumn *Column, bool Drawing) const
{
    const TMemRecord *Rec = Column && DataLinkActive() ? DataSet()->RecordAt(Row) : nullptr;
    return CellParamsOf(Rec, Row, Column, Drawing);
}

TColCellParams TDataGrid::CellParamsOf(const TMemRecord *Rec, int Row, TColumn *Column, bool Drawing) const
{
    TColCellParams P;
    P.Background = FColor;
    P.Font = font();
    P.Row = Row;
    P.Drawing = Drawing;
    if (!Column || !DataLinkActive())
        return P;
    P.Alignment = Column->Alignment();
    P.ReadOnly = Column->ReadOnly();
    P.Record = Rec;
    if (!P.Record)
        return P;
    P.Text = Column->DisplayTextOf(P.Record);
    if (Column->OnGetCellParams) {
        // Cells are drawn inside Qt's painting, which an exception must not cross; a handler
        // that fails leaves the cell as the column gives it.
        const TColCellParams Plain = P;
        try {
            Column->OnGetCellParams(Column, false, P);
        } catch (const Exception &) {
            P = Plain;
        }
    }
    P.Text = VisibleText(P.Text);
    return P;
}

QString TDataGrid::VisibleText(const QString &Text)
{
    // "_", as a downloaded file's stored name shows them, so that the grid shows the name that
    // a download stores and the user can type what is shown into the search box.
    return WithHiddenTextShown(Text, QLatin1Char('_'));
}

QString TDataGrid::ShownText(const TMemRecord *Rec, TColumn *Column) const
{
    QString Text;
    AppendShownText(Text, Rec, Column);
    return Text;
}

void TDataGrid::AppendShownText(QString &Out, const TMemRecord *Rec, TColumn *Column) const
{
    if (!Column)
        return;
    if (Column->OnGetCellParams) {
        Out += CellParamsOf(Rec, -1, Column).Text;
        return;
    }
    // Most columns have no display event: their text is the display text, without the cell's
    // colours and font, marked where it lands (read from memory once, by the append; appended to
    // an empty text it is shared, not copied, unless it holds something to mark).
    const qsizetype Start = Out.size();
    Out += Column->DisplayTextOf(Rec);
    ShowHiddenTextIn(Out, Start, QLatin1Char('_'));
}

QString TDataGrid::CellText(int Row, TColumn *Column) const
{
    return CellParams(Row, Column).Text;
}

void TDataGrid::paintEvent(QPaintEvent *Event)
{
    QTableView::paintEvent(Event);
    if (!FOptionsExt.testFlag(dghExtendVertLines) || !FOptions.testFlag(dgColLines))
        return;
    // Column lines continue through the empty space below the last row.
    const int Rows = FModel->rowCount();
    const int Bottom = Rows == 0 ? 0 : rowViewportPosition(Rows - 1) + FRowHeight;
    if (Bottom >= viewport()->height())
        return;
    QPainter Painter(viewport());
    Painter.setPen(FGridLineParams.GetDarkColor());
    for (int I = 0; I < FColumns->Count() && I < FTitleHeader->count(); ++I) {
        if (FTitleHeader->isSectionHidden(I))
            continue;
        const int X = columnViewportPosition(I) + columnWidth(I) - 1;
        Painter.drawLine(X, std::max(0, Bottom), X, viewport()->height());
    }
}

bool TDataGrid::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FCornerButton && Event->type() == QEvent::Paint) {
        QPainter Painter(FCornerButton);
        FPainter->PaintFixedFrame(&Painter, FCornerButton->rect());
        return true;
    }
    return QTableView::eventFilter(Watched, Event);
}

// ---- Input

bool TDataGrid::event(QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress && isEnabled()) {
        auto *Key = static_cast<QKeyEvent *>(Event);
        FPressedKeys.Press(Key);
        if (KeyPressHook(Key)) {
            Key->accept();
            return true;
        }
    } else if (Event->type() == QEvent::ShortcutOverride) {
        // The copy keys belong to the grid while it has the focus, not to a window action.
        auto *Key = static_cast<QKeyEvent *>(Event);
        if (FEditActions.testFlag(geaCopy) && Key->matches(QKeySequence::Copy)) {
            Key->accept();
            return true;
        }
    }
    return QTableView::event(Event);
}

void TDataGrid::HeaderPressed(QMouseEvent *Event)
{
    MousePressHook(Event);
    SetFocus();
}

void TDataGrid::mousePressEvent(QMouseEvent *Event)
{
    HeaderPressed(Event);
    const QPoint Pos = Event->position().toPoint();
    const int Row = rowAt(Pos.y());
    if (Row < 0)
        return;
    if (Event->button() == Qt::LeftButton)
        RowClicked(Row, columnAt(Pos.x()), Event->modifiers());
    else if (Event->button() == Qt::RightButton)
        RowRightClicked(Row);
}

void TDataGrid::RowRightClicked(int Row)
{
    // The popup menu that follows acts on what the user sees highlighted: the row clicked becomes
    // the current one. A click on a selected row keeps the selection, so that the rows the user
    // picked are what the menu acts on; a click on any other row selects that row alone, as file
    // managers do, for otherwise the menu would act on rows other than the one just clicked.
    if (!DataLinkActive() || Row >= DataSet()->RecordCount())
        return;
    DataSet()->SetCurrentIndex(Row);
    if (FOptions.testFlag(dgMultiSelect) && !FSelection->Rows().CurrentRowSelected()) {
        FAnchor = DataSet()->GetBookmark();
        SelectRange(DataSet()->CurrentIndex(), DataSet()->CurrentIndex());
    }
}

void TDataGrid::mouseMoveEvent(QMouseEvent *Event)
{
    Event->accept();
}

void TDataGrid::mouseReleaseEvent(QMouseEvent *Event)
{
    Event->accept();
}

void TDataGrid::mouseDoubleClickEvent(QMouseEvent *Event)
{
    MousePressHook(Event);
    if (Event->button() != Qt::LeftButton)
        return;
    const QPoint Pos = Event->position().toPoint();
    const int Row = rowAt(Pos.y());
    if (Row < 0 || !DataLinkActive())
        return;
    const TColumn *Column = FColumns->Items(columnAt(Pos.x()));
    const bool Plain = !(Event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier));
    if (Column && Column->Checkboxes() && Plain) {
        // The second click of a quick pair on a check box toggles it again, like any click.
        RowClicked(Row, columnAt(Pos.x()), Event->modifiers());
        return;
    }
    if (OnDblClick)
        OnDblClick(this);
}

void TDataGrid::contextMenuEvent(QContextMenuEvent *Event)
{
    if (!FPopupMenu) {
        Event->ignore();
        return;
    }
    // From the keyboard the menu belongs to the current row, wherever the pointer is.
    if (Event->reason() == QContextMenuEvent::Keyboard)
        PopupAtCurrentRow();
    else
        FPopupMenu->popup(Event->globalPos());
    Event->accept();
}

void TDataGrid::PopupAtCurrentRow()
{
    if (!FPopupMenu)
        return;
    QPoint Pos = viewport()->rect().topLeft();
    const int Row = DataLinkActive() ? DataSet()->CurrentIndex() : -1;
    if (Row >= 0) {
        EnsureRowVisible(Row);
        // Just below the current cell (its column, when shown), as a right click there would.
        const int Column = FSelectedIndex;
        const bool Shown = Column >= 0 && Column < FTitleHeader->count() && !FTitleHeader->isSectionHidden(Column);
        Pos = QPoint(Shown ? columnViewportPosition(Column) : 0, rowViewportPosition(Row) + rowHeight(Row) - 1);
    }
    // A cell scrolled out sideways still opens the menu inside the grid.
    Pos.setX(std::clamp(Pos.x(), 0, std::max(0, viewport()->width() - 1)));
    Pos.setY(std::clamp(Pos.y(), 0, std::max(0, viewport()->height() - 1)));
    FPopupMenu->popup(viewport()->mapToGlobal(Pos));
}

void TDataGrid::RowClicked(int Row, int ColumnIndex, Qt::KeyboardModifiers Modifiers)
{
    if (!DataLinkActive() || Row < 0 || Row >= DataSet()->RecordCount())
        return;
    if (ColumnIndex >= 0)
        SetSelectedIndex(ColumnIndex);
    MoveCursorTo(Row, Modifiers, true);
    const bool Plain = !(Modifiers & (Qt::ControlModifier | Qt::ShiftModifier));
    TColumn *Column = FColumns->Items(ColumnIndex);
    if (Plain && Column && Column->Checkboxes())
        ToggleCheckBox(Column);
}

void TDataGrid::MoveCursorBy(int Rows, Qt::KeyboardModifiers Modifiers)
{
    const int Count = DataSet()->RecordCount();
    if (Count == 0)
        return;
    const int From = std::max(0, DataSet()->CurrentIndex());
    const qint64 Target = static_cast<qint64>(From) + Rows;
    MoveCursorTo(static_cast<int>(std::clamp<qint64>(Target, 0, Count - 1)), Modifiers, false);
}

void TDataGrid::MoveCursorTo(int Row, Qt::KeyboardModifiers Modifiers, bool Click)
{
    TDataSet *DS = DataSet();
    const int Before = DS->CurrentIndex();
    DS->SetCurrentIndex(Row);
    Row = DS->CurrentIndex();
    const TBookmark Here = DS->GetBookmark();
    if (!FOptions.testFlag(dgMultiSelect)) {
        FAnchor = Here;
        return;
    }
    if (Modifiers & Qt::ShiftModifier) {
        int Anchor = DS->IndexOfRecord(DS->RecordOf(FAnchor));
        if (Anchor < 0) {
            Anchor = Before >= 0 ? Before : Row;
            FAnchor = DS->BookmarkOf(DS->RecordAt(Anchor));
        }
        SelectRange(Anchor, Row);
        return;
    }
    FAnchor = Here;
    if (Modifiers & Qt::ControlModifier) {
        // Ctrl+click toggles the row; Ctrl with a move key leaves the selection as it is.
        if (Click)
            FSelection->Rows().SetCurrentRowSelected(!FSelection->Rows().Contains(Here));
        return;
    }
    if (FOptionsExt.testFlag(dghClearSelection))
        SelectRange(Row, Row);
}

void TDataGrid::SelectRange(int From, int To)
{
    const TDataSet *DS = DataSet();
    QList<TBookmark> Rows;
    const int Low = std::min(From, To);
    const int High = std::max(From, To);
    Rows.reserve(High - Low + 1);
    for (int I = Low; I <= High; ++I)
        Rows.append(DS->BookmarkOf(DS->RecordAt(I)));
    FSelection->FRows.Assign(Rows);
    FSelection->RowsChanged();
}

void TDataGrid::ToggleCheckBox(TColumn *Column)
{
    if (Column->ReadOnly() || !FAllowedOperations.testFlag(alopUpdate) || !DataLinkActive())
        return;
    TField *Field = Column->Field();
    TDataSet *DS = DataSet();
    const TMemRecord *Rec = DS->CurrentRecord();
    if (!Field || !Rec)
        return;
    const TBookmark Target = DS->BookmarkOf(Rec);
    const bool NewValue = !Field->ValueOf(Rec).toBool();
    QString Text = NewValue ? QStringLiteral("True") : QStringLiteral("False");
    QVariant Value(NewValue);
    bool UseText = false;
    bool Handled = false;
    const QPointer<TColumn> Guard(Column);
    if (Column->OnUpdateData)
        Column->OnUpdateData(Column, Text, Value, UseText, Handled);
    if (Handled || !Guard)
        return;
    // The handler may have moved the cursor, run a message loop or changed the data: the value
    // goes into the record that was clicked, if that record is still there.
    if (!DataLinkActive() || DataSet() != DS || !DS->BookmarkValid(Target))
        return;
    if (DS->GetBookmark() != Target)
        DS->GotoBookmark(Target);
    DS->Edit();
    try {
        Field->SetValue(UseText ? QVariant(Text) : Value);
        DS->Post();
    } catch (...) {
        DS->Cancel();
        throw;
    }
}

void TDataGrid::TitleClicked(int ColumnIndex, Qt::KeyboardModifiers Modifiers)
{
    TColumn *Column = FColumns->Items(ColumnIndex);
    if (!Column || !Column->Title().TitleButton() || !FOptionsExt.testFlag(dghAutoSortMarking))
        return;
    const bool Adding = FOptionsExt.testFlag(dghMultiSortMarking) && (Modifiers & Qt::ControlModifier);
    const TSortMarker Next = Column->Title().SortMarker() == smAscending ? smDescending : smAscending;
    if (!Adding) {
        for (TColumn *Other : SortMarkedColumns()) {
            if (Other != Column)
                SetSortMarker(Other, smNone);
        }
    }
    SetSortMarker(Column, Next);
    ApplySortMarks();
    if (OnSortMarkingChanged)
        OnSortMarkingChanged(this);
}

void TDataGrid::SetSortMarker(TColumn *Column, TSortMarker Marker)
{
    FSortMarks.removeAll(nullptr);
    if (Marker == smNone)
        FSortMarks.removeAll(Column);
    else if (!FSortMarks.contains(Column))
        FSortMarks.append(Column);
    Column->FTitle.FSortMarker = Marker;
    Column->FTitle.FSortIndex = 0;
    for (qsizetype I = 0; I < FSortMarks.size(); ++I)
        FSortMarks[I]->FTitle.FSortIndex = static_cast<int>(I + 1);
    FTitleHeader->viewport()->update();
}

bool TDataGrid::ApplySortMarks()
{
    auto *Table = dynamic_cast<TMemTable *>(DataSet());
    if (!FSortLocal || !Table || !DataLinkActive())
        return false;
    QList<TSortField> Keys;
    for (const TColumn *C : SortMarkedColumns()) {
        if (C->Field())
            Keys.append({C->Field()->Index(), C->Title().SortMarker() == smDescending});
    }
    if (Keys.isEmpty())
        return false;
    Table->Sort(Keys);
    return true;
}

bool TDataGrid::KeepSortOrder()
{
    // Only when rows came and only between edits: a pending insert or edit is the program's to
    // post. ApplySortMarks checks the rest. This also runs in the end steps of a listing that
    // failed, where nothing may raise.
    if (FSortMarks.isEmpty() || !DataLinkActive() || DataSet()->RecordsAdded() == FAddedBeforeLayout
        || DataSet()->State() != TDataSetState::dsBrowse)
        return false;
    try {
        return ApplySortMarks();
    } catch (const Exception &) {
        // The rows stay where they are.
        return false;
    }
}

bool TDataGrid::focusNextPrevChild(bool Next)
{
    // With whole rows selected no cell shows as current, so Tab moving between columns would
    // only hold the focus in the grid, unseen: then Tab leaves the grid like any control.
    if (FOptions.testFlag(dgTabs) && !FOptions.testFlag(dgRowSelect) && hasFocus()) {
        const int Column = NextVisibleColumn(FSelectedIndex, Next ? 1 : -1);
        if (Column >= 0) {
            SetSelectedIndex(Column);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(Next);
}

void TDataGrid::keyPressEvent(QKeyEvent *Event)
{
    if (OnKeyDown) {
        quint16 Key = VirtualKeyCode(Event);
        OnKeyDown(this, Key, ShiftStateOf(Event->modifiers()));
        if (Key == 0) {
            Event->accept();
            return;
        }
    }
    if (HandleKey(Event))
        Event->accept();
    else
        Event->ignore();
}

bool TDataGrid::HandleKey(QKeyEvent *Event)
{
    const Qt::KeyboardModifiers Mods = Event->modifiers();
    const bool Ctrl = Mods & Qt::ControlModifier;
    if (FEditActions.testFlag(geaCopy)
        && (Event->matches(QKeySequence::Copy) || (Ctrl && Event->key() == Qt::Key_Insert))) {
        CopyToClipboard();
        return true;
    }
    if (FOptionsExt.testFlag(dghDialogFind) && Ctrl && Event->key() == Qt::Key_F) {
        ShowFindDialog();
        return true;
    }
    if (!DataLinkActive())
        return false;
    TDataSet *DS = DataSet();
    if (FEditActions.testFlag(geaSelectAll) && FOptions.testFlag(dgMultiSelect)
        && Event->matches(QKeySequence::SelectAll)) {
        if (DS->RecordCount() > 0)
            SelectRange(0, DS->RecordCount() - 1);
        return true;
    }
    const bool RowSelect = FOptions.testFlag(dgRowSelect);
    switch (Event->key()) {
    case Qt::Key_Up:
        MoveCursorBy(-1, Mods);
        return true;
    case Qt::Key_Down:
        MoveCursorBy(1, Mods);
        return true;
    case Qt::Key_PageUp:
        MoveCursorBy(-VisibleRowCount(), Mods);
        return true;
    case Qt::Key_PageDown:
        MoveCursorBy(VisibleRowCount(), Mods);
        return true;
    case Qt::Key_Home:
    case Qt::Key_End: {
        const bool Home = Event->key() == Qt::Key_Home;
        if (Ctrl || RowSelect) {
            if (DS->RecordCount() > 0)
                MoveCursorTo(Home ? 0 : DS->RecordCount() - 1, Mods & ~Qt::ControlModifier, false);
        } else {
            const int Column = NextVisibleColumn(Home ? -1 : FColumns->Count(), Home ? 1 : -1);
            if (Column >= 0)
                SetSelectedIndex(Column);
        }
        return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int Step = Event->key() == Qt::Key_Left ? -1 : 1;
        if (RowSelect) {
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + Step * horizontalScrollBar()->singleStep());
        } else {
            const int Column = NextVisibleColumn(FSelectedIndex, Step);
            if (Column >= 0)
                SetSelectedIndex(Column);
        }
        return true;
    }
    case Qt::Key_Delete:
        if (Ctrl && FAllowedOperations.testFlag(alopDelete) && !DS->IsEmpty()) {
            const TBookmark Asked = DS->GetBookmark(); // null for a record being inserted
            if (FOptions.testFlag(dgConfirmDelete) && !ConfirmDelete())
                return true;
            // The question runs a message loop in which the table may have changed: delete the
            // row the user was asked about, and nothing when it has gone meanwhile.
            if (!DataLinkActive() || DataSet() != DS)
                return true;
            if (!Asked.IsNull()) {
                if (!DS->BookmarkValid(Asked))
                    return true;
                if (DS->GetBookmark() != Asked)
                    DS->GotoBookmark(Asked);
            } else if (DS->State() != TDataSetState::dsInsert) {
                return true;
            }
            DS->Delete();
            return true;
        }
        return false;
    case Qt::Key_Insert:
        if (!Mods && FAllowedOperations.testFlag(alopInsert)) {
            DS->Insert();
            return true;
        }
        return false;
    case Qt::Key_Menu:
        if (!FPopupMenu)
            return false;
        PopupAtCurrentRow();
        return true;
    case Qt::Key_Escape:
        if (DS->State() == TDataSetState::dsEdit || DS->State() == TDataSetState::dsInsert) {
            DS->Cancel();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TDataGrid::keyReleaseEvent(QKeyEvent *Event)
{
    // A release whose press went elsewhere (a message box closed by the press of Enter leaves
    // its release to the grid) is no key-up of the grid's.
    if (!FPressedKeys.Release(Event) || !OnKeyUp) {
        Event->ignore();
        return;
    }
    quint16 Key = VirtualKeyCode(Event);
    OnKeyUp(this, Key, ShiftStateOf(Event->modifiers()));
    Event->accept();
}

void TDataGrid::focusInEvent(QFocusEvent *Event)
{
    Q_UNUSED(Event);
    viewport()->update();
}

void TDataGrid::focusOutEvent(QFocusEvent *Event)
{
    Q_UNUSED(Event);
    // The releases of the keys held now go wherever the focus went.
    FPressedKeys.Clear();
    viewport()->update();
    if (!FOptions.testFlag(dgCancelOnExit) || !DataLinkActive())
        return;
    // A new record that nobody has filled in yet is dropped when the user leaves the grid.
    TDataSet *DS = DataSet();
    if (DS->State() != TDataSetState::dsInsert)
        return;
    for (int I = 0; I < DS->FieldCount(); ++I) {
        if (!DS->Fields(I)->IsNull())
            return;
    }
    DS->Cancel();
}

void TDataGrid::changeEvent(QEvent *Event)
{
    QTableView::changeEvent(Event);
    if (Event->type() == QEvent::FontChange)
        UpdateRowHeight();
    else if (Event->type() == QEvent::EnabledChange)
        Invalidate();
}

bool TDataGrid::ConfirmDelete()
{
    return QMessageBox::question(this, windowTitle(), tr("Delete record?"),
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void TDataGrid::ShowFindDialog()
{
    bool Ok = false;
    const QString Text = QInputDialog::getText(this, tr("Find"), tr("Text to find:"), QLineEdit::Normal,
                                               QString(), &Ok);
    if (Ok)
        LocateText(this, QString(), Text,
                   ltoCaseInsensitive | ltoAllFields | ltoMatchFormat | ltoIgnoteCurrentPos | ltoRestartAfterLastHit,
                   ltdDown, ltmAnyPart, lttInAllNodes, 0); // the cells' text as shown
}

// ---- Commands

QList<int> TDataGrid::SelectedRowIndexes() const
{
    QList<int> Rows;
    if (!DataLinkActive())
        return Rows;
    const TDataSet *DS = DataSet();
    switch (FSelection->SelectionType()) {
    case gstRecordBookmarks:
        for (const TBookmark &B : FSelection->Rows().Items())
            Rows.append(DS->IndexOfRecord(DS->RecordOf(B)));
        break;
    case gstAll:
    case gstColumns:
        for (int I = 0; I < DS->RecordCount(); ++I)
            Rows.append(I);
        break;
    case gstRectangle: {
        const int Top = DS->IndexOfRecord(DS->RecordOf(FSelection->Rect().Top));
        const int Bottom = DS->IndexOfRecord(DS->RecordOf(FSelection->Rect().Bottom));
        if (Top >= 0 && Bottom >= 0) {
            for (int I = std::min(Top, Bottom); I <= std::max(Top, Bottom); ++I)
                Rows.append(I);
        }
        break;
    }
    case gstNon:
        if (DS->CurrentIndex() >= 0)
            Rows.append(DS->CurrentIndex());
        break;
    }
    return Rows;
}

QString TDataGrid::SelectionText() const
{
    QList<TColumn *> Columns = VisibleColumns();
    const TDBGridSelectionType Kind = FSelection->SelectionType();
    QString Text;
    for (const int Row : SelectedRowIndexes()) {
        QStringList Cells;
        for (TColumn *C : Columns) {
            if (Kind == gstColumns || Kind == gstRectangle) {
                if (!FSelection->IsCellSelected(Row, C))
                    continue;
            }
            Cells.append(CellText(Row, C));
        }
        Text += Cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return Text;
}

void TDataGrid::CopyToClipboard()
{
    QApplication::clipboard()->setText(SelectionText());
}

bool TDataGrid::LocateText(TDataGrid *AGrid, const QString &FieldName, const QString &Text,
                           TLocateTextOptions Options, TLocateTextDirection Direction,
                           TLocateTextMatching Matching, TLocateTextTreeFindRange TreeFindRange,
                           quint32 TimeOut)
{
    // The lists are flat: every range of tree nodes is every record. Esc cannot be read while
    // the search holds the thread, so ltoStopOnEscape has no effect; TimeOut bounds a search.
    Q_UNUSED(TreeFindRange);
    if (AGrid && AGrid != this)
        return AGrid->LocateText(AGrid, FieldName, Text, Options, Direction, Matching, TreeFindRange, TimeOut);
    if (!DataLinkActive())
        return false;
    QElapsedTimer Clock;
    Clock.start();
    TDataSet *DS = DataSet();
    const int RowCount = DS->RecordCount();

    const bool FoundActive = IsFoundColumnActive();
    const int StartColumn = FoundActive ? FoundColumn() : FSelectedIndex;
    QList<TColumn *> Columns;
    for (TColumn *C : VisibleColumns()) {
        if (Options.testFlag(ltoAllFields)
            || (!FieldName.isEmpty() && C->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0)
            || (FieldName.isEmpty() && C->Index() == StartColumn))
            Columns.append(C);
    }
    const bool Inside = Options.testFlag(ltoInsideSelection) && FSelection->SelectionType() != gstNon
            && FSelection->SelectionType() != gstAll;
    if (Inside && FSelection->SelectionType() == gstColumns) {
        const QList<TColumn *> Selected = FSelection->Columns();
        Columns.removeIf([&Selected](TColumn *C) { return !Selected.contains(C); });
    }
    const qint64 Width = Columns.size();
    const qint64 Cells = Width * RowCount;
    if (Cells == 0)
        return false;

    // Cells are numbered row by row; the search walks them from Start in Step direction.
    const int Current = DS->CurrentIndex();
    qint64 StartPos = 0;
    for (qint64 I = 0; I < Width; ++I) {
        if (Columns[I]->Index() == StartColumn)
            StartPos = I;
    }
    const int Step = Direction == ltdUp ? -1 : 1;
    qint64 Start = 0;
    if (Direction != ltdAll && Current >= 0) {
        Start = Current * Width + StartPos;
        if (Options.testFlag(ltoIgnoteCurrentPos))
            Start += Step;
    } else if (Direction == ltdUp) {
        Start = Cells - 1;
    }
    const bool Wrap = Direction != ltdAll && Options.testFlag(ltoRestartAfterLastHit);
    const bool CaseInsensitive = Options.testFlag(ltoCaseInsensitive);
    const QString Key = CaseInsensitive ? UpperCodeUnits(Text) : Text;
    const bool Formatted = Options.testFlag(ltoMatchFormat);

    int RecRow = -1;
    const TMemRecord *Rec = nullptr;
    bool RowInside = true;
    for (qint64 Visited = 0, Pos = Start; Visited < Cells; ++Visited, Pos += Step) {
        if (Pos < 0 || Pos >= Cells) {
            if (!Wrap)
                break;
            Pos = Pos < 0 ? Cells - 1 : 0;
        }
        if (TimeOut > 0 && Visited % ClockInterval == 0 && Clock.elapsed() > TimeOut)
            return false;
        const int Row = static_cast<int>(Pos / Width);
        TColumn *Column = Columns[Pos % Width];
        if (Row != RecRow) {
            RecRow = Row;
            Rec = DS->RecordAt(Row);
            RowInside = !Inside || FSelection->SelectionType() != gstRecordBookmarks
                    || FSelection->Rows().ContainsRecord(Rec);
        }
        if (!RowInside || (Inside && FSelection->SelectionType() == gstRectangle && !FSelection->IsCellSelected(Row, Column)))
            continue;
        const QString Cell = Formatted ? ShownText(Rec, Column) : Column->EditTextOf(Rec);
        if (!TextMatches(Cell, Key, Matching, CaseInsensitive))
            continue;
        if (Row != Current)
            DS->SetCurrentIndex(Row);
        if (FoundActive)
            SetFoundColumn(Column->Index());
        else
            SetSelectedIndex(Column->Index());
        return true;
    }
    return false;
}

// ---- Navigator strip

void TDataGrid::SetNavigatorControl(QWidget *Control, int Width)
{
    if (Control == FNavigatorControl) {
        if (Control)
            Control->setFixedWidth(Width);
        return;
    }
    if (FNavigatorControl) {
        FNavigatorControl->hide();
        FNavigatorControl->setParent(this);
    }
    FNavigatorControl = Control;
    if (!Control) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        return;
    }
    Control->setFixedWidth(Width);
    addScrollBarWidget(Control, Qt::AlignLeft);
    Control->show();
    // The strip lives beside the scroll bar, which therefore stays.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

int TDataGrid::NavigatorHeight() const
{
    return horizontalScrollBar()->sizeHint().height();
}
