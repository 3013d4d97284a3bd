#include "tests/search/SearchFixture.h"

#include "platform/widgets/TDBGridSelection.h"
#include "platform/widgets/TDBGridSumList.h"
#include "platform/data/TMemRecord.h"

#include <functional>
#include <random>

namespace {

const QList<QStringList> Files = {
    {"Report.pdf", "alice", "", "secret"},
    {"photo.jpg", "Bob", "holiday", "x"},
    {"notes", "carol", "re", ""},
    {"rep", "ORT", "misc", ""},
};

// A record filter of the data set itself, comparable like a method reference.
struct RejectPhoto
{
    int Calls = 0;
    void Filter(TDataSet &DataSet, bool &Accept)
    {
        ++Calls;
        Accept = DataSet.FieldByName("Name")->AsString() != "photo.jpg";
    }
};

// Rows "row000", "row001", ... with the owner that Owner gives each number.
QList<QStringList> NumberedRows(int Count, const std::function<const char *(int)> &Owner)
{
    QList<QStringList> Rows;
    for (int I = 0; I < Count; ++I)
        Rows << QStringList{QString("row%1").arg(I, 3, 10, QChar('0')), Owner(I), "", ""};
    return Rows;
}

// The middle of a row on the screen, in the grid's viewport.
QPoint RowCentre(const SearchFixture &F, int Row)
{
    return QPoint(F.Grid->columnViewportPosition(0) + 5, F.Grid->rowViewportPosition(Row) + F.Grid->RowHeight() / 2);
}

} // namespace

class TestSearchFilter : public QObject
{
    Q_OBJECT

private slots:
    void keywordFilter_data()
    {
        QTest::addColumn<bool>("Plain");
        QTest::addColumn<QString>("Key");
        QTest::addColumn<QStringList>("Expected");
        for (const bool Plain : {false, true}) {
            const char *R = Plain ? "plain: " : "memory: ";
            const auto Row = [&](const char *Name) -> QTestData & {
                return QTest::newRow((QString(R) + Name).toLatin1().constData()) << Plain;
            };
            Row("only in a hidden column") << QString("secret") << QStringList{};
            Row("letter case ignored") << QString("report") << QStringList{"Report.pdf"};
            Row("upper-case key") << QString("REP") << QStringList{"Report.pdf", "rep"};
            Row("never across two columns") << QString("port") << QStringList{"Report.pdf"};
            Row("empty key keeps empty texts") << QString("") << QStringList{"Report.pdf"};
            Row("several columns") << QString("o") << QStringList{"Report.pdf", "photo.jpg", "notes", "rep"};
            Row("no match") << QString("zzz") << QStringList{};
        }
    }
    void keywordFilter()
    {
        QFETCH(bool, Plain);
        QFETCH(QString, Key);
        SearchFixture F(Files, Plain);
        F.Grid->ApplySearchFilter(Key);
        QTEST(F.Names(), "Expected");
        QCOMPARE(F.Grid->SearchFilter(), Key);
        F.Grid->CancelSearchFilter();
        QCOMPARE(F.Names().size(), Files.size());
    }

    void rowsSelectionIsSearchedOnceThenCleared()
    {
        SearchFixture F(Files);
        F.GoTo("photo.jpg");
        F.Grid->SelectedRows().SetCurrentRowSelected(true);
        F.GoTo("rep");
        F.Grid->SelectedRows().SetCurrentRowSelected(true);
        F.Grid->ApplySearchFilter("o"); // first character: the selected rows only
        QCOMPARE(F.Names(), (QStringList{"photo.jpg", "rep"}));
        QCOMPARE(F.Grid->Selection().SelectionType(), gstNon);
        F.Grid->ApplySearchFilter("o"); // next character: every row
        QCOMPARE(F.Names().size(), 4);
    }

    void rowsSelectionOnAPlainDataSetRejectsEveryRecord()
    {
        SearchFixture F(Files, true);
        F.Grid->SelectedRows().SetCurrentRowSelected(true);
        F.GoTo("rep");
        F.Grid->SelectedRows().SetCurrentRowSelected(true);
        F.Grid->ApplySearchFilter("o");
        QCOMPARE(F.Names(), QStringList{});
    }

