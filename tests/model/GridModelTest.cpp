// A seeded random walk through what a user (and the program on the user's behalf) does with the
// file grid: inserts at the cursor, appends, deletes, edits, keywords applied and cancelled, hidden
// columns, plain, Ctrl and Shift clicks, arrow keys, title sorts, a group's rows removed row by row
// and at once, and emptying. After every step the real table and grid are compared with the plain
// rules in GridRules: the rows shown, the current row and the selected rows. A failing run is cut
// down to a short list of steps that still fails, and that list is printed.
//
// TOLVANE_MODEL_SEED and TOLVANE_MODEL_STEPS run one other seed, or longer walks, by hand.

#include "tests/model/GridRules.h"

#include "platform/data/TDataSource.h"
#include "platform/data/TField.h"
#include "platform/data/TMemRecord.h"
#include "platform/data/TMemTable.h"
#include "platform/widgets/TColumn.h"
#include "platform/widgets/TDBGridColumns.h"
#include "platform/widgets/TDBGridSelection.h"
#include "search/TDBGrid.h"
#include "search/TDBGridSearchPanel.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QtTest>

#include <optional>
#include <random>
#include <vector>

namespace {

using TClick = TGridRules::TClick;

enum class TStepKind {
    Insert, Append, List, Delete, Edit, Keyword, Find, Cancel, Column, Click, CtrlClick, ShiftClick,
    Arrow, Title, Walk, Batch, Empty, Scroll,
};

// One step with two random numbers; what they pick (a row, a key, a column) is worked out when
// the step runs, so that any subset of a list of steps is still a list of steps.
struct TStep
{
    TStepKind Kind;
    quint32 A;
    quint32 B;
};

// How often each kind of step comes up.
const std::pair<TStepKind, int> Weights[] = {
    {TStepKind::Insert, 16}, {TStepKind::Append, 5}, {TStepKind::List, 4}, {TStepKind::Delete, 7}, {TStepKind::Edit, 7},
    {TStepKind::Keyword, 6}, {TStepKind::Find, 3}, {TStepKind::Cancel, 8}, {TStepKind::Column, 3},
    {TStepKind::Click, 9}, {TStepKind::CtrlClick, 6}, {TStepKind::ShiftClick, 5}, {TStepKind::Arrow, 5},
    {TStepKind::Title, 4}, {TStepKind::Walk, 1}, {TStepKind::Batch, 1}, {TStepKind::Empty, 1},
    {TStepKind::Scroll, 3},
};

const char *const Keywords[] = {"", "a", "b", "ab", "A", "ba", "g", "gb", "1", "2"};
const char *const Groups[] = {"ga", "gb", "gc"};

std::vector<TStep> MakeSteps(quint32 Seed, int Count)
{
    std::mt19937 Rng(Seed);
    int Total = 0;
    for (const auto &W : Weights)
        Total += W.second;
    std::vector<TStep> Steps;
    for (int I = 0; I < Count; ++I) {
        int Pick = static_cast<int>(Rng() % static_cast<unsigned>(Total));
        TStepKind Kind = Weights[0].first;
        for (const auto &W : Weights) {
            if (Pick < W.second) {
                Kind = W.first;
                break;
            }
            Pick -= W.second;
        }
        const quint32 A = Rng();
        Steps.push_back({Kind, A, static_cast<quint32>(Rng())});
    }
    return Steps;
}

TGridRules::TValues ValuesOf(quint32 A)
{
    TGridRules::TValues V;
    V.Group = QString::fromLatin1(Groups[A % 3]);
    for (quint32 Length = (A / 3) % 4, I = 0; I < Length; ++I)
        V.Name += QLatin1Char("abAB"[(A >> (4 + 2 * I)) & 3]);
    V.Num = static_cast<qint64>((A >> 16) % 25);
    return V;
}

QString ShowKeys(const QList<int> &Keys)
{
    QStringList Parts;
    for (const int K : Keys)
        Parts << QString::number(K);
    return QLatin1Char('[') + Parts.join(QLatin1Char(' ')) + QLatin1Char(']');
}

QString ShowValues(const TGridRules::TValues &V)
{
    return QStringLiteral("%1/'%2'/%3").arg(V.Group, V.Name).arg(V.Num);
}

// The grid of the file list, asking nothing before a delete.
class TModelGrid : public TDBGrid
{
protected:
    bool ConfirmDelete() override { return true; }
};

// The real table and grid, shown in a window of their own.
struct TSystem
{
    TMemTable Table;
    TDataSource Source{&Table};
    QWidget Window;
    TModelGrid *Grid;

