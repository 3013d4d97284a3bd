// From a record to its row: everything that keeps records (bookmarks, selected rows, the return
// to the current record when a filter goes) depends on it being right after any change.

#include "platform/data/EDatabaseError.h"
#include "tests/platform_dataset/TestTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

using TTable = TTestTable<>;

// Hides the rows whose Flag is true, when switched on.
TFilterRecordEvent HideFlagged()
{
    return {[](TDataSet &DS, bool &Accept) { Accept = !DS.FieldByName(QStringLiteral("Flag"))->AsBoolean(); },
            nullptr, nullptr};
}

TEST(RecordPlace, FoundAfterDeletesMovedItFarFromWhereItWasSeen)
{
    TTable T;
    T.Fill({"A", "B", "C"});
    T.Last();
    const TBookmark C = T.GetBookmark();
    T.SetRecNo(2);
    T.Delete(); // B
    T.First();
    T.Delete(); // A
    ASSERT_TRUE(T.BookmarkValid(C));
    EXPECT_EQ(T.IndexOfRecord(T.RecordOf(C)), 0);
    T.Last();
    T.GotoBookmark(C);
    EXPECT_EQ(T.Current(), QStringLiteral("C"));
}

// Every order of deleting four of six rows (front, middle and end mixed), with and without a
// filter between the storage and the view; the rows left are each looked up once, so that no
// earlier lookup has put them right.
TEST(RecordPlace, EveryOrderOfDeletesLeavesEveryRowFindable)
{
    const QStringList Names = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                               QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")};
    std::vector<int> Order(static_cast<size_t>(Names.size()));
    for (const bool Filtered : {false, true}) {
        std::iota(Order.begin(), Order.end(), 0);
        do {
            TTable T;
            T.Fill({"a", "b", "c", "d", "e", "f"}); // Flag: b, d, f
            std::vector<TBookmark> Marks;
            for (int I = 0; I < T.RecordCount(); ++I)
                Marks.push_back(T.BookmarkOf(T.RecordAt(I)));
            if (Filtered) {
                T.SetOnFilterRecord(HideFlagged());
                T.SetFiltered(true);
            }
            QStringList Left = Names;
            for (size_t Step = 0; Step < 4; ++Step) {
                const QString Name = Names[Order[Step]];
                const bool Hidden = Filtered && Order[Step] % 2 == 1;
                if (Hidden)
                    continue; // not in the view: a filtered table cannot delete it
                QStringList Shown = Left;
                if (Filtered)
                    Shown.removeIf([&Names](const QString &N) { return Names.indexOf(N) % 2 == 1; });
                T.SetRecNo(static_cast<int>(Shown.indexOf(Name)) + 1);
                ASSERT_EQ(T.Current(), Name);
                T.Delete();
                Left.removeOne(Name);
            }
            QStringList Shown = Left;
            if (Filtered)
                Shown.removeIf([&Names](const QString &N) { return Names.indexOf(N) % 2 == 1; });
            ASSERT_EQ(T.View(), Shown.join(QLatin1Char(',')));
            for (size_t I = 0; I < Marks.size(); ++I) {
                SCOPED_TRACE(testing::Message() << "row " << Names[static_cast<qsizetype>(I)].toStdString()
                                                << (Filtered ? ", filtered" : ""));
                const int Expected = static_cast<int>(Shown.indexOf(Names[static_cast<qsizetype>(I)]));
                ASSERT_EQ(T.IndexOfRecord(T.RecordOf(Marks[I])), Expected);
                ASSERT_EQ(T.BookmarkValid(Marks[I]), Expected >= 0);
                if (Expected >= 0) {
                    T.GotoBookmark(Marks[I]);
                    ASSERT_EQ(T.RecNo(), Expected + 1);
                }
            }
        } while (std::next_permutation(Order.begin(), Order.end()));
    }
}

