/*
 * Drives a TDataGrid over an in-memory table through simulated clicks, keys and table calls, and
 * checks the table cursor, the selection, the model's signals and the painted pixels. THookedGrid
 * overrides the grid's hooks and records what reaches them in public fields, which the tests set
 * and read directly. TFixture builds a fresh three-field table, a data source and the hooked grid
 * with one column per field, shows the grid and waits until it is exposed. Each slot makes its own
 * fixture, so no state passes between tests except the C locale set once in initTestCase.
 * NameCellImage and InkColumns let the painting tests compare cells pixel by pixel.
 */
#include "platform/core/HiddenText.h"
#include "platform/widgets/TBookmarkList.h"
#include "platform/widgets/TColumn.h"
#include "platform/widgets/TDBGridColumns.h"
#include "platform/widgets/TDBGridSelection.h"
#include "platform/widgets/TDataGrid.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TField.h"
#include "platform/widgets/TFormatFloat.h"
#include "platform/data/TMemTable.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A grid with the hooks a derived grid uses, recording what reaches them.
class THookedGrid : public TDataGrid
{
public:
    // Height TopStripHeight reports; 0 means no strip, and TopStripKeepsRowsBelowIt sets 30 and
    // later 0 before calling UpdateGridLayout again.
    int Strip = 0;
    // The last rectangle the grid handed to LayoutTopStrip, kept so the test can check where the
    // strip was placed.
    QRect StripRect;
    // Counts key presses the hook swallowed; with ClaimKey left at 0 the hook claims nothing and
    // every key reaches the grid.
    int ClaimedKeys = 0;
    TShortCut ClaimKey = 0;
    // Counts every mouse press the hook sees, on cells and on titles alike, including presses that
    // move the cursor afterwards.
    int MousePresses = 0;
    // Returned from FocusRequestHook; true tells the grid not to take focus on a click, which the
    // test checks with hasFocus.
    bool DivertFocus = false;
    int FocusRequests = 0;
    // While FoundActive is true LocateText reports the hit column through SetFoundColumn into
    // Found and leaves SelectedIndex alone; -1 means nothing reported yet.
    bool FoundActive = false;
    int Found = -1;
    // Each data set the link leaves, in order: on a data set swap, on the data set's destruction
    // and on its Close.
    QList<TDataSet *> Left;
    // Every value LinkActiveChanged received, so a test can read the latest one with last().
    QList<bool> ActiveChanges;
    // Searching and SearchText stand for the search state the painting reads; highlights appear
    // only while Searching is true.
    bool Searching = false;
    QString SearchText;
    // Counts calls to ColumnsChangedHook; ColumnMoveKeepsTheCurrentColumn resets it to 0 first
    // because the fixture's own column adds may already have counted.
    int ColumnChanges = 0;
    // Stands in for the delete question; it runs while the grid waits for the answer, so a test
    // can change the table meanwhile.
    std::function<bool()> Confirm;

protected:
    // With no Confirm set every delete goes ahead as if the user had said yes.
    bool ConfirmDelete() override { return Confirm ? Confirm() : true; }
    int TopStripHeight() const override { return Strip; }
    void LayoutTopStrip(const QRect &Rect) override { StripRect = Rect; }
    // Returning true keeps the key from the grid's own handling; ShortCutOf folds the event's key
    // and modifiers into one TShortCut compared with ClaimKey.
    bool KeyPressHook(QKeyEvent *Event) override
    {
        if (ClaimKey == 0 || ShortCutOf(Event) != ClaimKey)
            return false;
        ++ClaimedKeys;
        return true;
    }
    void MousePressHook(QMouseEvent *) override { ++MousePresses; }
    // Counts the request and answers with DivertFocus, so a test can both see that the grid asked
    // and refuse it.
    bool FocusRequestHook() override
    {
        ++FocusRequests;
        return DivertFocus;
    }
    bool IsFoundColumnActive() const override { return FoundActive; }
    int FoundColumn() const override { return Found; }
    void SetFoundColumn(int Index) override { Found = Index; }
    void LinkActiveChanged(bool Active) override { ActiveChanges.append(Active); }
    bool IsSearchingState() const override { return Searching; }
    QString GetSearchingText() const override { return SearchText; }
    void ColumnsChangedHook() override { ++ColumnChanges; }
    // Only the data set is recorded; the IMemTable argument is ignored here.
    void LinkDataSetLeaving(TDataSet *DataSet, IMemTable *) override { Left.append(DataSet); }
};

// A file list like the program's: name, size in bytes, a tick.
struct TFixture
{
    // Declared in this order so Table exists before Source takes its address and Grid is built
    // last; members die in reverse, so the grid goes before the source and the table it reads.
    TMemTable Table;
    TDataSource Source{&Table};
    THookedGrid Grid;

    // Each row is a QVariantList in Name, Size, Flag order; Strip is passed to the grid before the
    // data source is set.
    explicit TFixture(const QList<QVariantList> &Rows, int Strip = 0)
    {
        // Name holds up to 40 characters, Size is a 64-bit integer and Flag a Boolean; the Flag
        // column is the one the check box tests click.
        Table.AddField(QStringLiteral("Name"), TFieldType::ftString, 40);
        Table.AddField(QStringLiteral("Size"), TFieldType::ftLargeint);
        Table.AddField(QStringLiteral("Flag"), TFieldType::ftBoolean);
        // The table must be open before AppendRecord can add rows.
        Table.Open();
        for (const QVariantList &R : Rows)
            Table.AppendRecord(R);
        // Leaves the cursor on row 0, which many tests assume, for example
        // DisabledGridIgnoresInput expecting CurrentIndex 0.
        Table.First();
        Grid.Strip = Strip;
        Grid.Columns().Add(QStringLiteral("Name"));
        Grid.Columns().Add(QStringLiteral("Size"));
        // The Flag column's width of 20 is what AutoFitShareSpareWidth subtracts and
        // ColumnMoveKeepsTheCurrentColumn checks after the move.
        Grid.Columns().Add(QStringLiteral("Flag"))->SetWidth(20);
        // Whole-row selection, several rows at once, and the selection drawn even without focus;
        // the click and copy tests depend on dgMultiSelect.
        Grid.SetOptions(Grid.Options() | dgRowSelect | dgMultiSelect | dgAlwaysShowSelection);
        Grid.SetOptionsExt(Grid.OptionsExt() | dghClearSelection);
        // The source is attached only after the three columns exist, so each column is bound to
        // its field once the link is active.
        Grid.SetDataSource(&Source);
        Grid.resize(400, 300);
        Grid.show();
        // The grid must be on screen before visualRect, grab and the mouse clicks give real
        // geometry.
        QVERIFY(QTest::qWaitForWindowExposed(&Grid));
    }

    static QList<QVariantList> Numbered(int Count)
    {
        QList<QVariantList> Rows;
        for (int I = 0; I < Count; ++I)
            Rows.append({QStringLiteral("file%1").arg(I), I, false});
        return Rows;
    }

    // Viewport coordinates of the cell's centre, as mouse events sent to the viewport expect; only
    // meaningful for a row currently on screen.
    QPoint CellCentre(int Row, int Column) const
    {
        return Grid.visualRect(Grid.model()->index(Row, Column)).center();
    }
    void Click(int Row, int Column = 0, Qt::KeyboardModifiers Mods = {})
    {
        QTest::mouseClick(Grid.viewport(), Qt::LeftButton, Mods, CellCentre(Row, Column));
    }
    // Clicks the middle of a title section: its viewport position plus half its width, halfway
    // down the header.
    void ClickTitle(int Column, Qt::KeyboardModifiers Mods = {})
    {
        QHeaderView *H = Grid.horizontalHeader();
        const QPoint At(H->sectionViewportPosition(Column) + H->sectionSize(Column) / 2, H->height() / 2);
        QTest::mouseClick(H->viewport(), Qt::LeftButton, Mods, At);
    }
    // Names in the order SelectedRows().Items() gives them, which the tests expect to be view
    // order, not click order.
    QStringList SelectedNames() const
    {
        QStringList Names;
        const TField *Name = Table.FieldByName(QStringLiteral("Name"));
        for (const TBookmark &B : Grid.SelectedRows().Items())
            Names.append(Name->DisplayTextOf(Table.RecordOf(B)));
        return Names;
    }
    // Names in the table's current record order, so sorting and deleting show up here.
    QStringList Names() const
    {
        QStringList Result;
        const TField *Name = Table.FieldByName(QStringLiteral("Name"));
        for (int I = 0; I < Table.RecordCount(); ++I)
            Result.append(Name->DisplayTextOf(Table.RecordAt(I)));
        return Result;
    }
};

} // namespace

// QTest runs the private slots in the order declared; a slot ending in _data fills the rows for
// the slot of the same name, and initTestCase runs once before all others.
class DataGridTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ClicksSelectRows();
    void CurrentRowFollowsTheCursorBothWays();
    void CheckBoxRaisesUpdateDataBeforeStoring_data();
    void CheckBoxRaisesUpdateDataBeforeStoring();
    void CheckBoxRespectsReadOnlyAndAllowedOperations();
    void TitleClicksSortTheTable();
    void DisabledGridIgnoresInput();
    void LayoutLocksNestAndResetOnce();
    void SingleRowChangesTouchOneRow();
    void LocateTextMovesToTheNextHit_data();
    void LocateTextMovesToTheNextHit();
    void LocateTextReportsThroughTheFoundColumnHook();
    void LocateTextKeepsInsideTheSelection();
    void LocateTextGivesUpWhenTheTimeOutIsSpent();
    void CopyPutsTheSelectedRowsOnTheClipboard();
    void TopStripKeepsRowsBelowIt();
    void KeyAndMouseHooksComeFirst();
    void KeyUpAndDoubleClickEvents();
    void DeleteKeyDeletesTheRowItAskedAbout_data();
    void DeleteKeyDeletesTheRowItAskedAbout();
    void SelectedRowsFollowTheView();
    void SnapshotTakesOverTheSelection();
    void LinkReportsTheDataSetItLeaves();
    void AutoFitShareSpareWidth();
    void ColumnMoveKeepsTheCurrentColumn();
    void ColumnDisplayText_data();
    void ColumnDisplayText();
    void FormatFloatPatterns_data();
    void FormatFloatPatterns();
    void SearchedTextIsHighlighted();
    void HiddenCharactersShowAsMarks_data();
    void HiddenCharactersShowAsMarks();
    void MarkedCellPaintsAsItsShownText();
    void RightToLeftLettersKeepTheCellLeftToRight();
    void LookupColumnShowsTheOtherTable();
    void NavigatorStripHoldsAControl();
    void SumListAddsUpNumberColumns();
    void PopupMenuOpensOnTheContextKey();
};

