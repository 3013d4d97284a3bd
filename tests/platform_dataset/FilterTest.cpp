/*
 * Tests how filters decide which records the view shows. Covered are the table's own
 * OnFilterRecord handler combined with extra filter items, refreshing after records change, Rec
 * and GotoRec across a filter change, and where posted and inserted rows land when some are
 * hidden. A handler that raises or tries to change the table must leave the view as it was.
 * TKeywordFilter is the test handler: it counts calls per record and checks that Rec() and the
 * fields show the same record. A filter is added with AddExtraFilter, changed with
 * RefreshExtraFilter and taken out with RemoveExtraFilter. A last test covers a plain data set
 * without the mem-table interface, filtered only by swapping its handler.
 */
#include "platform/data/EDatabaseError.h"
#include "platform/data/TMemTableFilterItem.h"
#include "tests/platform_dataset/TestTable.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using TTable = TTestTable<>;

// A filter that keeps names containing a keyword, reading the record the way the search filter
// does: through the data set's fields and the table's current record object.
struct TKeywordFilter
{
    // Case-insensitive text the Name field must contain.
    QString Keyword;
    // Number of calls per record, to show each record is judged once per evaluation.
    std::map<const TMemRecord *, int> Calls;
    // Last record whose Rec() disagreed with the fields; null if none ever did.
    const TMemRecord *WrongRec = nullptr;

    void FilterRecord(TDataSet &DataSet, bool &Accept)
    {
        const TMemRecord *Rec = DataSet.MemTableInterface()->Rec();
        ++Calls[Rec];
        // Compares the field read through the record pointer with the same field read through the
        // data set; a mismatch means the two show different records.
        if (DataSet.FieldByName(QStringLiteral("Name"))->DisplayTextOf(Rec)
            != DataSet.FieldValues(QStringLiteral("Name")).toString())
            WrongRec = Rec;
        Accept = DataSet.FieldByName(QStringLiteral("Name"))->AsString().contains(Keyword, Qt::CaseInsensitive);
    }

    // Binds FilterRecord to this object so it can be passed as a filter handler.
    TFilterRecordEvent Event() { return TFilterRecordEvent::Bind<&TKeywordFilter::FilterRecord>(this); }
    // Returns the highest call count of any record, or 0 if nothing was judged.
    int MostCallsPerRecord() const
    {
        int Most = 0;
        for (const auto &[Rec, N] : Calls)
            Most = std::max(Most, N);
        return Most;
    }
};

TEST(Filter, ExtraItemsAndOwnFilterCombine)
{
    TTable T;
    T.Fill({"alpha", "beta", "gamma", "delta", "alphabet", "omega"});
    // Own filter: odd Num only (alpha, gamma, alphabet).
    T.SetOnFilterRecord({[](TDataSet &DS, bool &Accept) { Accept = DS.Fields(1)->AsLargeInt() % 2 == 1; },
                         nullptr, nullptr});
    TKeywordFilter A{QStringLiteral("al"), {}, nullptr};
    TKeywordFilter B{QStringLiteral("bet"), {}, nullptr};
    TKeywordFilter Off{QStringLiteral("zzz"), {}, nullptr};

    // An active extra item filters at once, even though Filtered is still false.
    TMemTableFilterItem *ItemA = T.AddExtraFilter(QString(), A.Event(), true);
    EXPECT_EQ(T.View(), QStringLiteral("alpha,alphabet")) << "own filter not on while not Filtered";
    T.SetFiltered(true);
    EXPECT_EQ(T.View(), QStringLiteral("alpha,alphabet"));
    // Added inactive: its handler must not run at all.
    T.AddExtraFilter(QStringLiteral("ignored"), Off.Event(), false);
    TMemTableFilterItem *ItemB = T.AddExtraFilter(QString(), B.Event(), true);
    // Own filter (odd Num) and both active items must all accept: only alphabet contains both "al"
    // and "bet" and has an odd Num.
    EXPECT_EQ(T.View(), QStringLiteral("alphabet"));
    EXPECT_TRUE(Off.Calls.empty()) << "an inactive item takes no part";
    EXPECT_EQ(A.WrongRec, nullptr) << "Rec() and the fields must show the same record";

    A.Calls.clear();
    B.Calls.clear();
    // Removing an item evaluates again with what is left, calling B at most once per record.
    T.RemoveExtraFilter(ItemA);
    EXPECT_EQ(T.View(), QStringLiteral("alphabet"));
    EXPECT_TRUE(A.Calls.empty());
    EXPECT_EQ(B.MostCallsPerRecord(), 1);
    T.SetFiltered(false);
    // Without the own filter only "bet" applies: beta and alphabet.
    EXPECT_EQ(T.View(), QStringLiteral("beta,alphabet"));
    T.RemoveExtraFilter(ItemB);
    T.RemoveExtraFilter(ItemB); // no longer there: nothing
    EXPECT_EQ(T.RecordCount(), 6);
    // The inactive item is still registered.
    EXPECT_EQ(T.ExtraFilterCount(), 1);
}