    // A plain click or an arrow key selects the row it makes current; that one row is no choice of
    // the user's, so the first keystroke searches every row and the selection stays.
    void oneSelectedRowDoesNotNarrowTheSearch_data()
    {
        QTest::addColumn<bool>("ByKey");
        QTest::addColumn<bool>("Plain");
        QTest::newRow("plain click") << false << false;
        QTest::newRow("arrow key") << true << false;
        QTest::newRow("plain click, plain data set") << false << true;
    }
    void oneSelectedRowDoesNotNarrowTheSearch()
    {
        QFETCH(bool, ByKey);
        QFETCH(bool, Plain);
        SearchFixture F(Files, Plain);
        F.Grid->setFocus();
        if (ByKey)
            QTest::keyClick(F.Grid, Qt::Key_Down);
        else
            QTest::mouseClick(F.Grid->viewport(), Qt::LeftButton, {}, RowCentre(F, 1));
        QCOMPARE(F.CurrentName(), QString("photo.jpg"));
        QCOMPARE(F.Grid->SelectedRows().Count(), 1);

        // The find, too, looks at every row: "rep" is first found in Report.pdf, not in the row.
        F.Panel()->SetSearchingText("rep");
        QCOMPARE(F.CurrentName(), QString("Report.pdf"));
        F.Grid->ApplySearchFilter("rep");
        QCOMPARE(F.Names(), (QStringList{"Report.pdf", "rep"}));
        QCOMPARE(F.Grid->Selection().SelectionType(), gstRecordBookmarks);
        QCOMPARE(F.Grid->SearchFilterSelection().SelectionType(), gstNon);
        F.Grid->CancelSearchFilter();
        QCOMPARE(F.Grid->SelectedRows().Count(), 1);
        QCOMPARE(F.Table->FieldByName("Name")->ValueOf(F.Table->RecordOf(F.Grid->SelectedRows()[0])).toString(),
                 QString("photo.jpg"));
    }

    // Two or more selected rows narrow the find as they narrow the filter.
    void twoSelectedRowsNarrowTheFind()
    {
        SearchFixture F(Files);
        QTest::mouseClick(F.Grid->viewport(), Qt::LeftButton, {}, RowCentre(F, 1));
        QTest::mouseClick(F.Grid->viewport(), Qt::LeftButton, Qt::ControlModifier, RowCentre(F, 3));
        QCOMPARE(F.Grid->SelectedRows().Count(), 2);
        F.Panel()->SetSearchingText("o");
        QCOMPARE(F.CurrentName(), QString("photo.jpg")); // Report.pdf is outside the selection
    }

    // The rows a selection held are gone when the table is emptied; the next keyword must not be
    // narrowed to them (which showed no row at all).
    void deletedSelectedRowsLeaveTheSelection_data()
    {
        QTest::addColumn<QString>("How");
        QTest::newRow("emptied") << "empty";
        QTest::newRow("deleted one by one") << "walk";
        QTest::newRow("deleted in one batch") << "batch";
    }
    void deletedSelectedRowsLeaveTheSelection()
    {
        QFETCH(QString, How);
        SearchFixture F(Files);
        QTest::mouseClick(F.Grid->viewport(), Qt::LeftButton, {}, RowCentre(F, 1));
        QTest::mouseClick(F.Grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, RowCentre(F, 2));
        QCOMPARE(F.Grid->SelectedRows().Count(), 2);
        const auto Selected = [&F](const TMemRecord &R) {
            return F.Grid->SelectedRows().ContainsRecord(&R);
        };
        if (How == "empty") {
            F.Table->EmptyTable();
        } else if (How == "walk") {
            for (F.Table->First(); !F.Table->Eof();) {
                if (Selected(*F.Table->CurrentRecord()))
                    F.Table->Delete();
                else
                    F.Table->Next();
            }
        } else {
            QCOMPARE(F.Table->DeleteRecords(Selected), 2);
        }
        QCOMPARE(F.Grid->Selection().SelectionType(), gstNon);
        QCOMPARE(F.Grid->SelectedRows().Count(), 0);
        F.Table->AppendRecord({"report", "", "", ""});
        F.Grid->ApplySearchFilter("rep");
        QVERIFY(F.Names().contains("report"));
        QCOMPARE(F.Grid->SearchFilterSelection().SelectionType(), gstNon);
    }