    TSystem()
    {
        Table.AddField(QStringLiteral("Key"), TFieldType::ftLargeint);
        Table.AddField(QStringLiteral("Group"), TFieldType::ftString, 8);
        Table.AddField(QStringLiteral("Name"), TFieldType::ftString, 8);
        Table.AddField(QStringLiteral("Num"), TFieldType::ftLargeint);
        Table.Open();
        Grid = new TModelGrid;
        Grid->setParent(&Window);
        Grid->SetOptions(dgTitles | dgIndicator | dgColLines | dgRowLines | dgRowSelect | dgAlwaysShowSelection
                         | dgConfirmDelete | dgMultiSelect);
        Grid->SetOptionsExt(dghHighlightFocus | dghClearSelection | dghAutoSortMarking | dghMultiSortMarking);
        TColumnDefValues Defaults = Grid->ColumnDefValues();
        Defaults.Title.TitleButton = true;
        Grid->SetColumnDefValues(Defaults);
        Grid->SetSortLocal(true);
        for (const char *Name : {"Group", "Name", "Num"})
            Grid->Columns().Add(QString::fromLatin1(Name))->SetWidth(80);
        Grid->SearchPanel()->SetEnabled(true);
        Grid->SetDataSource(&Source);
        Grid->setGeometry(0, 0, 360, 240);
        Window.resize(360, 240);
        Window.show();
        (void)QTest::qWaitForWindowExposed(&Window);
    }

    int KeyOf(const TMemRecord *Rec) const
    {
        return Rec ? Table.Fields(0)->ValueOf(Rec).toInt() : -1;
    }

    QList<int> View() const
    {
        QList<int> Keys;
        for (int I = 0; I < Table.RecordCount(); ++I)
            Keys << KeyOf(Table.RecordAt(I));
        return Keys;
    }

    QList<int> SelectedRows() const
    {
        QList<int> Keys;
        for (const TBookmark &B : Grid->SelectedRows().Items())
            Keys << KeyOf(Table.RecordOf(B));
        return Keys;
    }

