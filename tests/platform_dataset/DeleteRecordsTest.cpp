/*
 * Checks DeleteRecords, the batch delete, against the row-by-row walk it replaces. It compares
 * view, RecNo and ends over random tables, and checks how many notifications a linked data source
 * sends. It also covers bookmarks of surviving rows, rows hidden by a filter, and refusal and
 * rollback. Random tables come from FillGroups, which puts a group number in column 1; InGroup
 * builds the match predicate for one group. StateOf captures what the comparisons look at.
 */
#include "platform/data/EDatabaseError.h"
#include "platform/data/TDataLink.h"
#include "platform/data/TDataSource.h"
#include "tests/platform_dataset/TestTable.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

namespace {

using TTable = TTestTable<>;

// Counts what a grid would hear.
class TCountingLink : public TDataLink
{
public:
    // Whole-table change notifications.
    int Changes = 0;
    // Single row inserted or removed notifications, counted together.
    int RowChanges = 0;
    // Cursor movement notifications.
    int Scrolls = 0;

protected:
    void DataSetChanged() override { ++Changes; }
    void RowInserted(int) override { ++RowChanges; }
    void RowRemoved(int) override { ++RowChanges; }
    void DataSetScrolled() override { ++Scrolls; }
};

// The removal walk the program used before the batch: every row once, deleting the matches.
void WalkAndDelete(TTable &T, const std::function<bool(const TMemRecord &)> &Match)
{
    // Deleting leaves the cursor on the next row, so only kept rows advance with Next.
    for (T.First(); !T.Eof();) {
        if (Match(*T.CurrentRecord()))
            T.Delete();
        else
            T.Next();
    }
}

// Everything the two deletion routes must agree on: view, RecNo and both end flags.
struct TState
{
    QString View;
    int RecNo;
    bool Bof;
    bool Eof;
    // Defaulted comparison, member by member, so EXPECT_EQ can compare two states.
    bool operator==(const TState &) const = default;
};

TState StateOf(const TTable &T)
{
    return {T.View(), T.RecNo(), T.Bof(), T.Eof()};
}

// Rows of groups 0 to 3 in random order; the group is the number.
void FillGroups(TTable &T, std::mt19937 &Rng, int Rows)
{
    // Rows are named r0, r1, ... with a group from 0 to 3 in Num and Flag false.
    for (int I = 0; I < Rows; ++I)
        T.AppendRecord({QStringLiteral("r%1").arg(I), static_cast<qint64>(Rng() % 4), false});
}

std::function<bool(const TMemRecord &)> InGroup(qint64 Group)
{
    // Matches on column 1, the group number, compared as a 64-bit integer.
    return [Group](const TMemRecord &R) { return R.Value(1).toLongLong() == Group; };
}

TEST(DeleteRecords, SameResultAsTheWalk)
{
    std::mt19937 Rng(12);
    for (int Round = 0; Round < 60; ++Round) {
        // 0 to 11 rows, so empty tables are covered too.
        const int Rows = static_cast<int>(Rng() % 12);
        const qint64 Group = static_cast<qint64>(Rng() % 5); // 4: no row matches
        TTable Walked;
        TTable Batched;
        // Seeded with the round number and reseeded before the second fill, so both tables get
        // identical rows.
        std::mt19937 Same(static_cast<unsigned>(Round));
        FillGroups(Walked, Same, Rows);
        Same.seed(static_cast<unsigned>(Round));
        FillGroups(Batched, Same, Rows);
        if (Rows > 0) {
            // Both tables start with the cursor on the same random row, to show that the start
            // does not matter.
            const int Start = static_cast<int>(Rng() % static_cast<unsigned>(Rows));
            Walked.SetCurrentIndex(Start);
            Batched.SetCurrentIndex(Start);
        }
        const int Before = Walked.RecordCount();
        WalkAndDelete(Walked, InGroup(Group));
        const qsizetype Deleted = Batched.DeleteRecords(InGroup(Group));
        SCOPED_TRACE(testing::Message() << "round " << Round);
        // The batch must end in exactly the state the walk ends in, cursor and end flags included.
        EXPECT_EQ(StateOf(Batched), StateOf(Walked));
        EXPECT_EQ(Deleted, Before - Walked.RecordCount());
    }
}

TEST(DeleteRecords, OneWholesaleChangeAndLiveBookmarks)
{
    TTable T;
    T.Fill({"a", "b", "c", "d", "e"}); // Flag true: b, d
    std::vector<TBookmark> Marks;
    for (int I = 0; I < T.RecordCount(); ++I)
        Marks.push_back(T.BookmarkOf(T.RecordAt(I)));
    TDataSource Source(&T);
    TCountingLink Link;
    Link.SetDataSource(&Source);
    T.First();

    const auto Flagged = [](const TMemRecord &R) { return R.Value(2).toBool(); };
    // Deleting b and d sends a single whole-table change and no row-by-row notifications.
    EXPECT_EQ(T.DeleteRecords(Flagged), 2);
    EXPECT_EQ(Link.Changes, 1);
    EXPECT_EQ(Link.RowChanges, 0);
    EXPECT_EQ(T.View(), QStringLiteral("a,c,e"));
    // Like the walk, the batch leaves the cursor on the last row with Eof set.
    EXPECT_EQ(T.Current(), QStringLiteral("e"));
    EXPECT_TRUE(T.Eof());
    EXPECT_FALSE(T.BookmarkValid(Marks[1]));
    EXPECT_FALSE(T.BookmarkValid(Marks[3]));
    // Survivors a, c and e had indexes 0, 2 and 4 and are now RecNo 1, 2 and 3, that is I/2+1.
    for (const int I : {0, 2, 4}) {
        T.GotoBookmark(Marks[static_cast<size_t>(I)]);
        EXPECT_EQ(T.RecNo(), I / 2 + 1);
    }

    // Nothing to delete: the cursor still goes to the end, and nothing but the move is told.
    T.First();
    // Counters reset so only the second call's notifications count.
    Link.Changes = Link.Scrolls = 0;
    EXPECT_EQ(T.DeleteRecords(Flagged), 0);
    EXPECT_EQ(Link.Changes, 0);
    EXPECT_EQ(Link.Scrolls, 1);
    EXPECT_EQ(T.Current(), QStringLiteral("e"));
    EXPECT_TRUE(T.Eof());

    // Everything: an empty table, both ends at once.
    EXPECT_EQ(T.DeleteRecords([](const TMemRecord &) { return true; }), 3);
    EXPECT_TRUE(T.IsEmpty());
    EXPECT_TRUE(T.Bof() && T.Eof());
    EXPECT_EQ(T.CurrentIndex(), -1);
}

// Records that a filter hides are judged like the others, and the view keeps its order.
TEST(DeleteRecords, HiddenRecordsGoToo)
{
    TTable T;
    // The filter below hides b1 and b2; DeleteRecords still judges them.
    T.Fill({"a1", "b1", "a2", "b2", "a3"});
    T.SetOnFilterRecord({[](TDataSet &DS, bool &Accept) { Accept = DS.Fields(0)->AsString().startsWith('a'); },
                         nullptr, nullptr});
    T.SetFiltered(true);
    ASSERT_EQ(T.View(), QStringLiteral("a1,a2,a3"));
    // a2 is visible and b2 hidden; both end in '2' and both go, so the count is 2.
    EXPECT_EQ(T.DeleteRecords([](const TMemRecord &R) { return R.Value(0).toString().endsWith('2'); }), 2);
    EXPECT_EQ(T.View(), QStringLiteral("a1,a3"));
    // As with the walk, the cursor ends on the last visible row.
    EXPECT_EQ(T.Current(), QStringLiteral("a3"));
    T.SetFiltered(false);
    // Without the filter the hidden b1 is back in its place, and b2 is gone.
    EXPECT_EQ(T.View(), QStringLiteral("a1,b1,a3"));
}

TEST(DeleteRecords, RefusedUnlessBrowsingAndUndoneWhenMatchRaises)
{
    TTable T;
    T.Fill({"a", "b", "c"});
    T.SetRecNo(2);
    // Matches every row, so any deletion that got through would empty the table.
    const auto All = [](const TMemRecord &) { return true; };
    struct TCase
    {
        const char *Label;
        std::function<void()> Before;
        std::function<bool(const TMemRecord &)> Match;
    };
    const TCase Cases[] = {
        {"editing", [&] { T.Edit(); }, All},
        {"inserting", [&] { T.Insert(); }, All},
        {"Match raises half way",
         [] {},
         [](const TMemRecord &R) -> bool {
             if (R.Value(0).toString() == QLatin1String("c"))
                 throw std::runtime_error("bad row");
             return true;
         }},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Label);
        C.Before();
        EXPECT_ANY_THROW(T.DeleteRecords(C.Match));
        // Leaves edit or insert mode after the refused call so the next case starts from browse;
        // the checks then show nothing was deleted and the cursor is still on b.
        T.Cancel();
        EXPECT_EQ(T.View(), QStringLiteral("a,b,c"));
        EXPECT_EQ(T.Current(), QStringLiteral("b"));
    }
    T.Close();
    // A closed table refuses the batch like every other operation.
    EXPECT_THROW(T.DeleteRecords(All), EDatabaseError);
}

} // namespace