void DataGridTest::initTestCase()
{
    // With the C locale the grouping and decimal signs in texts such as "1,234,567.00" and "-1.3"
    // match on any machine.
    QLocale::setDefault(QLocale::c());
}

void DataGridTest::ClicksSelectRows()
{
    // Ten rows, file0 to file9, with the cursor on row 0.
    TFixture F(TFixture::Numbered(10));
    // A plain click selects only the clicked row and makes it current.
    F.Click(2);
    QCOMPARE(F.SelectedNames(), QStringList{QStringLiteral("file2")});
    QCOMPARE(F.Table.CurrentIndex(), 2);

    // Ctrl adds and takes out, and moves the anchor.
    F.Click(5, 0, Qt::ControlModifier);
    // After Ctrl clicks on 5 and 7 the set is 2, 5, 7; the second Ctrl click on 5 takes it out
    // again yet still moves the cursor and the anchor to row 5.
    F.Click(7, 0, Qt::ControlModifier);
    QCOMPARE(F.SelectedNames(), (QStringList{"file2", "file5", "file7"}));
    F.Click(5, 0, Qt::ControlModifier);
    QCOMPARE(F.SelectedNames(), (QStringList{"file2", "file7"}));
    QCOMPARE(F.Table.CurrentIndex(), 5);

    // Shift selects from the anchor (the last plain or Ctrl click) to the clicked row.
    F.Click(3, 0, Qt::ShiftModifier);
    // From anchor 5 a Shift click on 3 selects 3 to 5 and drops the earlier file2 and file7.
    QCOMPARE(F.SelectedNames(), (QStringList{"file3", "file4", "file5"}));
    // A Shift click does not move the anchor: it stays at 5, so Shift on 6 gives 5 to 6, not 3 to
    // 6.
    F.Click(6, 0, Qt::ShiftModifier);
    QCOMPARE(F.SelectedNames(), (QStringList{"file5", "file6"}));

    // A plain click leaves the clicked row alone; the list reads in view order.
    F.Click(8);
    // The plain click on 8 replaces the whole selection with row 8, the current row.
    QCOMPARE(F.Grid.SelectedRows().Count(), 1);
    QVERIFY(F.Grid.SelectedRows().CurrentRowSelected());
    // The selection kind is gstRecordBookmarks while rows are chosen and falls back to gstNon once
    // they are cleared.
    QCOMPARE(F.Grid.Selection().SelectionType(), gstRecordBookmarks);
    F.Grid.SelectedRows().Clear();
    QCOMPARE(F.Grid.Selection().SelectionType(), gstNon);

    // Without multi-select clicks only move.
    F.Grid.SetOptions(F.Grid.Options() & ~dgMultiSelect);
    // The selection was cleared just above, so a count of 0 shows the Ctrl click added nothing
    // while the cursor still moved.
    F.Click(1, 0, Qt::ControlModifier);
    QCOMPARE(F.Grid.SelectedRows().Count(), 0);
    QCOMPARE(F.Table.CurrentIndex(), 1);
}

