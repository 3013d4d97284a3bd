// The data grid against a plain QTableView over a plain QAbstractTableModel of the same data,
// both offscreen, doing the same work in the same run: build the view of 100,000 file rows,
// insert 10,000 rows at the first row under the layout lock, change the filter once, scroll to
// the end, change the current row. Prints each step's median time and its ratio.

#include "platform/widgets/TColumn.h"
#include "platform/widgets/TDBGridColumns.h"
#include "platform/widgets/TDataGrid.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TField.h"
#include "platform/data/TMemTable.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <functional>
#include <vector>

namespace {

// These counts also appear as literal text in StepNames and the printed header, which do not read
// them; changing one means changing that text too.
constexpr int FileRows = 100000;
constexpr int InsertedRows = 10000;
// Each move goes to one of the last 20 rows, so 200 moves revisit each of them ten times.
constexpr int CursorMoves = 200;
// With 5 samples per step, MedianMs picks the third smallest.
constexpr int Rounds = 5;
constexpr int FieldCount = 8;

// The order is the order of each TRow: index 1 is the file name that Keep tests, 2 and 5 hold
// numbers, and the last column is hidden on both sides.
const char *const FieldNames[FieldCount] = {"Qun", "FileName", "FileSize", "Uploador",
                                            "CreateTime", "DownTimes", "ExpireTime", "URL"};
const int Widths[FieldCount] = {90, 200, 80, 100, 120, 60, 120, 64};

// One file row as both sides hold it: text fields as text, numbers as numbers.
using TRow = std::array<QVariant, FieldCount>;

// Every value depends only on I, so both sides and every round see identical rows; for I = 12345
// the size is 12345 * 7919 % 50000000 = 47760055 and the download count 12345 % 977 = 621.
TRow MakeRow(int I)
{
    return {QStringLiteral("group %1(%2)").arg(I % 40).arg(100000 + I % 40),
            QStringLiteral("shared file number %1.zip").arg(I),
            QVariant(static_cast<qint64>(I) * 7919 % 50000000),
            QStringLiteral("member%1(%2)").arg(I % 300).arg(20000 + I % 300),
            QStringLiteral("2015-03-%1 12:%2:00").arg(1 + I % 28, 2, 10, QLatin1Char('0')).arg(I % 60, 2, 10, QLatin1Char('0')),
            QVariant(static_cast<qint64>(I % 977)),
            QStringLiteral("永不过期"),
            QStringLiteral("/%1/file-%2").arg(I % 40).arg(I)};
}

// Names read "shared file number N.zip", so a row stays when N has a digit 7: 17 and 70 stay, 18
// goes.
bool Keep(const QString &FileName)
{
    return FileName.contains(QLatin1Char('7'));
}

// The baseline: rows in a deque, a view as a list of row numbers, one reset per wholesale change.
class TPlainModel : public QAbstractTableModel
{
public:
    // A deque, so pushing at the front does not move the rows already held.
    std::deque<TRow> Rows;
    std::vector<int> View; // empty while unfiltered
    bool Filtered = false;

    int rowCount(const QModelIndex &Parent = QModelIndex()) const override
    {
        return Parent.isValid() ? 0 : static_cast<int>(Filtered ? View.size() : Rows.size());
    }
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override
    {
        return Parent.isValid() ? 0 : FieldCount;
    }
    QVariant data(const QModelIndex &Index, int Role) const override
    {
        if (Role != Qt::DisplayRole)
            return {};
        // While filtered, a view row is a position in View, which holds the index of the stored
        // row.
        const int Row = Filtered ? View[static_cast<size_t>(Index.row())] : Index.row();
        const QVariant &V = Rows[static_cast<size_t>(Row)][static_cast<size_t>(Index.column())];
        // Numbers are turned into text so the view paints text for every column.
        return V.typeId() == QMetaType::QString ? V : QVariant(QString::number(V.toLongLong()));
    }
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Role != Qt::DisplayRole || Orientation != Qt::Horizontal)
            return {};
        // Section indexes FieldNames directly, so it must stay below FieldCount.
        return QString::fromLatin1(FieldNames[Section]);
    }
    void InsertFirst(std::vector<TRow> New)
    {
        beginResetModel();
        // Each row is pushed to the front in turn, so the inserted block ends up reversed: the
        // last of New becomes row 0.
        for (TRow &R : New)
            Rows.push_front(std::move(R));
        endResetModel();
    }
    void Filter()
    {
        beginResetModel();
        View.clear();
        // View stores positions in Rows, so it holds only while Rows is unchanged; the steps run
        // InsertFirst before Filter, never after.
        for (size_t I = 0; I < Rows.size(); ++I) {
            if (Keep(Rows[I][1].toString()))
                View.push_back(static_cast<int>(I));
        }
        Filtered = true;
        endResetModel();
    }
};