TEST(Filter, RefreshEvaluatesAgainAfterRecordsChanged)
{
    TTable T;
    T.Fill({"one", "two", "three"});
    TKeywordFilter K{QStringLiteral("o"), {}, nullptr};
    TMemTableFilterItem *Item = T.AddExtraFilter(QString(), K.Event(), true);
    EXPECT_EQ(T.View(), QStringLiteral("one,two"));

    // Change a hidden record behind the filter's back: only a refresh shows it.
    T.RemoveExtraFilter(Item);
    T.Last();
    T.Edit();
    T.Fields(0)->SetAsString(QStringLiteral("three o"));
    T.Post();
    // Adding the item again evaluates every record, so the edited one now passes.
    Item = T.AddExtraFilter(QString(), K.Event(), true);
    EXPECT_EQ(T.View(), QStringLiteral("one,two,three o"));

    K.Keyword = QStringLiteral("t");
    K.Calls.clear();
    // The refresh evaluates all three records exactly once with the new keyword, and the item
    // takes the new text.
    T.RefreshExtraFilter(Item, QStringLiteral("t"), K.Event());
    EXPECT_EQ(T.View(), QStringLiteral("two,three o"));
    EXPECT_EQ(K.Calls.size(), 3u);
    EXPECT_EQ(K.MostCallsPerRecord(), 1);
    EXPECT_EQ(Item->FilterText(), QStringLiteral("t"));

    T.RemoveExtraFilter(Item);
    K.Calls.clear();
    T.RefreshExtraFilter(Item, QString(), K.Event()); // gone: nothing, and no dereference
    EXPECT_TRUE(K.Calls.empty());
    EXPECT_EQ(T.RecordCount(), 3);
}

TEST(Filter, RecAndGotoRecAcrossAFilterChange)
{
    TTable T;
    // Rec is null when there is no current record.
    EXPECT_EQ(T.Rec(), nullptr);
    T.Fill({"apple", "banana", "cherry", "date"});
    T.SetRecNo(3);
    // Cherry's record pointer is kept to try GotoRec with it while it is hidden and when it is
    // visible again.
    const TMemRecord *Cherry = T.Rec();
    ASSERT_NE(Cherry, nullptr);

    TKeywordFilter K{QStringLiteral("an"), {}, nullptr};
    TMemTableFilterItem *Item = T.AddExtraFilter(QString(), K.Event(), true);
    EXPECT_EQ(T.View(), QStringLiteral("banana"));
    EXPECT_EQ(T.Current(), QStringLiteral("banana")) << "a hidden current record gives way to the first";
    EXPECT_TRUE(T.Bof());
    T.GotoRec(Cherry);
    EXPECT_EQ(T.Current(), QStringLiteral("banana")) << "not in the view: nothing";

    // The search filter's cancel: remember Rec, remove the item, go back to it.
    const TMemRecord *Remembered = T.Rec();
    T.RemoveExtraFilter(Item);
    EXPECT_EQ(T.Current(), QStringLiteral("banana")) << "a visible current record stays current";
    // Without the filter cherry is visible again, so GotoRec reaches it (RecNo 3).
    T.GotoRec(Cherry);
    EXPECT_EQ(T.Rec(), Cherry);
    EXPECT_EQ(T.RecNo(), 3);
    // The remembered banana is RecNo 2 in the unfiltered view.
    T.GotoRec(Remembered);
    EXPECT_EQ(T.RecNo(), 2);

    // A filter that keeps nothing: no current record, Rec null.
    K.Keyword = QStringLiteral("zzz");
    Item = T.AddExtraFilter(QString(), K.Event(), true);
    EXPECT_EQ(T.Rec(), nullptr);
    EXPECT_TRUE(T.Eof());
    T.GotoRec(Cherry);
    EXPECT_EQ(T.Rec(), nullptr);
}