    // The middle of a row that is on the screen, in the viewport; none when the row is not.
    std::optional<QPoint> RowPoint(int Row) const
    {
        int X = 3;
        for (int C = 0; C < Grid->Columns().Count(); ++C) {
            if (Grid->Columns()[C]->Visible()) {
                X = Grid->columnViewportPosition(C) + 3;
                break;
            }
        }
        const QPoint P(X, Grid->rowViewportPosition(Row) + Grid->RowHeight() / 2);
        if (Grid->rowAt(P.y()) != Row || P.y() >= Grid->viewport()->height())
            return std::nullopt;
        return P;
    }
};

struct TFailure
{
    int Step;
    QString What;
};

Qt::KeyboardModifiers ModifiersOf(TClick Click)
{
    return Click == TClick::Ctrl ? Qt::ControlModifier : Click == TClick::Shift ? Qt::ShiftModifier : Qt::NoModifier;
}

// Runs one step on both sides; returns what it did, for the printed case.
QString RunStep(const TStep &Step, TSystem &S, TGridRules &M, int &NextKey)
{
    TMemTable &T = S.Table;
    const QString Keyword = QString::fromLatin1(Keywords[Step.B % std::size(Keywords)]);
    switch (Step.Kind) {
    case TStepKind::Insert:
    case TStepKind::Append: {
        const bool Append = Step.Kind == TStepKind::Append;
        const TGridRules::TValues V = ValuesOf(Step.A);
        const int Key = ++NextKey;
        const QVariantList Values{Key, V.Group, V.Name, V.Num};
        Append ? T.AppendRecord(Values) : T.InsertRecord(Values);
        M.Insert(Key, V, Append);
        return QStringLiteral("%1 row %2 %3").arg(Append ? "append" : "insert at the cursor").arg(Key).arg(ShowValues(V));
    }
    case TStepKind::List: {
        // A group's files listed at the first row, one after the other, under the grid's layout
        // lock as the program lists them.
        const int Count = 2 + static_cast<int>(Step.B % 10);
        T.First();
        M.First();
        S.Grid->BeginLayout();
        for (int I = 0; I < Count; ++I) {
            TGridRules::TValues V = ValuesOf(Step.A + static_cast<quint32>(I) * 7919u);
            V.Group = QString::fromLatin1(Groups[Step.A % 3]);
            const int Key = ++NextKey;
            T.InsertRecord({Key, V.Group, V.Name, V.Num});
            M.Insert(Key, V, false);
        }
        S.Grid->EndLayout();
        M.EndListing();
        return QStringLiteral("list %1 rows of group %2 at the first row, rows %3 to %4")
            .arg(Count).arg(QString::fromLatin1(Groups[Step.A % 3])).arg(NextKey - Count + 1).arg(NextKey);
    }
    case TStepKind::Delete:
        QTest::keyClick(S.Grid, Qt::Key_Delete, Qt::ControlModifier);
        M.DeleteCurrent();
        return QStringLiteral("Ctrl+Delete");
    case TStepKind::Edit: {
        if (M.CurrentIndex() < 0)
            return QStringLiteral("(edit: no row)");
        const QString Name = ValuesOf(Step.A).Name;
        T.Edit();
        T.FieldByName(QStringLiteral("Name"))->SetAsString(Name);
        T.Post();
        M.EditCurrentName(Name);
        return QStringLiteral("edit the current row's Name to '%1'").arg(Name);
    }
    case TStepKind::Keyword:
        S.Grid->SearchPanel()->SetSearchingText(Keyword);
        S.Grid->SearchPanel()->ApplySearchFilter();
        M.SetSearchText(Keyword);
        M.ApplyKeyword();
        return QStringLiteral("apply keyword '%1'").arg(Keyword);
    case TStepKind::Find:
        S.Grid->SearchPanel()->SetSearchingText(Keyword);
        M.SetSearchText(Keyword);
        return QStringLiteral("search text '%1' (find only)").arg(Keyword);
    case TStepKind::Cancel:
        // As the program does before it changes a table: empty text, then cancel.
        if (Step.A % 2) {
            S.Grid->SearchPanel()->SetSearchingText(QString());
            M.SetSearchText(QString());
        }
        S.Grid->SearchPanel()->CancelSearchFilter();
        M.CancelKeyword();
        return Step.A % 2 ? QStringLiteral("empty the search text and cancel the keyword") : QStringLiteral("cancel the keyword");
    case TStepKind::Column: {
        const int C = static_cast<int>(Step.A % TGridRules::ColumnCount);
        const bool Visible = !M.ColumnVisible(C);
        S.Grid->Columns()[C]->SetVisible(Visible);
        M.SetColumnVisible(C, Visible);
        return QStringLiteral("%1 column %2").arg(Visible ? "show" : "hide").arg(C);
    }
    case TStepKind::Click:
    case TStepKind::CtrlClick:
    case TStepKind::ShiftClick: {
        const TClick Click = Step.Kind == TStepKind::Click ? TClick::Plain
                : Step.Kind == TStepKind::CtrlClick ? TClick::Ctrl : TClick::Shift;
        const int Top = S.Grid->TopRow();
        const int OnScreen = std::min(S.Grid->VisibleRowCount(), T.RecordCount() - Top);
        if (OnScreen <= 0)
            return QStringLiteral("(click: no row on the screen)");
        const int Row = Top + static_cast<int>(Step.A % static_cast<quint32>(OnScreen));
        const std::optional<QPoint> At = S.RowPoint(Row);
        if (!At)
            return QStringLiteral("(click: row %1 not on the screen)").arg(Row);
        QTest::mouseClick(S.Grid->viewport(), Qt::LeftButton, ModifiersOf(Click), *At);
        M.ClickRow(Row, Click);
        return QStringLiteral("%1click row %2").arg(Click == TClick::Plain ? "" : Click == TClick::Ctrl ? "Ctrl+" : "Shift+").arg(Row);
    }
    case TStepKind::Arrow: {
        const int Delta = Step.A % 2 ? 1 : -1;
        const TClick Keys = static_cast<TClick>(Step.B % 3);
        QTest::keyClick(S.Grid, Delta > 0 ? Qt::Key_Down : Qt::Key_Up, ModifiersOf(Keys));
        M.MoveBy(Delta, Keys);
        return QStringLiteral("%1%2").arg(Keys == TClick::Plain ? "" : Keys == TClick::Ctrl ? "Ctrl+" : "Shift+", Delta > 0 ? "Down" : "Up");
    }
    case TStepKind::Title: {
        const int C = static_cast<int>(Step.A % TGridRules::ColumnCount);
        if (!M.ColumnVisible(C))
            return QStringLiteral("(title click: column %1 hidden)").arg(C);
        const bool Ctrl = Step.B % 2;
        QHeaderView *H = S.Grid->horizontalHeader();
        const QPoint At(H->sectionViewportPosition(C) + H->sectionSize(C) / 2, H->height() / 2);
        QTest::mouseClick(H->viewport(), Qt::LeftButton, Ctrl ? Qt::ControlModifier : Qt::NoModifier, At);
        M.ClickTitle(C, Ctrl);
        return QStringLiteral("%1click the title of column %2").arg(Ctrl ? "Ctrl+" : "").arg(C);
    }
    case TStepKind::Walk: {
        const QString Group = QString::fromLatin1(Groups[Step.A % 3]);
        const bool Quiet = Step.B % 2;
        if (Quiet)
            T.DisableControls();
        for (T.First(); !T.Eof();) {
            if (T.FieldByName(QStringLiteral("Group"))->AsString() == Group)
                T.Delete();
            else
                T.Next();
        }
        if (Quiet)
            T.EnableControls();
        M.RemoveGroupByWalk(Group);
        return QStringLiteral("remove group %1 row by row%2").arg(Group, Quiet ? " (controls disabled)" : "");
    }
    case TStepKind::Batch: {
        const QString Group = QString::fromLatin1(Groups[Step.A % 3]);
        T.DeleteRecords([&Group](const TMemRecord &R) { return R.Value(1).toString() == Group; });
        M.RemoveGroupAtOnce(Group);
        return QStringLiteral("remove group %1 at once").arg(Group);
    }
    case TStepKind::Empty:
        T.EmptyTable();
        M.Empty();
        return QStringLiteral("empty the table");
    case TStepKind::Scroll: {
        const int Top = static_cast<int>(Step.A % static_cast<quint32>(T.RecordCount() + 1));
        S.Grid->SetTopRow(Top);
        return QStringLiteral("scroll to row %1").arg(Top);
    }
    }
    return {};
}

// What differs between the real grid and the rules; empty when they agree.
QString Differences(const TSystem &S, const TGridRules &M)
{
    QStringList Found;
    const auto Check = [&Found](const char *What, const QString &Real, const QString &Model) {
        if (Real != Model)
            Found << QStringLiteral("%1: grid %2, rules %3").arg(QLatin1String(What), Real, Model);
    };
    Check("rows shown", ShowKeys(S.View()), ShowKeys(M.View()));
    Check("rows in the grid", QString::number(S.Grid->model()->rowCount()), QString::number(M.View().size()));
    Check("current row", QString::number(S.KeyOf(S.Table.CurrentRecord())),
          QString::number(M.Current() ? *M.Current() : -1));
    Check("selected rows", ShowKeys(S.SelectedRows()), ShowKeys(M.SelectedRows()));
    Check("selection kind", S.Grid->Selection().SelectionType() == gstRecordBookmarks ? "rows" : "other",
          M.RowsSelected() ? "rows" : "other");
    return Found.join(QStringLiteral("; "));
}

// Runs the steps on a fresh table and grid; the first step after which the two disagree (or the
// real one raises). Log, when given, receives each step as it ran.
std::optional<TFailure> Run(const std::vector<TStep> &Steps, QStringList *Log = nullptr)
{
    TSystem S;
    TGridRules M;
    int NextKey = 0;
    for (size_t I = 0; I < Steps.size(); ++I) {
        QString Did;
        try {
            Did = RunStep(Steps[I], S, M, NextKey);
        } catch (const std::exception &E) {
            return TFailure{static_cast<int>(I), QStringLiteral("raised: %1").arg(QString::fromUtf8(E.what()))};
        }
        if (Log)
            *Log << QStringLiteral("%1. %2").arg(I + 1).arg(Did);
        const QString Diff = Differences(S, M);
        if (!Diff.isEmpty())
            return TFailure{static_cast<int>(I), Diff};
    }
    return std::nullopt;
}

// The shortest failing prefix, then steps taken out in ever smaller chunks while the rest still
// fails; within a budget, since a fault that needs many steps would otherwise take long to cut.
std::vector<TStep> Shrink(std::vector<TStep> Steps, const TFailure &First)
{
    Steps.resize(static_cast<size_t>(First.Step) + 1);
    QElapsedTimer Clock;
    Clock.start();
    constexpr qint64 BudgetMs = 60000;
    for (size_t Chunk = std::max<size_t>(1, Steps.size() / 2);; Chunk = std::max<size_t>(1, Chunk / 2)) {
        bool Cut = false;
        for (size_t At = 0; At < Steps.size() && Clock.elapsed() < BudgetMs;) {
            std::vector<TStep> Trial(Steps.begin(), Steps.begin() + static_cast<qsizetype>(At));
            Trial.insert(Trial.end(), Steps.begin() + static_cast<qsizetype>(std::min(At + Chunk, Steps.size())), Steps.end());
            if (const std::optional<TFailure> F = Run(Trial)) {
                Trial.resize(static_cast<size_t>(F->Step) + 1);
                Steps = std::move(Trial);
                Cut = true;
            } else {
                At += Chunk;
            }
        }
        if (Clock.elapsed() >= BudgetMs || (Chunk == 1 && !Cut))
            break;
    }
    return Steps;
}

quint32 EnvNumber(const char *Name, quint32 Default)
{
    bool Ok = false;
    const quint32 V = qEnvironmentVariable(Name).toUInt(&Ok);
    return Ok ? V : Default;
}

} // namespace