    // Filtering on typing reads ahead in the order of the last keystroke's pass; rows deleted
    // since must not be read (a memory checker sees it; the rows must come out right anyway).
    void keystrokeAfterDeletesReadsOnlyLiveRows()
    {
        SearchFixture F(NumberedRows(200, [](int I) { return I % 2 ? "odd" : "even"; }));
        F.Grid->ApplySearchFilter("o");
        F.Grid->ApplySearchFilter("od");
        QCOMPARE(F.Names().size(), 100);
        F.Grid->CancelSearchFilter();
        // The rows at the end go; the ones before them are met in the same order as before.
        QCOMPARE(F.Table->DeleteRecords([](const TMemRecord &R) { return R.Value(0).toString() >= "row150"; }), 50);
        F.Grid->ApplySearchFilter("odd");
        QCOMPARE(F.Names().size(), 75);
        F.Grid->CancelSearchFilter();
        F.Table->Last();
        for (int I = 0; I < 50; ++I)
            F.Table->Delete();
        F.Grid->ApplySearchFilter("od");
        QCOMPARE(F.Names().size(), 50);
    }

    // The same with one row, the way the program meets it: click the row, "清空", list a row, type.
    void firstKeywordAfterTheClickedRowWasEmptied()
    {
        SearchFixture F({{"old", "", "", ""}});
        QTest::mouseClick(F.Grid->viewport(), Qt::LeftButton, {}, RowCentre(F, 0));
        F.Table->EmptyTable();
        QCOMPARE(F.Grid->Selection().SelectionType(), gstNon);
        F.Table->AppendRecord({"report", "", "", ""});
        F.Grid->ApplySearchFilter("rep");
        QCOMPARE(F.Names(), QStringList{"report"});
    }

    void columnsSelectionLimitsTheSearch()
    {
        SearchFixture F(Files);
        F.Grid->Selection().SelectColumns({F.Grid->Columns()[1]});
        F.Grid->ApplySearchFilter("o");
        QCOMPARE(F.Names(), (QStringList{"photo.jpg", "notes", "rep"}));
        QCOMPARE(F.Grid->Selection().SelectionType(), gstColumns);
        F.Grid->Selection().Clear();
        F.Grid->ApplySearchFilter("o");
        QCOMPARE(F.Names().size(), 4);
    }

    void dataSetsOwnFilterAlwaysWins_data()
    {
        QTest::addColumn<bool>("Plain");
        QTest::newRow("memory table") << false;
        QTest::newRow("plain data set") << true;
    }
    void dataSetsOwnFilterAlwaysWins()
    {
        QFETCH(bool, Plain);
        SearchFixture F(Files, Plain);
        RejectPhoto Own;
        F.Table->SetOnFilterRecord(TFilterRecordEvent::Bind<&RejectPhoto::Filter>(&Own));
        F.Table->SetFiltered(true);
        F.Grid->ApplySearchFilter("o");
        QCOMPARE(F.Names(), (QStringList{"Report.pdf", "notes", "rep"}));
        F.Grid->ApplySearchFilter("photo");
        QCOMPARE(F.Names(), QStringList{});
        F.Grid->CancelSearchFilter();
        // Given back, the data set's own handler filters on its own.
        QCOMPARE(F.Names(), (QStringList{"Report.pdf", "notes", "rep"}));
        QVERIFY(F.Table->OnFilterRecord() == TFilterRecordEvent::Bind<&RejectPhoto::Filter>(&Own));
        QVERIFY(F.Table->Filtered());
    }

    void plainRouteRestoreLeavesFilteredOnlyWithAFilterOfItsOwn()
    {
        SearchFixture F(Files, true);
        F.Table->SetFiltered(true);
        F.Grid->ApplySearchFilter("o");
        QCOMPARE(F.Grid->LastDataSet(), F.Table.get());
        F.Grid->ApplySearchFilter("rep"); // filters again, keeps the first saved handler
        QCOMPARE(F.Names(), (QStringList{"Report.pdf", "rep"}));
        F.Grid->CancelSearchFilter();
        QVERIFY(!F.Table->Filtered());
        QVERIFY(!F.Table->OnFilterRecord().IsAssigned());
        QCOMPARE(F.Grid->LastDataSet(), nullptr);
        QCOMPARE(F.Names().size(), 4);

        F.Table->SetFilter("Name = 'x'"); // a filter text of its own
        F.Grid->ApplySearchFilter("o");
        F.Grid->CancelSearchFilter();
        QVERIFY(F.Table->Filtered());
    }