TEST(Filter, PostedRecordsAreJudgedByTheFilters)
{
    TTable T;
    T.Fill({"xa", "xb", "xc"});
    TKeywordFilter K{QStringLiteral("x"), {}, nullptr};
    T.AddExtraFilter(QString(), K.Event(), true);
    T.SetRecNo(2);
    T.Edit();
    T.Fields(0)->SetAsString(QStringLiteral("b"));
    // The edited row no longer contains "x", so it leaves the view and the cursor goes to the row
    // after it.
    T.Post();
    EXPECT_EQ(T.View(), QStringLiteral("xa,xc"));
    EXPECT_EQ(T.Current(), QStringLiteral("xc")) << "the row that followed";
    // "hidden" goes in before xc, the current row, but the filter keeps it out of the view.
    T.InsertRecord({QStringLiteral("hidden")});
    EXPECT_EQ(T.View(), QStringLiteral("xa,xc"));
    // xnew goes in before "hidden", the row inserted last, so both lie before xc and the view
    // shows xnew before xc.
    T.InsertRecord({QStringLiteral("xnew")});
    EXPECT_EQ(T.View(), QStringLiteral("xa,xnew,xc"));
    EXPECT_EQ(T.Current(), QStringLiteral("xnew"));
    K.Keyword = QString();
    // An empty keyword matches every name, which shows the order in which the rows were really
    // stored.
    T.RefreshExtraFilter(T.ExtraFilter(0), QString(), K.Event());
    EXPECT_EQ(T.View(), QStringLiteral("xa,b,xnew,hidden,xc")) << "each went in before the one inserted last";
}

// A listing inserts its rows at the first row one after the other; a keyword the user typed
// meanwhile must not change the order they end up in.
TEST(Filter, InsertsAtOneRowKeepTheirOrderWhenTheFilterHidesSome)
{
    TTable T;
    T.Fill({"xold", "yold"});
    TKeywordFilter K{QStringLiteral("x"), {}, nullptr};
    T.AddExtraFilter(QString(), K.Event(), true);
    T.First();
    for (const char *Name : {"xa", "b", "xc", "d", "e"})
        T.InsertRecord({QString::fromUtf8(Name)});
    EXPECT_EQ(T.View(), QStringLiteral("xc,xa,xold"));
    EXPECT_EQ(T.Current(), QStringLiteral("xc"));
    // A move of the cursor ends the run: the next row goes before the current row again.
    T.SetRecNo(2);
    // With the cursor on xa, f goes in before xa and xg before f, giving xg,f,xa.
    T.InsertRecord({QStringLiteral("f")});
    T.InsertRecord({QStringLiteral("xg")});
    EXPECT_EQ(T.View(), QStringLiteral("xc,xg,xa,xold"));
    K.Keyword = QString();
    T.RefreshExtraFilter(T.ExtraFilter(0), QString(), K.Event());
    EXPECT_EQ(T.View(), QStringLiteral("e,d,xc,b,xg,f,xa,xold,yold"));
}

// An appended row that the filter hides stays at the end; it must not pull the next insert at the
// cursor there (the view showed that row at the cursor until the filter next changed).
TEST(Filter, AHiddenAppendDoesNotLeadTheNextInsert)
{
    TTable T;
    T.Fill({"xa", "xb"});
    TKeywordFilter K{QStringLiteral("x"), {}, nullptr};
    T.AddExtraFilter(QString(), K.Event(), true);
    T.First();
    // "hidden" goes to the end and is filtered out; the cursor stays on xa.
    T.AppendRecord({QStringLiteral("hidden")});
    // xc goes in before xa, the current row, not next to the appended row at the end.
    T.InsertRecord({QStringLiteral("xc")});
    EXPECT_EQ(T.View(), QStringLiteral("xc,xa,xb"));
    T.RefreshExtraFilter(T.ExtraFilter(0), QString(), K.Event());
    EXPECT_EQ(T.View(), QStringLiteral("xc,xa,xb"));
    // The current row, xc, is first both in the view and by IndexOfRecord.
    EXPECT_EQ(T.IndexOfRecord(T.CurrentRecord()), 0);
}