class TestGridModel : public QObject
{
    Q_OBJECT

private slots:
    void gridFollowsTheRules_data()
    {
        QTest::addColumn<quint32>("Seed");
        const quint32 Own = EnvNumber("TOLVANE_MODEL_SEED", 0);
        if (Own != 0) {
            QTest::newRow("seed from the environment") << Own;
            return;
        }
        for (const quint32 Seed : {1u, 2u, 3u, 4u, 5u, 6u})
            QTest::newRow(QByteArray::number(Seed).constData()) << Seed;
    }
    void gridFollowsTheRules()
    {
        QFETCH(quint32, Seed);
        const std::vector<TStep> Steps = MakeSteps(Seed, static_cast<int>(EnvNumber("TOLVANE_MODEL_STEPS", 4000)));
        const std::optional<TFailure> Failure = Run(Steps);
        if (!Failure)
            return;
        const std::vector<TStep> Short = Shrink(Steps, *Failure);
        QStringList Log;
        const std::optional<TFailure> Again = Run(Short, &Log);
        QString Report = QStringLiteral("seed %1 failed after step %2 of %3: %4\nshortest case found (%5 steps):\n")
                             .arg(Seed).arg(Failure->Step + 1).arg(Steps.size()).arg(Failure->What).arg(Short.size());
        Report += Log.join(QLatin1Char('\n'));
        if (Again)
            Report += QStringLiteral("\nthere: %1").arg(Again->What);
        QFAIL(qPrintable(Report));
    }
};

QTEST_MAIN(TestGridModel)
#include "GridModelTest.moc"