void DataGridTest::CurrentRowFollowsTheCursorBothWays()
{
    // 200 rows, far more than fit, so scrolling can be checked.
    TFixture F(TFixture::Numbered(200));
    // Data set to grid: the current row is scrolled into view.
    F.Table.SetCurrentIndex(150);
    // Row() follows the table cursor, and the current row is scrolled into the visible window
    // [TopRow, TopRow + VisibleRowCount).
    QCOMPARE(F.Grid.Row(), 150);
    QVERIFY(F.Grid.TopRow() <= 150 && 150 < F.Grid.TopRow() + F.Grid.VisibleRowCount());
    F.Table.First();
    // Going back to the first record scrolls back to the top.
    QCOMPARE(F.Grid.TopRow(), 0);

    // Grid to data set: keys and clicks move the cursor.
    QTest::keyClick(&F.Grid, Qt::Key_Down);
    QCOMPARE(F.Table.CurrentIndex(), 1);
    QTest::keyClick(&F.Grid, Qt::Key_PageDown);
    // PageDown moves one screenful: from row 1 to 1 + VisibleRowCount.
    QCOMPARE(F.Table.CurrentIndex(), 1 + F.Grid.VisibleRowCount());
    QTest::keyClick(&F.Grid, Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End goes to the last record and scrolls so it is the bottom visible row: TopRow +
    // VisibleRowCount - 1 = 199.
    QCOMPARE(F.Table.CurrentIndex(), 199);
    QCOMPARE(F.Grid.TopRow() + F.Grid.VisibleRowCount() - 1, 199);
    // Shift+Up from 199 selects both the row left and the row reached.
    QTest::keyClick(&F.Grid, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(F.SelectedNames(), (QStringList{"file198", "file199"}));
    // TopRow + 3 is on screen whatever the scroll position, so the click lands on a real row.
    const int Clicked = F.Grid.TopRow() + 3;
    F.Click(Clicked);
    QCOMPARE(F.Table.CurrentIndex(), Clicked);

    // The top row keeps to the scrolling limits.
    F.Grid.SetTopRow(100000);
    // SetTopRow clamps to the last full page: with, say, 12 visible rows the highest top row is
    // 188.
    QCOMPARE(F.Grid.TopRow(), 200 - F.Grid.VisibleRowCount());
    F.Grid.SetTopRow(-5);
    // A negative top row clamps to 0.
    QCOMPARE(F.Grid.TopRow(), 0);
}

void DataGridTest::CheckBoxRaisesUpdateDataBeforeStoring_data()
{
    // Handled is what the handler sets in its Handled argument; Stored is the Flag value expected
    // after the click.
    QTest::addColumn<bool>("Handled");
    QTest::addColumn<bool>("Stored");
    QTest::newRow("handler lets the grid store") << false << true;
    QTest::newRow("handler stores itself") << true << false;
}

void DataGridTest::CheckBoxRaisesUpdateDataBeforeStoring()
{
    QFETCH(bool, Handled);
    QFETCH(bool, Stored);
    TFixture F(TFixture::Numbered(5));
    // Column 2 is Flag, the Boolean column shown as check boxes.
    TColumn *Flag = F.Grid.Columns()[2];
    QVERIFY(Flag->Checkboxes());
    int Calls = 0;
    // The handler receives the proposed text and value, whether the text should be used instead,
    // and a Handled flag it may set.
    Flag->OnUpdateData = [&](TColumn *Sender, QString &Text, QVariant &Value, bool &UseText, bool &H) {
        ++Calls;
        QCOMPARE(Sender, Flag);
        // Every Numbered row has Flag false, so the toggled value is true and its text "True".
        QCOMPARE(Value, QVariant(true));
        QCOMPARE(Text, QStringLiteral("True"));
        QVERIFY(!UseText);
        QVERIFY(!H);
        // The clicked row is current, and the old value still stored, when the handler runs.
        QCOMPARE(F.Table.CurrentIndex(), 3);
        QCOMPARE(F.Table.FieldByName(QStringLiteral("Flag"))->AsBoolean(), false);
        // When Handled comes back true the grid leaves storing to the handler; this one stores
        // nothing, so the old false remains.
        H = Handled;
    };
    // Clicks the check box cell of row 3, which also makes row 3 current before the handler runs.
    F.Click(3, 2);
    QCOMPARE(Calls, 1);
    // In both cases the table ends back in browse state, with no edit left open.
    QCOMPARE(F.Table.State(), TDataSetState::dsBrowse);
    QCOMPARE(F.Table.FieldByName(QStringLiteral("Flag"))->AsBoolean(), Stored);
}

void DataGridTest::CheckBoxRespectsReadOnlyAndAllowedOperations()
{
    TFixture F(TFixture::Numbered(5));
    TColumn *Flag = F.Grid.Columns()[2];
    int Calls = 0;
    // The rows start false and a click proposes true, so finding false stored afterwards shows the
    // handler's value is the one written.
    Flag->OnUpdateData = [&](TColumn *, QString &, QVariant &Value, bool &, bool &) {
        ++Calls;
        Value = QVariant(false); // the handler's value is the one stored
    };
    // With no allowed operations the click on row 1 must not toggle.
    F.Grid.SetAllowedOperations({});
    F.Click(1, 2);
    // A read-only column blocks the toggle even though updates are now allowed.
    Flag->SetReadOnly(true);
    F.Grid.SetAllowedOperations(alopUpdate);
    F.Click(2, 2);
    // Neither blocked click reached the handler.
    QCOMPARE(Calls, 0);
    Flag->SetReadOnly(false);
    // Writable column and updates allowed: only now the handler runs, once.
    F.Click(4, 2);
    QCOMPARE(Calls, 1);
    QCOMPARE(F.Table.FieldByName(QStringLiteral("Flag"))->Value(), QVariant(false));
    // Ctrl and Shift clicks select, they do not toggle.
    F.Click(4, 2, Qt::ControlModifier);
    // The Ctrl click on the same check box selects the row and does not toggle it.
    QCOMPARE(Calls, 1);
}

void DataGridTest::TitleClicksSortTheTable()
{
    // Names b, a, b, a with sizes 100, 20, 3, 1000, chosen so text order and number order differ.
    TFixture F({{"b", 100, false}, {"a", 20, false}, {"b", 3, false}, {"a", 1000, false}});
    TColumnDefValues Def;
    // Title clicks sort only when titles act as buttons; the end of the test shows a click marks
    // nothing without them.
    Def.Title.TitleButton = true;
    F.Grid.SetColumnDefValues(Def);
    // Title clicks set the sort markers themselves, and Ctrl clicks may mark several columns.
    F.Grid.SetOptionsExt(F.Grid.OptionsExt() | dghAutoSortMarking | dghMultiSortMarking);
    // The grid sorts the table itself when the markers change.
    F.Grid.SetSortLocal(true);
    TField *Size = F.Table.FieldByName(QStringLiteral("Size"));
    // Reads the sizes in the table's current record order.
    const auto Sizes = [&] {
        QList<qint64> L;
        for (int I = 0; I < F.Table.RecordCount(); ++I)
            L.append(Size->ValueOf(F.Table.RecordAt(I)).toLongLong());
        return L;
    };
    F.Table.SetCurrentIndex(2); // the record of size 3
    // The first click on Size sorts ascending and marks the column.
    F.ClickTitle(1);
    QCOMPARE(Sizes(), (QList<qint64>{3, 20, 100, 1000})); // numbers as numbers, not as text
    QCOMPARE(F.Grid.Columns()[1]->Title().SortMarker(), smAscending);
    QCOMPARE(Size->AsLargeInt(), 3); // the current record stays current
    // A second click on the same title flips to descending.
    F.ClickTitle(1);
    QCOMPARE(Sizes(), (QList<qint64>{1000, 100, 20, 3}));

    // A plain click on another title marks that one alone; Ctrl adds a second key.
    F.ClickTitle(0);
    QCOMPARE(F.Grid.Columns()[1]->Title().SortMarker(), smNone);
    // Ctrl adds Size as the second key after Name; SortIndex counts from 1, so the second key is
    // 2.
    F.ClickTitle(1, Qt::ControlModifier);
    QCOMPARE(F.Grid.SortMarkedColumns(), (QList<TColumn *>{F.Grid.Columns()[0], F.Grid.Columns()[1]}));
    QCOMPARE(F.Grid.Columns()[1]->Title().SortIndex(), 2);
    QCOMPARE(F.Names(), (QStringList{"a", "a", "b", "b"}));
    // Names ascending, ties broken by size ascending: the a rows are 20 and 1000, the b rows 3 and
    // 100.
    QCOMPARE(Sizes(), (QList<qint64>{20, 1000, 3, 100}));
    F.ClickTitle(1, Qt::ControlModifier);
    // The repeated Ctrl click flips only the Size key: names keep their order and sizes fall
    // within each name.
    QCOMPARE(Sizes(), (QList<qint64>{1000, 20, 100, 3}));

    // Without title buttons a click marks nothing.
    Def.Title.TitleButton = false;
    // Title buttons off again before clicking the Flag title.
    F.Grid.SetColumnDefValues(Def);
    F.ClickTitle(2);
    QCOMPARE(F.Grid.Columns()[2]->Title().SortMarker(), smNone);
}

void DataGridTest::DisabledGridIgnoresInput()
{
    TFixture F(TFixture::Numbered(10));
    int KeyUps = 0;
    // Counts key releases, to show none reach the handler while disabled.
    F.Grid.OnKeyUp = [&](QObject *, quint16 &, TShiftState) { ++KeyUps; };
    // Clicks a row, clicks the check box column, and sends Down both to the grid and to its
    // viewport.
    F.Grid.setEnabled(false);
    F.Click(4);
    F.Click(5, 2);
    QTest::keyClick(&F.Grid, Qt::Key_Down);
    QTest::keyClick(F.Grid.viewport(), Qt::Key_Down);
    // Nothing moved, nothing was selected or toggled, and neither the key-up event nor the mouse
    // hook fired.
    QCOMPARE(F.Table.CurrentIndex(), 0);
    QCOMPARE(F.Grid.SelectedRows().Count(), 0);
    QCOMPARE(F.Table.FieldByName(QStringLiteral("Flag"))->AsBoolean(), false);
    QCOMPARE(KeyUps, 0);
    QCOMPARE(F.Grid.MousePresses, 0);
    // It still follows its data set.
    F.Table.SetCurrentIndex(6);
    QCOMPARE(F.Grid.Row(), 6);
    F.Grid.setEnabled(true);
    // Once enabled again a single Down moves from row 6 to 7 and raises the key-up event once.
    QTest::keyClick(&F.Grid, Qt::Key_Down);
    QCOMPARE(F.Table.CurrentIndex(), 7);
    QCOMPARE(KeyUps, 1);
}

void DataGridTest::LayoutLocksNestAndResetOnce()
{
    TFixture F(TFixture::Numbered(100));
    // Spies count model resets and row inserts, to show the held changes are taken up in one
    // reset.
    QSignalSpy Resets(F.Grid.model(), &QAbstractItemModel::modelReset);
    QSignalSpy Inserts(F.Grid.model(), &QAbstractItemModel::rowsInserted);
    // Layout holds nest: two begins need two ends.
    F.Grid.BeginLayout();
    F.Grid.BeginLayout();
    // Painting is off while the layout is held.
    QVERIFY(!F.Grid.updatesEnabled());
    F.Table.First();
    for (int I = 0; I < 50; ++I)
        F.Table.InsertRecord({QStringLiteral("new%1").arg(I), I, true});
    F.Table.SetCurrentIndex(120);
    F.Grid.EndLayout();
    // One EndLayout of two: still held and still not painting.
    QVERIFY(F.Grid.LayoutLocked());
    QVERIFY(!F.Grid.updatesEnabled());
    QCOMPARE(F.Grid.model()->rowCount(), 100); // nothing taken up yet
    // The last release takes up all changes at once: 150 rows, one reset, no single-row inserts,
    // and row 120 scrolled into view.
    F.Grid.EndLayout();
    QVERIFY(!F.Grid.LayoutLocked());
    QVERIFY(F.Grid.updatesEnabled());
    QCOMPARE(F.Grid.model()->rowCount(), 150);
    QCOMPARE(Resets.count(), 1);
    QCOMPARE(Inserts.count(), 0);
    QVERIFY(F.Grid.TopRow() <= 120 && 120 < F.Grid.TopRow() + F.Grid.VisibleRowCount());
    // A release without a hold changes nothing.
    F.Grid.EndLayout();
    QVERIFY(!F.Grid.LayoutLocked());

    // The paint lock counts too, and leaves the data alone.
    F.Grid.LockPaint();
    F.Grid.LockPaint();
    F.Table.Delete();
    F.Grid.UnlockPaint();
    QVERIFY(!F.Grid.updatesEnabled());
    QCOMPARE(F.Grid.model()->rowCount(), 149);
    F.Grid.UnlockPaint();
    QVERIFY(F.Grid.updatesEnabled());
}

void DataGridTest::SingleRowChangesTouchOneRow()
{
    TFixture F(TFixture::Numbered(20));
    QSignalSpy Resets(F.Grid.model(), &QAbstractItemModel::modelReset);
    QSignalSpy Inserts(F.Grid.model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy Removes(F.Grid.model(), &QAbstractItemModel::rowsRemoved);
    // Inserts a row at 5, deletes it, which leaves file5 current at row 5 again, then renames that
    // row.
    F.Table.SetCurrentIndex(5);
    F.Table.InsertRecord({QStringLiteral("x"), 1, false});
    F.Table.Delete();
    F.Table.Edit();
    F.Table.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("changed"));
    F.Table.Post();
    // Each single-record change arrives as a row-level signal: one insert, one remove, no reset,
    // and the edit shows in the cell.
    QCOMPARE(Inserts.count(), 1);
    QCOMPARE(Removes.count(), 1);
    QCOMPARE(Resets.count(), 0);
    QCOMPARE(F.Grid.CellText(5, F.Grid.Columns()[0]), QStringLiteral("changed"));
    // A wholesale change is one reset.
    F.Table.EmptyTable();
    QCOMPARE(Resets.count(), 1);
    QCOMPARE(F.Grid.model()->rowCount(), 0);
}

void DataGridTest::LocateTextMovesToTheNextHit_data()
{
    QTest::addColumn<int>("Start");
    QTest::addColumn<int>("Direction");
    QTest::addColumn<int>("Options");
    QTest::addColumn<int>("Matching");
    QTest::addColumn<QString>("Text");
    QTest::addColumn<bool>("Found");
    QTest::addColumn<int>("Row");
    QTest::addColumn<int>("Column");

    // Case-insensitive search of every field, starting past the current position, within the
    // selection, wrapping after the last hit; each row below clears one flag to test it.
    const int Find = ltoCaseInsensitive | ltoAllFields | ltoIgnoteCurrentPos | ltoInsideSelection
            | ltoRestartAfterLastHit;
    // Rows: alpha 10 / Beta 20 / gamma 30 / beta 40 / delta 50
    QTest::newRow("down finds the next row") << 0 << int(ltdDown) << Find << int(ltmAnyPart) << "BET" << true << 1 << 0;
    // Row 1 itself matches, but the search starts past the current position, so the next hit is
    // row 3.
    QTest::newRow("down skips the current hit") << 1 << int(ltdDown) << Find << int(ltmAnyPart) << "bet" << true << 3 << 0;
    // From row 3 downward nothing matches, so the search wraps round to row 1.
    QTest::newRow("down wraps past the end") << 3 << int(ltdDown) << Find << int(ltmAnyPart) << "bet" << true << 1 << 0;
    // Without the wrap flag the search fails and the cursor stays on row 3.
    QTest::newRow("down without wrap stops at the end")
            << 3 << int(ltdDown) << (Find & ~ltoRestartAfterLastHit) << int(ltmAnyPart) << "bet" << false << 3 << 0;
    // Upward from row 4 the nearest hit is row 3.
    QTest::newRow("up finds the previous row") << 4 << int(ltdUp) << Find << int(ltmAnyPart) << "bet" << true << 3 << 0;
    // Upward from row 0 the search wraps to the end and finds "delta" on row 4.
    QTest::newRow("up wraps past the start") << 0 << int(ltdUp) << Find << int(ltmAnyPart) << "delta" << true << 4 << 0;
    // ltdAll ignores the start row and searches from the first record, finding row 1.
    QTest::newRow("all starts at the first record") << 3 << int(ltdAll) << Find << int(ltmAnyPart) << "bet" << true << 1 << 0;
    // "30" is in the Size column of row 2, so the expected column is 1.
    QTest::newRow("other columns are searched too") << 0 << int(ltdDown) << Find << int(ltmAnyPart) << "30" << true << 2 << 1;
    // Case-sensitive "bet" misses "Beta" and finds only "beta" on row 3.
    QTest::newRow("case counts without the option")
            << 0 << int(ltdAll) << (Find & ~ltoCaseInsensitive) << int(ltmAnyPart) << "bet" << true << 3 << 0;
    // ltmWhole needs a cell equal to the text; no cell is just "bet".
    QTest::newRow("whole text must match") << 0 << int(ltdAll) << Find << int(ltmWhole) << "bet" << false << 0 << 0;
    // ltmFromBegin needs the text at the start of a cell; "elta" is only inside "delta".
    QTest::newRow("from the beginning") << 0 << int(ltdAll) << Find << int(ltmFromBegin) << "elta" << false << 0 << 0;
    // A miss leaves the cursor where it started, row 2.
    QTest::newRow("a miss leaves the record") << 2 << int(ltdDown) << Find << int(ltmAnyPart) << "zeta" << false << 2 << 0;
    // Without ltoAllFields only the current column, Name, is searched, and "40" is in Size.
    QTest::newRow("only the current column without all fields")
            << 0 << int(ltdAll) << (Find & ~ltoAllFields) << int(ltmAnyPart) << "40" << false << 0 << 0;
}

void DataGridTest::LocateTextMovesToTheNextHit()
{
    QFETCH(int, Start);
    QFETCH(int, Direction);
    QFETCH(int, Options);
    QFETCH(int, Matching);
    QFETCH(QString, Text);
    QFETCH(bool, Found);
    QFETCH(int, Row);
    QFETCH(int, Column);
    TFixture F({{"alpha", 10, false}, {"Beta", 20, false}, {"gamma", 30, false}, {"beta", 40, false}, {"delta", 50, false}});
    F.Table.SetCurrentIndex(Start);
    // Column 0 is made current, which the single-column row relies on.
    F.Grid.SetSelectedIndex(0);
    // The empty field name means the grid's columns are searched; a time-out of 0 sets no time
    // limit, as LocateTextGivesUpWhenTheTimeOutIsSpent shows.
    const bool Result = F.Grid.LocateText(&F.Grid, QString(), Text, TLocateTextOptions(Options),
                                          TLocateTextDirection(Direction), TLocateTextMatching(Matching),
                                          lttInAllNodes, 0);
    // The result, the row reached and the current column must all match the row's data.
    QCOMPARE(Result, Found);
    QCOMPARE(F.Table.CurrentIndex(), Row);
    QCOMPARE(F.Grid.SelectedIndex(), Column);
}

void DataGridTest::LocateTextReportsThroughTheFoundColumnHook()
{
    TFixture F({{"a", 1, false}, {"b", 22, false}, {"c", 3, false}});
    // With FoundActive the hit column is reported through SetFoundColumn; Found starts at column
    // 0.
    F.Grid.FoundActive = true;
    F.Grid.Found = 0;
    const TLocateTextOptions Options = ltoCaseInsensitive | ltoAllFields | ltoIgnoteCurrentPos;
    // Only row 1's Size equals "22" as a whole.
    QVERIFY(F.Grid.LocateText(nullptr, QString(), QStringLiteral("22"), Options, ltdDown, ltmWhole, lttInAllNodes, 0));
    QCOMPARE(F.Table.CurrentIndex(), 1);
    // The hook received column 1 while the grid's own current column stayed 0.
    QCOMPARE(F.Grid.Found, 1);
    QCOMPARE(F.Grid.SelectedIndex(), 0); // the current column stays
    // The next find starts after the found cell, not at the current column.
    QVERIFY(!F.Grid.LocateText(nullptr, QString(), QStringLiteral("22"), Options, ltdDown, ltmWhole, lttInAllNodes, 0));
    // By field name.
    F.Grid.FoundActive = false;
    // The lower-case field name "name" still selects the Name field, and "C" matches "c" on row 2
    // ignoring case.
    QVERIFY(F.Grid.LocateText(nullptr, QStringLiteral("name"), QStringLiteral("C"), ltoCaseInsensitive, ltdAll,
                              ltmWhole, lttInAllNodes, 0));
    QCOMPARE(F.Table.CurrentIndex(), 2);
}

void DataGridTest::LocateTextKeepsInsideTheSelection()
{
    TFixture F({{"x1", 1, false}, {"x2", 2, false}, {"x3", 3, false}, {"x4", 4, false}});
    // A click on row 0 and a Ctrl click on row 2 select those two rows.
    F.Click(0);
    F.Click(2, 0, Qt::ControlModifier);
    // From row 0 the search starts past the current position, skips the unselected row 1 and stops
    // on row 2.
    F.Table.First();
    const TLocateTextOptions Options = ltoAllFields | ltoIgnoteCurrentPos | ltoInsideSelection;
    QVERIFY(F.Grid.LocateText(nullptr, QString(), QStringLiteral("x"), Options, ltdDown, ltmAnyPart, lttInAllNodes, 0));
    QCOMPARE(F.Table.CurrentIndex(), 2);
    // Selecting the Size column makes the selection a column selection, so only Size cells are
    // searched: no "x" there.
    F.Grid.Selection().SelectColumns({F.Grid.Columns()[1]});
    QVERIFY(!F.Grid.LocateText(nullptr, QString(), QStringLiteral("x"), Options, ltdAll, ltmAnyPart, lttInAllNodes, 0));
    // "4" is in the Size column of row 3, and the grid's current column becomes that column.
    QVERIFY(F.Grid.LocateText(nullptr, QString(), QStringLiteral("4"), Options, ltdAll, ltmAnyPart, lttInAllNodes, 0));
    QCOMPARE(F.Grid.SelectedIndex(), 1);
}

void DataGridTest::LocateTextGivesUpWhenTheTimeOutIsSpent()
{
    // Only the last of many rows matches: a whole search takes far longer than 1 ms.
    QList<QVariantList> Rows;
    // 300000 rows, so a full search cannot finish within 1 ms.
    for (int I = 0; I < 300000; ++I)
        Rows.append({QStringLiteral("plain row %1").arg(I), I, false});
    Rows.last()[0] = QStringLiteral("needle");
    TFixture F(Rows);
    const TLocateTextOptions Options = ltoCaseInsensitive | ltoAllFields;
    // With a 1 ms limit the search gives up with false and the cursor stays on row 0.
    QVERIFY(!F.Grid.LocateText(nullptr, QString(), QStringLiteral("needle"), Options, ltdAll, ltmWhole, lttInAllNodes, 1));
    QCOMPARE(F.Table.CurrentIndex(), 0);
    // With no limit the same search reaches the last row, 299999.
    QVERIFY(F.Grid.LocateText(nullptr, QString(), QStringLiteral("needle"), Options, ltdAll, ltmWhole, lttInAllNodes, 0));
    QCOMPARE(F.Table.CurrentIndex(), 299999);
}

void DataGridTest::CopyPutsTheSelectedRowsOnTheClipboard()
{
    TFixture F({{"one", 1, false}, {"two", 2048, true}, {"three", 3, false}});
    // Copying works only while geaCopy is among the edit actions.
    F.Grid.SetEditActions(geaCopy);
    // The cell display event's text is what is copied.
    F.Grid.Columns()[1]->OnGetCellParams = [](TColumn *, bool, TColCellParams &P) {
        // Wraps the Size text in angle brackets, so 1 is copied as "<1>", which shows the copy
        // takes the event's text.
        P.Text = QStringLiteral("<%1>").arg(P.Text);
    };
    // Row 2 is clicked first and row 0 added with Ctrl, to show the copy is in view order, not
    // click order.
    F.Click(2);
    F.Click(0, 0, Qt::ControlModifier);
    QTest::keyClick(&F.Grid, Qt::Key_C, Qt::ControlModifier);
    // Cells are separated by tabs and every row, the last one included, ends in CR LF; Booleans
    // copy as their text.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("one\t<1>\tFalse\r\nthree\t<3>\tFalse\r\n"));
    // No selected row: the current row.
    F.Grid.Selection().Clear();
    // Ctrl+Insert copies as well; with nothing selected the copy takes the current row.
    F.Table.SetCurrentIndex(1);
    QTest::keyClick(&F.Grid, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("two\t<2048>\tTrue\r\n"));
    // Without the copy action the keys do nothing.
    F.Grid.SetEditActions({});
    // Known clipboard text, so an unchanged clipboard proves the keys copied nothing.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    QTest::keyClick(&F.Grid, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

void DataGridTest::TopStripKeepsRowsBelowIt()
{
    // 300 rows and a 30 pixel strip above the titles.
    TFixture F(TFixture::Numbered(300), 30);
    // Lays the grid out again so LayoutTopStrip receives the strip's rectangle.
    F.Grid.UpdateGridLayout();
    const int Frame = F.Grid.frameWidth();
    // The strip starts just inside the frame, is 30 high and reaches the viewport's right edge.
    QCOMPARE(F.Grid.StripRect.top(), Frame);
    QCOMPARE(F.Grid.StripRect.height(), 30);
    QCOMPARE(F.Grid.StripRect.left(), Frame);
    QCOMPARE(F.Grid.StripRect.right(), F.Grid.viewport()->geometry().right());
    QHeaderView *Titles = F.Grid.horizontalHeader();
    // The titles sit right below the strip and the rows right below the titles.
    QCOMPARE(Titles->geometry().top(), Frame + 30);
    QCOMPARE(F.Grid.viewport()->geometry().top(), Titles->geometry().bottom() + 1);
    // Row 0 is the first row in the viewport, not hidden under the strip.
    QCOMPARE(F.Grid.rowAt(0), 0); // the first row is the first one on screen
    // The last row can be scrolled fully into view: the scroll range counts the strip.
    F.Table.Last();
    // After going to the last record, row 299 lies wholly inside the viewport and the top row sits
    // at the scroll bar's maximum.
    const int Y = F.Grid.rowViewportPosition(299);
    QVERIFY(Y >= 0);
    QVERIFY(Y + F.Grid.RowHeight() <= F.Grid.viewport()->height());
    QCOMPARE(F.Grid.TopRow(), F.Grid.verticalScrollBar()->maximum());
    // Without titles the rows start right below the strip.
    F.Grid.SetOptions(F.Grid.Options() & ~dgTitles);
    // With titles off the rows start where the titles would have.
    QCOMPARE(F.Grid.viewport()->geometry().top(), Frame + 30);
    // Without a strip the titles sit at the top.
    F.Grid.SetOptions(F.Grid.Options() | dgTitles);
    // Without a strip and after a new layout the titles go back to the top of the frame.
    F.Grid.Strip = 0;
    F.Grid.UpdateGridLayout();
    QCOMPARE(Titles->geometry().top(), Frame);
}

void DataGridTest::KeyAndMouseHooksComeFirst()
{
    TFixture F(TFixture::Numbered(10));
    F.Grid.ClaimKey = 16454; // Ctrl+F
    // Ctrl+F would open the find dialog; the hook claims it first.
    F.Grid.SetOptionsExt(F.Grid.OptionsExt() | dghDialogFind);
    QTest::keyClick(&F.Grid, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(F.Grid.ClaimedKeys, 1); // no find dialog: the hook had it first
    // With Down claimed the cursor stays on row 0.
    F.Grid.ClaimKey = ShortCutOf(40, {}); // Down
    QTest::keyClick(&F.Grid, Qt::Key_Down);
    QCOMPARE(F.Table.CurrentIndex(), 0);

    // The click reaches the mouse hook and asks for focus once; the refusal keeps focus away while
    // the cursor still moves to row 3.
    F.Grid.DivertFocus = true;
    F.Click(3);
    QCOMPARE(F.Grid.MousePresses, 1);
    QCOMPARE(F.Grid.FocusRequests, 1);
    QVERIFY(!F.Grid.hasFocus());
    QCOMPARE(F.Table.CurrentIndex(), 3);
    // Title clicks pass through the mouse hook too.
    F.ClickTitle(0);
    QCOMPARE(F.Grid.MousePresses, 2);
    F.Grid.DivertFocus = false;
    // Focus arrives through the event loop, so QTRY_VERIFY polls until it does.
    F.Grid.activateWindow();
    F.Grid.SetFocus();
    QTRY_VERIFY(F.Grid.hasFocus());
}

void DataGridTest::KeyUpAndDoubleClickEvents()
{
    TFixture F(TFixture::Numbered(5));
    QList<QPair<quint16, TShiftState>> Keys;
    // Skips the releases of the modifier keys themselves so only the three clicked keys are
    // recorded.
    F.Grid.OnKeyUp = [&](QObject *Sender, quint16 &Key, TShiftState Shift) {
        QCOMPARE(Sender, &F.Grid);
        if (Key != 16 && Key != 17) // the releases of Shift and Ctrl themselves
            Keys.append({Key, Shift});
    };
    QTest::keyClick(&F.Grid, Qt::Key_Return);
    QTest::keyClick(&F.Grid, Qt::Key_Space, Qt::ControlModifier);
    QTest::keyClick(&F.Grid, Qt::Key_A, Qt::ShiftModifier);
    // The three clicks in order: each key with the modifier held for it, none for the first.
    QCOMPARE(Keys, (QList<QPair<quint16, TShiftState>>{{13, {}}, {32, ssCtrl}, {65, ssShift}}));

    int DblClicks = 0;
    F.Grid.OnDblClick = [&](QObject *Sender) {
        QCOMPARE(Sender, &F.Grid);
        ++DblClicks;
    };
    // What the system sends for a double click: a click, then the double click.
    F.Click(2);
    QTest::mouseDClick(F.Grid.viewport(), Qt::LeftButton, {}, F.CellCentre(2, 0));
    QCOMPARE(DblClicks, 1);
    QCOMPARE(F.Table.CurrentIndex(), 2);
    // Below the last row there is no row to double-click.
    QTest::mouseDClick(F.Grid.viewport(), Qt::LeftButton, {}, QPoint(5, F.Grid.viewport()->height() - 2));
    QCOMPARE(DblClicks, 1);
}

void DataGridTest::DeleteKeyDeletesTheRowItAskedAbout_data()
{
    // What happens to the table while the question is open (it runs a message loop).
    QTest::addColumn<int>("Meanwhile");
    QTest::addColumn<QString>("Left");
    // SetRecNo(2) makes file1 current, so every case that deletes removes file1.
    QTest::newRow("nothing") << 0 << QStringLiteral("file0,file2,file3");
    // The cursor moved to the last row during the question, yet the row asked about, file1, is the
    // one deleted.
    QTest::newRow("the cursor moved") << 1 << QStringLiteral("file0,file2,file3");
    // The row was already deleted during the question; no other row is deleted in its place.
    QTest::newRow("the row was deleted") << 2 << QStringLiteral("file0,file2,file3");
    // The table was emptied during the question; the delete does nothing more and leaves no rows.
    QTest::newRow("the table was emptied") << 3 << QString();
    // A declined question deletes nothing.
    QTest::newRow("the question was declined") << 4 << QStringLiteral("file0,file1,file2,file3");
}

void DataGridTest::DeleteKeyDeletesTheRowItAskedAbout()
{
    QFETCH(int, Meanwhile);
    QFETCH(QString, Left);
    TFixture F(TFixture::Numbered(4));
    F.Table.SetRecNo(2);
    // Runs while the delete question is open, changing the table as the current data row says.
    F.Grid.Confirm = [&] {
        switch (Meanwhile) {
        case 1: F.Table.Last(); break;
        case 2: F.Table.Delete(); break;
        case 3: F.Table.EmptyTable(); break;
        }
        return Meanwhile != 4;
    };
    // Ctrl+Delete asks the question, then deletes.
    QTest::keyClick(&F.Grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(F.Names().join(QLatin1Char(',')), Left);
}

void DataGridTest::SelectedRowsFollowTheView()
{
    TFixture F(TFixture::Numbered(6));
    // Rows 1, 3 and 4 selected.
    F.Click(1);
    F.Click(3, 0, Qt::ControlModifier);
    F.Click(4, 0, Qt::ControlModifier);
    // A filtered-out row is left out while hidden and back afterwards.
    TField *Size = F.Table.FieldByName(QStringLiteral("Size"));
    // Hides the record whose size is 3, that is file3; the two other callbacks are left empty.
    F.Table.SetOnFilterRecord({[Size](TDataSet &, bool &Accept) { Accept = Size->AsLargeInt() != 3; }, nullptr, nullptr});
    F.Table.SetFiltered(true);
    // While hidden file3 drops out of the list; after unfiltering it is selected again, so the
    // selection outlived the filter.
    QCOMPARE(F.SelectedNames(), (QStringList{"file1", "file4"}));
    F.Table.SetFiltered(false);
    QCOMPARE(F.SelectedNames(), (QStringList{"file1", "file3", "file4"}));
    // A deleted row is dropped; sorting reorders the list.
    F.Table.SetCurrentIndex(3);
    // Deleting file3 removes it from the selection for good.
    F.Table.Delete();
    QCOMPARE(F.SelectedNames(), (QStringList{"file1", "file4"}));
    F.Table.Sort({{1, true}});
    // After the sort on field 1, file4 comes before file1, and the list follows the new view
    // order.
    QCOMPARE(F.SelectedNames(), (QStringList{"file4", "file1"}));
}

void DataGridTest::SnapshotTakesOverTheSelection()
{
    TFixture F(TFixture::Numbered(5));
    // A selection not tied to any grid.
    TDBGridSelection Snapshot;
    F.Click(1);
    F.Click(3, 0, Qt::ControlModifier);
    // Copies the grid's two selected rows into the snapshot.
    Snapshot.AssignAsBaseRef(F.Grid.Selection());
    QCOMPARE(Snapshot.SelectionType(), gstRecordBookmarks);
    QCOMPARE(Snapshot.Rows().Count(), 2);
    QVERIFY(Snapshot.Rows().ContainsRecord(F.Table.RecordAt(3)));
    // Holds record 3 and not record 2.
    QVERIFY(!Snapshot.Rows().ContainsRecord(F.Table.RecordAt(2)));
    // The snapshot does not follow the grid.
    F.Grid.Selection().Clear();
    // Clearing the grid leaves the snapshot's two rows.
    QCOMPARE(Snapshot.Rows().Count(), 2);

    // Columns are copied; another kind empties the snapshot first; the other kinds keep the kind.
    F.Grid.Selection().SelectColumns({F.Grid.Columns()[2], F.Grid.Columns()[0]});
    Snapshot.AssignAsBaseRef(F.Grid.Selection());
    QCOMPARE(Snapshot.SelectionType(), gstColumns);
    // Copying a column selection empties the rows kept from the earlier rows snapshot.
    QCOMPARE(Snapshot.Rows().Count(), 0);
    QCOMPARE(Snapshot.Columns(), (QList<TColumn *>{F.Grid.Columns()[2], F.Grid.Columns()[0]}));
    F.Grid.Selection().SelectAll();
    // Select-all copies as gstAll with no columns listed.
    Snapshot.AssignAsBaseRef(F.Grid.Selection());
    QCOMPARE(Snapshot.SelectionType(), gstAll);
    QVERIFY(Snapshot.Columns().isEmpty());
    // Records 0 to 1 by columns 0 to 1: cell (1, column 1) is inside, column 2 and record 2 are
    // outside.
    F.Grid.Selection().SelectRect(F.Table.BookmarkOf(F.Table.RecordAt(0)), F.Table.BookmarkOf(F.Table.RecordAt(1)),
                                  F.Grid.Columns()[0], F.Grid.Columns()[1]);
    QVERIFY(F.Grid.Selection().IsCellSelected(1, F.Grid.Columns()[1]));
    QVERIFY(!F.Grid.Selection().IsCellSelected(1, F.Grid.Columns()[2]));
    QVERIFY(!F.Grid.Selection().IsCellSelected(2, F.Grid.Columns()[0]));
    Snapshot.AssignAsBaseRef(F.Grid.Selection());
    QCOMPARE(Snapshot.SelectionType(), gstRectangle);

    // A plain data set cannot name records for a filter: a rows snapshot of it keeps none.
    TDataSet Plain;
    Plain.AddField(QStringLiteral("Name"), TFieldType::ftString, 10);
    Plain.Open();
    Plain.AppendRecord({QStringLiteral("p")});
    TDataSource PlainSource(&Plain);
    TDataGrid PlainGrid;
    PlainGrid.SetOptions(PlainGrid.Options() | dgMultiSelect);
    PlainGrid.SetDataSource(&PlainSource);
    // The plain grid can still select its current row itself.
    PlainGrid.SelectedRows().SetCurrentRowSelected(true);
    QCOMPARE(PlainGrid.SelectedRows().Count(), 1);
    Snapshot.AssignAsBaseRef(PlainGrid.Selection());
    QCOMPARE(Snapshot.SelectionType(), gstRecordBookmarks);
    // The snapshot takes the rows kind but no rows, as the comment above says.
    QCOMPARE(Snapshot.Rows().Count(), 0);
}

void DataGridTest::LinkReportsTheDataSetItLeaves()
{
    // A second table with only a Name field and no rows.
    auto Other = std::make_unique<TMemTable>();
    Other->AddField(QStringLiteral("Name"), TFieldType::ftString, 10);
    Other->Open();
    TFixture F(TFixture::Numbered(3));
    // While linked, IntMemTable is the fixture's table seen as an IMemTable.
    QVERIFY(F.Grid.IntMemTable() == static_cast<IMemTable *>(&F.Table));
    // Switching the source reports the table left and points IntMemTable at the new one.
    F.Source.SetDataSet(Other.get());
    QCOMPARE(F.Grid.Left, (QList<TDataSet *>{&F.Table}));
    QVERIFY(F.Grid.IntMemTable() == static_cast<IMemTable *>(Other.get()));
    QCOMPARE(F.Grid.model()->rowCount(), 0);
    // The empty table gives no rows, and the Size column finds no field of that name in it.
    QVERIFY(F.Grid.Columns()[1]->Field() == nullptr); // the other table has no Size
    TDataSet *Gone = Other.get();
    // Destroying the linked table reports it as left too; Gone is kept only to compare the pointer
    // afterwards.
    Other.reset();
    QCOMPARE(F.Grid.Left, (QList<TDataSet *>{&F.Table, Gone}));
    // Afterwards the link is inactive and no IMemTable is known.
    QCOMPARE(F.Grid.ActiveChanges.last(), false);
    QVERIFY(F.Grid.IntMemTable() == nullptr);
    F.Source.SetDataSet(&F.Table);
    // Linking the first table again makes the link active with its three rows.
    QCOMPARE(F.Grid.ActiveChanges.last(), true);
    QCOMPARE(F.Grid.model()->rowCount(), 3);
    // Closing the linked table reports it as left and empties the model.
    F.Table.Close();
    QCOMPARE(F.Grid.Left.last(), &F.Table);
    QCOMPARE(F.Grid.model()->rowCount(), 0);
}

void DataGridTest::AutoFitShareSpareWidth()
{
    TFixture F(TFixture::Numbered(3));
    TColumn *Name = F.Grid.Columns()[0];
    TColumn *Size = F.Grid.Columns()[1];
    TColumn *Flag = F.Grid.Columns()[2];
    // Widths of 100 and 300 set a 1:3 ratio for sharing the spare width.
    Name->SetWidth(100);
    Size->SetWidth(300);
    // The Flag column keeps its width of 20 and takes no share.
    Flag->SetAutoFitColWidth(false);
    F.Grid.SetAutoFitColWidths(true);
    // The width left for the fitting columns: viewport width less the Flag column's 20.
    const int Spare = F.Grid.viewport()->width() - 20;
    QCOMPARE(Flag->ShownWidth(), 20);
    // The fitting columns fill the spare width exactly.
    QCOMPARE(Name->ShownWidth() + Size->ShownWidth(), Spare);
    // The 1:3 ratio holds to within 3 pixels of rounding; a spare of 380 would give Name 95 and
    // Size 285.
    QVERIFY(qAbs(Size->ShownWidth() - 3 * Name->ShownWidth()) <= 3);
    QCOMPARE(F.Grid.columnWidth(0), Name->ShownWidth());
    // Widening the grid widens only the fitting columns.
    F.Grid.resize(600, 300);
    QTRY_COMPARE(Name->ShownWidth() + Size->ShownWidth(), F.Grid.viewport()->width() - 20);
    QCOMPARE(Flag->ShownWidth(), 20);
    // A hidden column takes no share.
    Size->SetVisible(false);
    // With Size hidden, Name alone takes the whole spare width.
    QCOMPARE(Name->ShownWidth(), F.Grid.viewport()->width() - 20);
    QVERIFY(F.Grid.isColumnHidden(1));
}

void DataGridTest::ColumnMoveKeepsTheCurrentColumn()
{
    TFixture F(TFixture::Numbered(3));
    // Size, column 1, is the current column.
    F.Grid.SetSelectedIndex(1);
    TColumn *Size = F.Grid.Columns()[1];
    // Reset so only the move below is counted.
    F.Grid.ColumnChanges = 0;
    // The move is reported once, Size lands at index 2 and the current column follows it there.
    F.Grid.Columns().Move(1, 2);
    QCOMPARE(F.Grid.ColumnChanges, 1);
    QCOMPARE(F.Grid.Columns()[2], Size);
    QCOMPARE(F.Grid.SelectedIndex(), 2);
    // Cells follow the column: row 0's size 0 and row 1's size 1 now appear at column 2.
    QCOMPARE(F.Grid.CellText(0, F.Grid.Columns()[2]), QStringLiteral("0"));
    QCOMPARE(F.Grid.model()->data(F.Grid.model()->index(1, 2)).toString(), QStringLiteral("1"));
    QCOMPARE(F.Grid.VisibleColumns(), (QList<TColumn *>{F.Grid.Columns()[0], F.Grid.Columns()[1], Size}));
    // A drag in the titles moves the column in the collection; the header keeps its order.
    F.Grid.horizontalHeader()->moveSection(2, 0);
    QCOMPARE(F.Grid.Columns()[0], Size);
    QCOMPARE(F.Grid.SelectedIndex(), 0);
    QCOMPARE(F.Grid.horizontalHeader()->logicalIndex(0), 0);
    // Column order is now Size, Name, Flag, and Flag at index 2 kept its width of 20.
    QCOMPARE(F.Grid.columnWidth(2), 20); // widths travel with their columns
}

void DataGridTest::ColumnDisplayText_data()
{
    QTest::addColumn<int>("Field"); // 0 Name, 1 Size, 2 Flag
    QTest::addColumn<QString>("Format");
    QTest::addColumn<QStringList>("Keys");
    QTest::addColumn<QStringList>("Picks");
    QTest::addColumn<int>("NotInKeyList");
    QTest::addColumn<QString>("Display");
    QTest::addColumn<QString>("Edit");
    // The record: Name "k2", Size 1234567, Flag true.
    QTest::newRow("plain text") << 0 << "" << QStringList() << QStringList() << -1 << "k2" << "k2";
    QTest::newRow("number") << 1 << "" << QStringList() << QStringList() << -1 << "1234567" << "1234567";
    // The format changes only the display text; the edit text stays the plain number.
    QTest::newRow("number format") << 1 << "#,##0.00" << QStringList() << QStringList() << -1
                                   << "1,234,567.00" << "1234567";
    QTest::newRow("Boolean") << 2 << "" << QStringList() << QStringList() << -1 << "True" << "True";
    // "yes;no" names the true and false texts for display; the edit text stays "True".
    QTest::newRow("Boolean names") << 2 << "yes;no" << QStringList() << QStringList() << -1 << "yes" << "True";
    // A number format has no effect on a text field.
    QTest::newRow("text ignores formats") << 0 << "0.00" << QStringList() << QStringList() << -1 << "k2" << "k2";
    // The key "k2" stands at index 1 of the key list, so pick 1, "two", is shown and edited.
    QTest::newRow("key list") << 0 << "" << QStringList{"k1", "k2"} << QStringList{"one", "two"} << -1
                              << "two" << "two";
    // A key not in the list and no default index give empty text.
    QTest::newRow("missing key") << 0 << "" << QStringList{"k1"} << QStringList{"one", "other"} << -1 << "" << "";
    // NotInKeyListIndex 1 picks "other" for a missing key.
    QTest::newRow("missing key with a default") << 0 << "" << QStringList{"k1"} << QStringList{"one", "other"} << 1
                                                << "other" << "other";
    // "k2" is found at index 1 but the pick list has a single entry, so the text is empty.
    QTest::newRow("short pick list") << 0 << "" << QStringList{"k1", "k2"} << QStringList{"one"} << -1 << "" << "";
}

void DataGridTest::ColumnDisplayText()
{
    QFETCH(int, Field);
    QFETCH(QString, Format);
    QFETCH(QStringList, Keys);
    QFETCH(QStringList, Picks);
    QFETCH(int, NotInKeyList);
    QFETCH(QString, Display);
    QFETCH(QString, Edit);
    TFixture F({{"k2", 1234567, true}});
    TColumn *C = F.Grid.Columns()[Field];
    C->SetDisplayFormat(Format);
    C->SetKeyList(Keys);
    C->SetPickList(Picks);
    C->SetNotInKeyListIndex(NotInKeyList);
    // The current record, a given record and the grid's cell all give the same display text.
    QCOMPARE(C->DisplayText(), Display);
    QCOMPARE(C->DisplayTextOf(F.Table.RecordAt(0)), Display);
    QCOMPARE(C->EditTextOf(F.Table.RecordAt(0)), Edit);
    QCOMPARE(F.Grid.CellText(0, C), Display);
}

void DataGridTest::FormatFloatPatterns_data()
{
    QTest::addColumn<QString>("Format");
    QTest::addColumn<double>("Value");
    QTest::addColumn<QString>("Text");
    // 1234.6 rounds to the nearest integer, 1235.
    QTest::newRow("integer") << "0" << 1234.6 << "1235";
    QTest::newRow("grouping") << "#,##0" << 1234567.0 << "1,234,567";
    // No group separator appears below a thousand.
    QTest::newRow("small grouped") << "#,##0" << 12.0 << "12";
    QTest::newRow("fixed decimals") << "0.00" << 3.14159 << "3.14";
    QTest::newRow("optional decimals") << "0.##" << 2.5 << "2.5";
    // # digits do not force a 0 before the decimal point.
    QTest::newRow("no forced integer digit") << "#.##" << 0.5 << ".5";
    QTest::newRow("leading zeros") << "000" << 7.0 << "007";
    // -1.25 to one decimal gives -1.3: the half rounds away from zero.
    QTest::newRow("negative") << "0.0" << -1.25 << "-1.3";
    // The second section is used for negatives and the minus sign is left out.
    QTest::newRow("negative section") << "0;(0)" << -5.0 << "(5)";
    // The third section is used for zero.
    QTest::newRow("zero section") << "0;-0;nothing" << 0.0 << "nothing";
    // An empty third section falls back to the first.
    QTest::newRow("empty zero section") << "0;-0;" << 0.0 << "0";
    // Quoted text is copied as it stands around the digits.
    QTest::newRow("literals") << "\"size: \"0\" B\"" << 42.0 << "size: 42 B";
    // -0.2 rounds to 0, shown without a minus sign.
    QTest::newRow("rounds to zero without sign") << "0" << -0.2 << "0";
}

void DataGridTest::FormatFloatPatterns()
{
    QFETCH(QString, Format);
    QFETCH(double, Value);
    QFETCH(QString, Text);
    QCOMPARE(FormatFloat(Format, Value), Text);
}

void DataGridTest::SearchedTextIsHighlighted()
{
    TFixture F({{"alpha", 1, false}, {"beta", 2, false}, {"alphabet", 3, false}});
    // A white background leaves no pixel in the highlight colour other than a highlight.
    F.Grid.SetColor(Qt::white);
    // Grabs the Name cell of Row and looks for any pixel in the highlight colour.
    const auto HasHighlight = [&F](int Row) {
        const QRect Cell = F.Grid.visualRect(F.Grid.model()->index(Row, 0));
        const QImage Image = F.Grid.viewport()->grab(Cell).toImage();
        for (int Y = 0; Y < Image.height(); ++Y) {
            for (int X = 0; X < Image.width(); ++X) {
                if (Image.pixelColor(X, Y) == QColor(255, 222, 96))
                    return true;
            }
        }
        return false;
    };
    F.Grid.SearchText = QStringLiteral("ALPHA");
    // Search text alone paints nothing while the searching state is off.
    QVERIFY(!HasHighlight(0)); // not while searching is off
    F.Grid.Searching = true;
    // Repaint so the cells pick up the new search state.
    F.Grid.Invalidate();
    // Matching ignores case: "ALPHA" marks alpha and alphabet but not beta.
    QVERIFY(HasHighlight(0));
    QVERIFY(!HasHighlight(1));
    QVERIFY(HasHighlight(2));
}

namespace {

// The picture of the name cell of Row, painted by the grid.
QImage NameCellImage(const TFixture &F, int Row)
{
    // Grabs only the cell's rectangle from the viewport, so images of two rows can be compared
    // directly.
    return F.Grid.viewport()->grab(F.Grid.visualRect(F.Grid.model()->index(Row, 0))).toImage();
}

// The first and the last pixel column of a cell image that differ from its top-left pixel (the
// background), the cell lines on its right and bottom edges left out; -1, -1 for a blank cell.
std::pair<int, int> InkColumns(const QImage &Image)
{
    // The top-left pixel is taken as the background; the loops stop one short of the right and
    // bottom edges to leave out the cell lines.
    const QColor Background = Image.pixelColor(0, 0);
    int First = -1, Last = -1;
    for (int X = 0; X < Image.width() - 1; ++X) {
        for (int Y = 0; Y < Image.height() - 1; ++Y) {
            if (Image.pixelColor(X, Y) != Background) {
                if (First < 0)
                    First = X;
                Last = X;
                // The first differing pixel in a column is enough; ink from x 4 to 60 gives {4,
                // 60}.
                break;
            }
        }
    }
    return {First, Last};
}

} // namespace

void DataGridTest::HiddenCharactersShowAsMarks_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Shown");
    // Each row pairs a stored name with the text shown, each hidden character replaced by "_".
    QTest::newRow("right-to-left override") << QStringLiteral("abc\u202Etxt.exe") << QStringLiteral("abc_txt.exe");
    QTest::newRow("isolates") << QStringLiteral("a\u2066b\u2069c\u2067d\u2068e") << QStringLiteral("a_b_c_d_e");
    QTest::newRow("embedding and pop") << QStringLiteral("x\u202By\u202Cz") << QStringLiteral("x_y_z");
    QTest::newRow("marks") << QStringLiteral("\u200Ea\u200F\u061C") << QStringLiteral("_a__");
    QTest::newRow("zero-width space, word joiner, byte order mark")
            << QStringLiteral("x\u200By\u2060z\uFEFF") << QStringLiteral("x_y_z_");
    QTest::newRow("line and paragraph separators") << QStringLiteral("one\u2028two\u2029three")
                                                   << QStringLiteral("one_two_three");
    // Tab, DEL and the two C1 controls become marks; the no-break space stays.
    QTest::newRow("controls, DEL and C1") << QStringLiteral("a\tb\u007F\u0080\u009F\u00A0c")
                                          << QStringLiteral("a_b___\u00A0c");
    // A lone high surrogate and a lone low surrogate each become one mark.
    QTest::newRow("broken surrogates") << (QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b") + QChar(0xDE00))
                                       << QStringLiteral("a_b_");
    // Joiners inside an emoji sequence, a Persian non-joiner, Hebrew letters, a flag and a
    // combining accent are all kept.
    QTest::newRow("an emoji family keeps its joiners") << QStringLiteral("👨‍👩‍👧.jpg") << QStringLiteral("👨‍👩‍👧.jpg");
    QTest::newRow("a Persian word keeps its non-joiner") << QStringLiteral("می\u200Cخواهم.txt")
                                                         << QStringLiteral("می\u200Cخواهم.txt");
    QTest::newRow("right-to-left letters stay") << QStringLiteral("\u05D0\u05D1\u05D2.txt")
                                                << QStringLiteral("\u05D0\u05D1\u05D2.txt");
    QTest::newRow("flag and combining accent") << QStringLiteral("🇨🇳 e\u0301.png") << QStringLiteral("🇨🇳 e\u0301.png");
    QTest::newRow("plain Chinese") << QStringLiteral("会议纪要.docx") << QStringLiteral("会议纪要.docx");
}

// What a cell shows is what the filter and the find search and what a copy takes: one text, in
// which nothing hides or reorders the characters around it.
void DataGridTest::HiddenCharactersShowAsMarks()
{
    QFETCH(QString, Name);
    QFETCH(QString, Shown);
    // VisibleText is called on the class, without a grid.
    QCOMPARE(TDataGrid::VisibleText(Name), Shown);
    // Texts without such characters are handed on as they are, without a copy.
    if (Name == Shown)
        QCOMPARE(WithHiddenTextShown(Name, QLatin1Char('_')).constData(), Name.constData());

    // One row whose name is the test text.
    TFixture F({{Name, 1, false}});
    // A narrow text field cannot hold a broken surrogate: the routine alone is tried on those.
    if (F.Table.FieldByName(QStringLiteral("Name"))->DisplayTextOf(F.Table.RecordAt(0)) != Name)
        return;
    TColumn *Column = F.Grid.Columns()[0];
    // The cell text, the shown text, the model's display data and the copy text all carry the
    // marks; the copy row ends as CopyPutsTheSelectedRowsOnTheClipboard shows.
    QCOMPARE(F.Grid.CellText(0, Column), Shown);
    QCOMPARE(F.Grid.ShownText(F.Table.RecordAt(0), Column), Shown);
    QCOMPARE(F.Grid.model()->data(F.Grid.model()->index(0, 0)).toString(), Shown);
    QCOMPARE(F.Grid.SelectionText(), Shown + QStringLiteral("\t1\tFalse\r\n"));
    // A cell display event sees the stored text and its result is shown the same way.
    Column->OnGetCellParams = [](TColumn *, bool, TColCellParams &P) { P.Text = QStringLiteral("\u202E") + P.Text; };
    QCOMPARE(F.Grid.CellText(0, Column), QStringLiteral("_") + Shown);
    QCOMPARE(F.Grid.ShownText(F.Table.RecordAt(0), Column), QStringLiteral("_") + Shown);
    // The find matches the shown text.
    QVERIFY(F.Grid.LocateText(nullptr, QString(), QStringLiteral("_") + Shown, ltoMatchFormat, ltdAll, ltmWhole,
                              lttInAllNodes, 0));
}

// The marked cell is painted exactly as a cell that holds "_" in those places, search highlight
// included: the highlight covers what was found, where it is shown.
void DataGridTest::MarkedCellPaintsAsItsShownText()
{
    // Row 0 holds a hidden character, row 1 a real "_" in the same place; row 2 is made current so
    // rows 0 and 1 paint in the same style.
    TFixture F({{QStringLiteral("abc\u202Etxt.exe"), 1, false},
                {QStringLiteral("abc_txt.exe"), 1, false},
                {QStringLiteral("other"), 1, false}});
    F.Grid.SetColor(Qt::white);
    F.Grid.SetRow(2);
    // The plain look of row 0, before any search.
    const QImage Unmarked = NameCellImage(F, 0);
    // "C_T" matches "abc_txt" ignoring case, across the mark.
    F.Grid.SearchText = QStringLiteral("C_T");
    F.Grid.Searching = true;
    F.Grid.Invalidate();
    const QImage Marked = NameCellImage(F, 0);
    // The highlight changes the painted cell.
    QVERIFY(Marked != Unmarked);
    // Text that the search does not find stays exactly where it was before the search began.
    F.Grid.SearchText = QStringLiteral("none");
    F.Grid.Invalidate();
    // A search that finds nothing leaves the cell exactly as before.
    QCOMPARE(NameCellImage(F, 0), Unmarked);
    F.Grid.SearchText = QStringLiteral("C_T");
    F.Grid.Invalidate();
    // The marked row paints pixel for pixel like the row that really holds "_".
    QCOMPARE(Marked, NameCellImage(F, 1));
    const auto [First, Last] = InkColumns(Marked);
    QVERIFY(First >= 0);
    bool Highlighted = false;
    // Looks along the middle pixel row for the highlight colour.
    for (int X = 0; X < Marked.width() && !Highlighted; ++X)
        Highlighted = Marked.pixelColor(X, Marked.height() / 2) == QColor(255, 222, 96);
    QVERIFY(Highlighted);
}

// A name that begins with a Hebrew letter still reads left to right in its cell: the letters come
// first, at the left edge, and the extension stays at the right end.
void DataGridTest::RightToLeftLettersKeepTheCellLeftToRight()
{
    // Row 0 is Hebrew letters then ".txt", row 1 the letters alone, row 2 is made current.
    TFixture F({{QStringLiteral("\u05D0\u05D1\u05D2.txt"), 1, false},
                {QStringLiteral("\u05D0\u05D1\u05D2"), 1, false},
                {QStringLiteral("other"), 1, false}});
    // Wide enough that the whole name fits in the cell.
    F.Grid.Columns()[0]->SetWidth(150);
    F.Grid.SetColor(Qt::white);
    F.Grid.SetRow(2);
    const QImage Name = NameCellImage(F, 0);
    const QImage Letters = NameCellImage(F, 1);
    const auto [First, Last] = InkColumns(Letters);
    // The letters' ink starts within 8 pixels of the left edge.
    QVERIFY(First >= 0 && First < 8);
    // Up to the letters' last ink column both cells look the same, so the letters stand first, at
    // the left.
    QCOMPARE(Name.copy(0, 0, Last + 1, Name.height()), Letters.copy(0, 0, Last + 1, Letters.height()));
    // The name cell's ink runs more than 10 pixels further: the extension follows on the right.
    QVERIFY(InkColumns(Name).second > Last + 10);
}

void DataGridTest::LookupColumnShowsTheOtherTable()
{
    // Owner 1 is Ann, owner 2 Bob.
    TMemTable Owners;
    Owners.AddField(QStringLiteral("Id"), TFieldType::ftLargeint);
    Owners.AddField(QStringLiteral("Owner"), TFieldType::ftString, 20);
    Owners.Open();
    Owners.AppendRecord({1, QStringLiteral("Ann")});
    Owners.AppendRecord({2, QStringLiteral("Bob")});
    TFixture F({{"a", 2, false}, {"b", 7, false}});
    // An added column with no field of its own.
    TColumn *C = F.Grid.Columns().Add();
    // Looks up the row's Size in the Owners Id field and shows the Owner field.
    C->SetLookupParams({&Owners, QStringLiteral("Size"), QStringLiteral("Id"), QStringLiteral("Owner")});
    C->Title().SetCaption(QStringLiteral("Owner"));
    // Row 0 has size 2, which gives Bob; row 1 has size 7, which matches no owner.
    QCOMPARE(F.Grid.CellText(0, C), QStringLiteral("Bob"));
    QCOMPARE(F.Grid.CellText(1, C), QString()); // no owner 7
    QCOMPARE(C->EditTextOf(F.Table.RecordAt(0)), QStringLiteral("Bob"));
    // A closed lookup table, or a wrong field name, shows nothing.
    C->SetLookupParams({&Owners, QStringLiteral("Nope"), QStringLiteral("Id"), QStringLiteral("Owner")});
    QCOMPARE(F.Grid.CellText(0, C), QString());
    C->SetLookupParams({&Owners, QStringLiteral("Size"), QStringLiteral("Id"), QStringLiteral("Owner")});
    // A closed lookup table gives empty text too.
    Owners.Close();
    QCOMPARE(F.Grid.CellText(0, C), QString());
}

void DataGridTest::NavigatorStripHoldsAControl()
{
    TFixture F(TFixture::Numbered(3));
    // Three narrow columns need no horizontal scroll bar.
    QVERIFY(!F.Grid.horizontalScrollBar()->isVisible()); // nothing to scroll
    // Created without a parent; the grid becomes its parent once set.
    auto *Control = new QWidget;
    F.Grid.SetNavigatorControl(Control, 120);
    QTRY_VERIFY(Control->isVisible());
    QCOMPARE(Control->width(), 120);
    // The scroll bar is shown to hold the control, which sits at or below the viewport's bottom.
    QVERIFY(F.Grid.horizontalScrollBar()->isVisible());
    QVERIFY(Control->mapTo(&F.Grid, QPoint(0, 0)).y() >= F.Grid.viewport()->geometry().bottom());
    // Removing the control hides it but leaves it parented to the grid, so Qt still deletes it
    // with the grid.
    F.Grid.SetNavigatorControl(nullptr, 0);
    QVERIFY(!Control->isVisible());
    QCOMPARE(Control->parentWidget(), &F.Grid);
}

void DataGridTest::SumListAddsUpNumberColumns()
{
    TFixture F(TFixture::Numbered(5));
    // The sum list gives null values until it is active.
    QVERIFY(F.Grid.SumList().SumValue(F.Grid.Columns()[1]).isNull());
    F.Grid.SumList().SetActive(true);
    // Sizes 0 to 4 sum to 10; the Name column is not a number column and has no sum.
    QCOMPARE(F.Grid.SumList().SumValue(F.Grid.Columns()[1]).toLongLong(), 10);
    QVERIFY(F.Grid.SumList().SumValue(F.Grid.Columns()[0]).isNull());
    // A wholesale change recalculates while active.
    TField *Size = F.Table.FieldByName(QStringLiteral("Size"));
    // The filter keeps sizes 3 and 4, so the sum becomes 7 over 2 records.
    F.Table.SetOnFilterRecord({[Size](TDataSet &, bool &Accept) { Accept = Size->AsLargeInt() > 2; }, nullptr, nullptr});
    F.Table.SetFiltered(true);
    QCOMPARE(F.Grid.SumList().SumValue(F.Grid.Columns()[1]).toLongLong(), 7);
    QCOMPARE(F.Grid.SumList().RecordCount(), 2);
}

void DataGridTest::PopupMenuOpensOnTheContextKey()
{
    TFixture F(TFixture::Numbered(3));
    // Sent before any menu is set.
    QContextMenuEvent NoMenu(QContextMenuEvent::Mouse, F.CellCentre(1, 0), F.Grid.viewport()->mapToGlobal(F.CellCentre(1, 0)));
    QApplication::sendEvent(F.Grid.viewport(), &NoMenu);
    // Not accepted, so the event would go on to the parent widget.
    QVERIFY(!NoMenu.isAccepted()); // no menu: the event goes on to the parent
    QMenu Menu;
    Menu.addAction(QStringLiteral("item"));
    QSignalSpy Shown(&Menu, &QMenu::aboutToShow);
    // Once a menu is set the same event shows it once; QMenu opens without blocking, so it is
    // closed by hand.
    F.Grid.SetPopupMenu(&Menu);
    QContextMenuEvent Event(QContextMenuEvent::Mouse, F.CellCentre(1, 0), F.Grid.viewport()->mapToGlobal(F.CellCentre(1, 0)));
    QApplication::sendEvent(F.Grid.viewport(), &Event);
    QCOMPARE(Shown.count(), 1);
    Menu.close();
    // The event pointed at row 1, yet the cursor stays on row 0.
    QCOMPARE(F.Table.CurrentIndex(), 0); // opening the menu moves nothing
}

// Creates the application and runs the slots; the moc output is included because the test class is
// declared in this source.
QTEST_MAIN(DataGridTest)
#include "DataGridTest.moc"