    void secondApplicationRefreshesTheSameItem()
    {
        SearchFixture F(Files);
        F.Grid->ApplySearchFilter("o");
        TMemTableFilterItem *Item = F.Grid->FilterObj();
        QVERIFY(Item);
        F.Grid->ApplySearchFilter("no");
        QCOMPARE(F.Grid->FilterObj(), Item);
        QCOMPARE(F.Mem()->ExtraFilterCount(), 1);
        QCOMPARE(F.Names(), QStringList{"notes"});
        F.Grid->CancelSearchFilter();
        QCOMPARE(F.Mem()->ExtraFilterCount(), 0);
        QCOMPARE(F.Grid->FilterObj(), nullptr);
    }

    void cancelKeepsTheCurrentRecordOnItsScreenLine()
    {
        SearchFixture F(NumberedRows(300, [](int I) { return I % 3 ? "x" : "match"; }));
        F.Grid->ApplySearchFilter("match");
        QCOMPARE(F.Names().size(), 100);
        F.GoTo("row150");
        F.Grid->SetTopRow(F.Grid->Row() - 4);
        QCOMPARE(F.Grid->Row() - F.Grid->TopRow(), 4);
        F.Grid->CancelSearchFilter();
        QCOMPARE(F.Names().size(), 300);
        QCOMPARE(F.CurrentName(), QString("row150"));
        QCOMPARE(F.Grid->Row(), 150);
        QCOMPARE(F.Grid->Row() - F.Grid->TopRow(), 4);
        QVERIFY(!F.Grid->PaintLocked());

        // Near the top the line is kept as well (row003 was the second line of the filtered view).
        F.Grid->ApplySearchFilter("match");
        F.GoTo("row003");
        F.Grid->SetTopRow(0);
        F.Grid->CancelSearchFilter();
        QCOMPARE(F.CurrentName(), QString("row003"));
        QCOMPARE(F.Grid->TopRow(), 2);

        // Near the end the grid cannot scroll that far: the record stays current all the same.
        F.Grid->ApplySearchFilter("match");
        F.GoTo("row297");
        F.Grid->SetTopRow(F.Grid->Row() - 4);
        F.Grid->CancelSearchFilter();
        QCOMPARE(F.CurrentName(), QString("row297"));
        QVERIFY(F.Grid->TopRow() < 297 - 4);
        QVERIFY(F.Grid->TopRow() >= 300 - F.Grid->VisibleRowCount() - 2);
    }

    void cancelAfterAnEmptyViewAndCancelWithoutAFilter()
    {
        SearchFixture F(Files);
        F.GoTo("notes");
        F.Grid->CancelSearchFilter(); // nothing on: nothing moves
        QCOMPARE(F.CurrentName(), QString("notes"));
        QCOMPARE(F.Names().size(), 4);
        F.Grid->SumList().SetActive(true);
        F.Grid->ApplySearchFilter("zzz");
        QCOMPARE(F.Grid->Row(), -1);
        F.Grid->CancelSearchFilter();
        QCOMPARE(F.Names().size(), 4);
        QCOMPARE(F.Grid->SumList().RecordCount(), 4);
        QVERIFY(F.Grid->Row() >= F.Grid->TopRow());
    }

    // What the main window does before it reloads a table.
    void resetFromOutsideEmptiesTextThenCancels()
    {
        SearchFixture F(Files);
        F.Panel()->SetEnabled(true);
        F.Panel()->SetSearchingText("o");
        F.Panel()->ApplySearchFilter();
        QCOMPARE(F.Box()->Text(), QString("o"));
        F.GoTo("rep");
        F.Panel()->SetSearchingText(QString());
        QCOMPARE(F.Box()->Text(), QString());
        QVERIFY(F.Box()->IsEmptyState());
        QVERIFY(F.Grid->FilterObj()); // the filter stays until the cancel
        QCOMPARE(F.Grid->SearchFilter(), QString("o"));
        // The emptied text restarted the find: the empty text finds the row with an empty cell.
        QCOMPARE(F.CurrentName(), QString("Report.pdf"));
        F.Panel()->CancelSearchFilter();
        QCOMPARE(F.Names().size(), 4);
        QCOMPARE(F.CurrentName(), QString("Report.pdf"));
        QVERIFY(!F.Grid->SearchEditorMode());
        QVERIFY(F.Panel()->Visible());
    }

    void leavingTheTableTakesTheFilterAlong()
    {
        SearchFixture F(Files);
        F.Grid->ApplySearchFilter("o");
        TMemTable Other;
        Other.AddField("Name", TFieldType::ftString, 10);
        Other.Open();
        TDataSource OtherSource(&Other);
        F.Grid->SetDataSource(&OtherSource);
        QCOMPARE(F.Mem()->ExtraFilterCount(), 0);
        QCOMPARE(F.Grid->FilterObj(), nullptr);
        F.Grid->SetDataSource(nullptr);
    }