// Counts the paints of the table areas, to show that each timed step really painted.
class TPaintCounter : public QObject
{
public:
    long long Count = 0;
    // Counts paint events whose receiver has an item view as parent, which is how the views'
    // viewports are found; returning false lets every event still reach its target.
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::Paint && Watched->parent()
            && qobject_cast<QAbstractItemView *>(Watched->parent()))
            ++Count;
        return false;
    }
};
// Set in main before any step runs; Step reads it without a check.
TPaintCounter *Paints = nullptr;

void Flush()
{
    // Posted layouts and the paint of the window.
    QCoreApplication::processEvents();
    // A second pass takes in events posted while the first pass ran, so such work lands inside the
    // timed span.
    QCoreApplication::processEvents();
}

qint64 Time(const std::function<void()> &Work)
{
    QElapsedTimer Clock;
    Clock.start();
    Work();
    // The flush is inside the timed span, so the layout and paint that the work posted count
    // towards the step.
    Flush();
    return Clock.nsecsElapsed();
}

// StepCount comes last so it sizes the per-step arrays and loops.
enum TStep { BuildView, InsertRows, FilterChange, ScrollEnd, CurrentRow, StepCount };
const char *const StepNames[StepCount] = {
    "build the view (100,000 rows)", "insert 10,000 at the first row", "one filter change",
    "scroll to the end", "change the current row (x200)"};

struct TTimes
{
    // One sample per round per step, in round order; MedianMs sorts its own copy.
    std::array<std::vector<qint64>, StepCount> Grid;
    std::array<std::vector<qint64>, StepCount> Plain;
    // Steps of the last round that painted nothing (should stay 0).
    int GridUnpainted = 0;
    int PlainUnpainted = 0;
};

// Times one step and notes whether it painted.
void Step(std::vector<qint64> &Into, int &Unpainted, const std::function<void()> &Work)
{
    // A step counts as unpainted when the paint counter did not move between its start and the end
    // of its flush.
    const long long Before = Paints->Count;
    Into.push_back(Time(Work));
    if (Paints->Count == Before)
        ++Unpainted;
}

void RunGrid(const std::vector<TRow> &Data, const std::vector<TRow> &Inserted, TTimes &Times)
{
    TMemTable Table;
    for (int F = 0; F < FieldCount; ++F) {
        // Fields 2 and 5 hold the qint64 values MakeRow makes; the text fields get a size of 512.
        const bool Number = F == 2 || F == 5;
        Table.AddField(QString::fromLatin1(FieldNames[F]), Number ? TFieldType::ftLargeint : TFieldType::ftString,
                       Number ? 0 : 512);
    }
    Table.Open();
    // The table is filled before any timing starts; the first timed step only builds the grid.
    Table.DisableControls();
    for (const TRow &R : Data)
        Table.AppendRecord(QVariantList(R.begin(), R.end()));
    Table.EnableControls();
    Table.First();
    // Declared after Table, so it goes out of scope before the table does.
    TDataSource Source(&Table);

    TDataGrid *Grid = nullptr;
    Step(Times.Grid[BuildView], Times.GridUnpainted, [&] {
        // Created inside the timed work, so construction, columns and the first paint all count.
        Grid = new TDataGrid;
        for (int F = 0; F < FieldCount; ++F) {
            TColumn *C = Grid->Columns().Add(QString::fromLatin1(FieldNames[F]));
            C->SetWidth(Widths[F]);
            C->SetEndEllipsis(true);
            C->SetVisible(F != FieldCount - 1);
        }
        Grid->SetOptions(Grid->Options() | dgRowSelect | dgMultiSelect | dgAlwaysShowSelection);
        Grid->SetDataSource(&Source);
        Grid->resize(1000, 700);
        Grid->show();
    });

    Step(Times.Grid[InsertRows], Times.GridUnpainted, [&] {
        Table.First();
        Grid->BeginLayout();
        for (const TRow &R : Inserted)
            Table.InsertRecord(QVariantList(R.begin(), R.end()));
        Grid->EndLayout();
    });

    // Looked up once, outside the timed step, so the filter callback only reads the current
    // record's text.
    TField *FileName = Table.FieldByName(QStringLiteral("FileName"));
    Step(Times.Grid[FilterChange], Times.GridUnpainted, [&] {
        Table.SetOnFilterRecord({[FileName](TDataSet &, bool &Accept) { Accept = Keep(FileName->AsString()); },
                                 nullptr, nullptr});
        Table.SetFiltered(true);
    });

    Step(Times.Grid[ScrollEnd], Times.GridUnpainted, [&] { Grid->scrollToBottom(); });

    Step(Times.Grid[CurrentRow], Times.GridUnpainted, [&] {
        // Counted after the filter, so the moves stay within the filtered rows.
        const int Last = Table.RecordCount() - 1;
        for (int I = 0; I < CursorMoves; ++I) {
            // Cycles over the last 20 rows: I = 0 goes to Last, I = 25 to Last - 5.
            Table.SetCurrentIndex(Last - I % 20);
            // A flush after each move makes every change paint before the next one.
            Flush();
        }
    });
    // Deleted while Source and Table still exist, since the grid was handed &Source.
    delete Grid;
}