TEST(Filter, AFilterThatRaisesLeavesTheViewAsItWas)
{
    TTable T;
    T.Fill({"a", "b", "c"});
    TKeywordFilter K{QStringLiteral("b"), {}, nullptr};
    TMemTableFilterItem *Item = T.AddExtraFilter(QString(), K.Event(), true);
    // Raises on row b only, so an evaluation fails partway through.
    TFilterRecordEvent Bad{[](TDataSet &DS, bool &) {
                               if (DS.Fields(0)->AsString() == QLatin1String("b"))
                                   throw EDatabaseError(QStringLiteral("boom"));
                           },
                           nullptr, nullptr};
    // The failed refresh keeps the old handler and its empty text, and the view still shows only
    // b.
    EXPECT_THROW(T.RefreshExtraFilter(Item, QStringLiteral("new"), Bad), EDatabaseError);
    EXPECT_EQ(T.View(), QStringLiteral("b"));
    EXPECT_EQ(Item->FilterText(), QString()) << "the item keeps its old handler";
    // A failed add leaves no item behind.
    EXPECT_THROW(T.AddExtraFilter(QString(), Bad, true), EDatabaseError);
    EXPECT_EQ(T.ExtraFilterCount(), 1);
    EXPECT_EQ(T.View(), QStringLiteral("b"));
    T.SetOnFilterRecord(Bad);
    // A failing own filter leaves Filtered off and the view unchanged.
    EXPECT_THROW(T.SetFiltered(true), EDatabaseError);
    EXPECT_FALSE(T.Filtered());
    EXPECT_EQ(T.View(), QStringLiteral("b"));
}

TEST(Filter, AHandlerCannotChangeTheTableWhileItFilters)
{
    TTable T;
    T.Fill({"a"});
    // Inactive, so its deleting handler never runs.
    T.AddExtraFilter(QString(),
                     {[](TDataSet &DS, bool &) { DS.Delete(); }, nullptr, nullptr}, false);
    // An active handler that moves the cursor while filtering is refused with an error; the table
    // keeps its one row.
    EXPECT_THROW(T.AddExtraFilter(QString(), {[](TDataSet &DS, bool &) { DS.Next(); }, nullptr, nullptr}, true),
                 EDatabaseError);
    EXPECT_EQ(T.View(), QStringLiteral("a"));
}

// The plain route of the search filter: no IMemTable, the handler swapped on the data set.
TEST(Filter, PlainDataSetOffersNoMemTableButFiltersByItsHandler)
{
    // Test table built on the plain data set type, which has no mem-table interface.
    TTestTable<TDataSet> Plain;
    TMemTable Mem;
    EXPECT_EQ(Plain.MemTableInterface(), nullptr);
    EXPECT_EQ(Mem.MemTableInterface(), static_cast<IMemTable *>(&Mem));

    Plain.Fill({"red", "green", "blue"});
    TKeywordFilter Own{QStringLiteral("e"), {}, nullptr};
    // Own handler: keep names containing "e"; all three do.
    Plain.SetOnFilterRecord({[&Own](TDataSet &DS, bool &Accept) {
                                 Accept = DS.Fields(0)->AsString().contains(Own.Keyword);
                             },
                             &Own, &Own});
    Plain.SetFiltered(true);
    EXPECT_EQ(Plain.View(), QStringLiteral("red,green,blue"));

    // Swap in a keyword handler that asks the saved one first, refilter with controls disabled.
    const TFilterRecordEvent Saved = Plain.OnFilterRecord();
    struct TGrid
    {
        // Handler that was in place before the swap; it is asked first and can veto a row.
        TFilterRecordEvent Saved;
        QString Key;
        void SearchFilterRecord(TDataSet &DS, bool &Accept)
        {
            Saved(DS, Accept);
            if (Accept)
                Accept = DS.Fields(0)->AsString().contains(Key);
        }
    } Grid{Saved, QStringLiteral("r")};
    const TFilterRecordEvent Search = TFilterRecordEvent::Bind<&TGrid::SearchFilterRecord>(&Grid);
    // Handlers compare equal only when they bind the same member function to the same object.
    EXPECT_FALSE(Plain.OnFilterRecord() == Search);
    Plain.SetOnFilterRecord(Search);
    EXPECT_TRUE(Plain.OnFilterRecord() == TFilterRecordEvent::Bind<&TGrid::SearchFilterRecord>(&Grid));
    // Turning Filtered off and on again evaluates every row with the new handler; controls are
    // disabled around it.
    Plain.DisableControls();
    Plain.SetFiltered(false);
    Plain.SetFiltered(true);
    Plain.EnableControls();
    // Only red and green contain both "e" and "r".
    EXPECT_EQ(Plain.View(), QStringLiteral("red,green"));

    // Restoring the saved handler and turning Filtered off shows every row again; the text filter
    // was never set.
    Plain.SetOnFilterRecord(Saved);
    Plain.SetFiltered(false);
    EXPECT_EQ(Plain.View(), QStringLiteral("red,green,blue"));
    EXPECT_TRUE(Plain.Filter().isEmpty());
}

} // namespace