    void destroyedGridGivesThePlainHandlerBack()
    {
        SearchFixture F(Files, true);
        RejectPhoto Own;
        F.Table->SetOnFilterRecord(TFilterRecordEvent::Bind<&RejectPhoto::Filter>(&Own));
        F.Grid->ApplySearchFilter("o");
        delete F.Grid;
        F.Grid = nullptr;
        QVERIFY(F.Table->OnFilterRecord() == TFilterRecordEvent::Bind<&RejectPhoto::Filter>(&Own));
        F.Table->SetFiltered(false);
        F.Table->SetFiltered(true); // would call into the freed grid if it were still installed
        QCOMPARE(F.Names().size(), 3);
    }

    // A plain data set that already filters through a grid's keyword filter is not taken over by
    // a second grid: the second grid would otherwise save the first grid's handler as the data
    // set's own and give it back later, after the first grid may be gone.
    void secondGridOnAPlainDataSetLeavesTheFirstGridsHandler()
    {
        SearchFixture F(Files, true);
        auto *Second = new TDBGrid(&F.Window);
        for (const char *Name : {"Name", "Owner", "Note"})
            Second->Columns().Add(Name);
        Second->SetDataSource(&F.Source);
        F.Grid->ApplySearchFilter("o");
        const TFilterRecordEvent First = F.Table->OnFilterRecord();
        Second->ApplySearchFilter("rep");
        QCOMPARE(Second->LastDataSet(), nullptr);
        QVERIFY(F.Table->OnFilterRecord() == First);
        delete F.Grid;
        F.Grid = nullptr;
        QVERIFY(!F.Table->OnFilterRecord().IsAssigned());
        Second->CancelSearchFilter();
        QVERIFY(!F.Table->OnFilterRecord().IsAssigned());
        QCOMPARE(F.Names().size(), Files.size());
        delete Second;
    }

    // The cached fast path against the rule evaluated plainly, through the grid, with records
    // edited between keystrokes and a column hidden half way.
    void fastPathMatchesTheRuleOnRandomTables()
    {
        std::mt19937 Rng(7);
        const QStringList Pieces = {"a", "A", "é", "É", "文", "ß", " ", "1", "\x01", ""};
        const auto Random = [&](int Max) {
            QString S;
            for (int I = std::uniform_int_distribution<int>(0, Max)(Rng); I > 0; --I)
                S += Pieces[std::uniform_int_distribution<int>(0, int(Pieces.size()) - 1)(Rng)];
            return S;
        };
        QList<QStringList> Rows;
        for (int I = 0; I < 150; ++I)
            Rows << QStringList{Random(3), Random(3), Random(3), Random(3)};
        SearchFixture F(Rows);
        TMemTable &T = *F.Mem();
        for (int Step = 0; Step < 30; ++Step) {
            if (Step == 15)
                F.Grid->Columns()[2]->SetVisible(false);
            const QString Key = Step % 4 ? Random(2) : Random(2).toLower();
            F.Grid->ApplySearchFilter(Key);
            QSet<quint64> Shown;
            for (int I = 0; I < T.RecordCount(); ++I)
                Shown.insert(T.RecordAt(I)->Id());
            F.Grid->CancelSearchFilter();
            const QString UKey = TSearchFilterMatcher::Upper(Key);
            for (int I = 0; I < T.RecordCount(); ++I) {
                const TMemRecord *Rec = T.RecordAt(I);
                bool Expected = false;
                for (TColumn *C : F.Grid->VisibleColumns())
                    Expected = Expected
                            || TSearchFilterMatcher::Matches(UKey, TSearchFilterMatcher::Upper(F.Grid->ShownText(Rec, C)));
                QCOMPARE(Shown.contains(Rec->Id()), Expected);
            }
            for (int E = 0; E < 4; ++E) {
                T.SetRecNo(std::uniform_int_distribution<int>(1, T.RecordCount())(Rng));
                T.Edit();
                T.Fields(std::uniform_int_distribution<int>(0, 3)(Rng))->SetAsString(Random(3));
                T.Post();
            }
        }
    }
};

QTEST_MAIN(TestSearchFilter)
#include "TestSearchFilter.moc"