void RunPlain(const std::vector<TRow> &Data, const std::vector<TRow> &Inserted, TTimes &Times)
{
    TPlainModel Model;
    // A fresh copy per round, so each round starts from the same 100,000 rows.
    Model.Rows.assign(Data.begin(), Data.end());
    QTableView *View = nullptr;
    Step(Times.Plain[BuildView], Times.PlainUnpainted, [&] {
        View = new QTableView;
        View->setSelectionBehavior(QAbstractItemView::SelectRows);
        View->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // Fixed 18-pixel rows, so the header need not size each row by its contents.
        View->verticalHeader()->setDefaultSectionSize(18);
        View->setModel(&Model);
        for (int F = 0; F < FieldCount; ++F)
            View->setColumnWidth(F, Widths[F]);
        View->setColumnHidden(FieldCount - 1, true);
        View->resize(1000, 700);
        View->show();
    });

    // InsertFirst takes its rows by value, so copying the 10,000 rows is part of this step.
    Step(Times.Plain[InsertRows], Times.PlainUnpainted, [&] { Model.InsertFirst(Inserted); });
    Step(Times.Plain[FilterChange], Times.PlainUnpainted, [&] { Model.Filter(); });
    Step(Times.Plain[ScrollEnd], Times.PlainUnpainted, [&] { View->scrollToBottom(); });
    Step(Times.Plain[CurrentRow], Times.PlainUnpainted, [&] {
        const int Last = Model.rowCount() - 1;
        for (int I = 0; I < CursorMoves; ++I) {
            // Column 1, the file name; the rows cycle over the last 20 as in RunGrid.
            View->setCurrentIndex(Model.index(Last - I % 20, 1));
            Flush();
        }
    });
    // Deleted before Model leaves scope, since the view was given a pointer to it.
    delete View;
}

double MedianMs(std::vector<qint64> V)
{
    std::sort(V.begin(), V.end());
    // Nanoseconds to milliseconds; samples of 3, 1, 4, 1, 5 ms sort to 1, 1, 3, 4, 5 and give 3.
    return static_cast<double>(V[V.size() / 2]) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication exists, so the offscreen platform is the one loaded.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    TPaintCounter Counter;
    Paints = &Counter;
    // Installed on the application, so the filter sees events of every object, viewports included.
    App.installEventFilter(&Counter);

    std::vector<TRow> Data;
    Data.reserve(FileRows);
    // Built once, outside any timing, and shared read-only by both sides in every round.
    for (int I = 0; I < FileRows; ++I)
        Data.push_back(MakeRow(I));
    std::vector<TRow> Inserted;
    for (int I = 0; I < InsertedRows; ++I)
        Inserted.push_back(MakeRow(FileRows + I));

    TTimes Times;
    for (int Round = 0; Round < Rounds; ++Round) {
        // The two sides alternate within each round, so drift over the run falls on both.
        RunPlain(Data, Inserted, Times);
        RunGrid(Data, Inserted, Times);
    }

    std::printf("%-34s %10s %12s %7s\n", "step (median of 5)", "grid ms", "baseline ms", "ratio");
    bool AllWithin = true;
    for (int S = 0; S < StepCount; ++S) {
        const double G = MedianMs(Times.Grid[S]);
        const double P = MedianMs(Times.Plain[S]);
        // Above 1 means the grid is slower; medians of 12 ms and 10 ms give 1.2, within the 1.5
        // target.
        const double Ratio = G / P;
        AllWithin = AllWithin && Ratio <= 1.5;
        std::printf("%-34s %10.2f %12.2f %7.2f\n", StepNames[S], G, P, Ratio);
    }
    std::printf("target: every ratio within 1.5 -> %s\n", AllWithin ? "met" : "NOT met");
    std::printf("timed steps that painted nothing: grid %d, baseline %d\n", Times.GridUnpainted, Times.PlainUnpainted);
    // The result is only printed; the exit code is 0 either way.
    return 0;
}