// Many rows inserted at one place use up the room between two neighbours again and again; the
// rows must keep their order and their places, and so must rows found only now and then.
TEST(RecordPlace, ManyInsertsAtOnePlaceKeepOrderAndPlaces)
{
    TTable T;
    T.Fill({"first", "last"});
    const TBookmark First = T.BookmarkOf(T.RecordAt(0));
    const TBookmark Last = T.BookmarkOf(T.RecordAt(1));
    QStringList Expected = {QStringLiteral("first"), QStringLiteral("last")};
    qsizetype Cursor = 1;
    T.Last();
    std::vector<TBookmark> Marks;
    for (int I = 0; I < 3000; ++I) {
        const QString Name = QStringLiteral("n%1").arg(I);
        T.InsertRecord({Name}); // before the current row, mostly the one inserted just before
        Expected.insert(Cursor, Name);
        Marks.push_back(T.GetBookmark());
        if (I % 7 == 0) {
            T.Next(); // now and then after it instead
            ++Cursor;
        }
    }
    ASSERT_EQ(T.View(), Expected.join(QLatin1Char(',')));
    for (int I = 0; I < T.RecordCount(); ++I)
        ASSERT_EQ(T.IndexOfRecord(T.RecordAt(I)), I);
    EXPECT_EQ(T.IndexOfRecord(T.RecordOf(Last)), 3001);
    EXPECT_EQ(T.IndexOfRecord(T.RecordOf(First)), 0);
    // A filter keeps the storage order in the view, and the places follow it.
    T.SetOnFilterRecord({[](TDataSet &DS, bool &Accept) { Accept = DS.Fields(0)->AsString().endsWith(QLatin1Char('7')); },
                         nullptr, nullptr});
    T.SetFiltered(true);
    for (const TBookmark &M : Marks) {
        const int I = T.IndexOfRecord(T.RecordOf(M));
        ASSERT_EQ(I >= 0, T.Fields(0)->ValueOf(T.RecordOf(M)).toString().endsWith(QLatin1Char('7')));
        if (I >= 0) {
            ASSERT_EQ(T.RecordAt(I), T.RecordOf(M));
        }
    }
}

// Random inserts at the first row, the cursor and the end, deletes, posts that leave the view and
// sorts, with each check of a record's place made long after it was last looked up.
TEST(RecordPlace, RandomChangesWithRareLookups)
{
    for (const unsigned Seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(Seed);
        std::mt19937 Rng(Seed);
        TTable T;
        T.SetOnFilterRecord(HideFlagged());
        std::vector<TBookmark> Marks;
        for (int Step = 0; Step < 4000; ++Step) {
            const int Count = T.RecordCount();
            const auto Pick = [&Rng](int N) { return static_cast<int>(Rng() % static_cast<unsigned>(N)); };
            switch (Pick(10)) {
            case 0:
                T.First();
                [[fallthrough]];
            case 1:
            case 2:
                T.InsertRecord({QStringLiteral("r%1").arg(Step), Step, Pick(4) == 0});
                break;
            case 3:
                T.AppendRecord({QStringLiteral("r%1").arg(Step), Step, Pick(4) == 0});
                break;
            case 4:
            case 5:
            case 6:
                if (Count > 0) {
                    T.SetCurrentIndex(Pick(Count));
                    T.Delete();
                }
                break;
            case 7:
                if (Count > 0) {
                    T.SetCurrentIndex(Pick(Count));
                    T.Edit();
                    T.FieldByName(QStringLiteral("Flag"))->SetAsBoolean(Pick(3) == 0);
                    T.Post();
                }
                break;
            case 8:
                if (Pick(50) == 0)
                    T.SortByFields(QStringLiteral("Name"));
                else if (Pick(20) == 0)
                    T.SetFiltered(!T.Filtered());
                else if (Count > 0)
                    T.SetCurrentIndex(Pick(Count));
                break;
            default: {
                if (!Marks.empty()) {
                    const TBookmark M = Marks[static_cast<size_t>(Pick(static_cast<int>(Marks.size())))];
                    const TMemRecord *Rec = T.RecordOf(M);
                    const int I = T.IndexOfRecord(Rec);
                    ASSERT_EQ(I >= 0, T.BookmarkValid(M));
                    if (I >= 0) {
                        ASSERT_EQ(T.RecordAt(I), Rec);
                    } else if (Rec) {
                        ASSERT_TRUE(T.Filtered()); // alive only when a filter hides it
                    }
                }
            }
            }
            if (T.CurrentRecord())
                Marks.push_back(T.GetBookmark());
        }
        for (int I = 0; I < T.RecordCount(); ++I)
            ASSERT_EQ(T.IndexOfRecord(T.RecordAt(I)), I);
    }
}

} // namespace
