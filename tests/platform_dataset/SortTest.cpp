/*
 * Sorts a six-row table by field names given as text, such as "Flag desc; Num", or by a list of
 * field index and direction pairs. Equal keys keep their storage order, and a null sorts before
 * every number. The tests also show that sorting keeps the current record and its row number,
 * keeps an active filter's view without running the filter again, posts a pending edit first, and
 * throws on unknown fields while leaving the order untouched.
 */
#include "platform/data/EDatabaseError.h"
#include "tests/platform_dataset/TestTable.h"

#include <gtest/gtest.h>

namespace {

// Rows: name, size, flag. Names carry their original position so that ties show their order.
struct TSortTable : TTestTable<>
{
    // Appended in this order, which is the order an empty sort string gives back.
    TSortTable()
    {
        const struct
        {
            const char *Name;
            QVariant Num;
            QVariant Flag;
        } Rows[] = {
            {"b1", qint64(900), true},
            {"a2", qint64(2048), false},
            {"B3", qint64(900), false},
            {"c4", QVariant(), true},
            {"a5", qint64(100), true},
            {"A6", qint64(-5), false},
        };
        for (const auto &R : Rows)
            AppendRecord({QString::fromLatin1(R.Name), R.Num, R.Flag});
    }
};

TEST(Sort, OrdersByTypeAndKeepsTiesInTheirOrder)
{
    struct TCase
    {
        const char *Order;
        const char *Expected;
    };
    // For "Flag desc; Num", the true rows come first ordered by Num (c4 null, a5 100, b1 900),
    // then the false rows (A6 -5, B3 900, a2 2048).
    const TCase Cases[] = {
        {"Num", "c4,A6,a5,b1,B3,a2"}, // numbers as numbers, null first, 900s keep their order
        {"Num DESC", "a2,b1,B3,a5,A6,c4"},
        {"Flag", "a2,B3,A6,b1,c4,a5"},
        {"Flag desc; Num", "c4,a5,b1,A6,B3,a2"},
        {"Name", "a2,a5,A6,b1,B3,c4"}, // letter case does not order
        {"Name DESC", "c4,B3,b1,A6,a5,a2"},
        {"", "b1,a2,B3,c4,a5,A6"},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Order);
        TSortTable T;
        T.SortByFields(QString::fromLatin1(C.Order));
        EXPECT_EQ(T.View(), QLatin1String(C.Expected));
    }
}

TEST(Sort, KeepsTheCurrentRecordAndTheFilteredView)
{
    TSortTable T;
    int Calls = 0;
    // Only names starting with a or A pass, case-insensitively: a2, a5 and A6.
    T.AddExtraFilter(QString(),
                     {[&Calls](TDataSet &DS, bool &Accept) {
                          ++Calls;
                          Accept = DS.Fields(0)->AsString().startsWith(QLatin1Char('a'), Qt::CaseInsensitive);
                      },
                      nullptr, nullptr},
                     true);
    EXPECT_EQ(T.View(), QStringLiteral("a2,a5,A6"));
    T.SetRecNo(2);
    const TMemRecord *Current = T.Rec();
    Calls = 0;
    // Field 1 is Num. The result A6, a5, a2 follows -5, 100, 2048 upward, and the current a5 stays
    // at row 2.
    T.Sort({{1, false}});
    EXPECT_EQ(T.View(), QStringLiteral("A6,a5,a2"));
    EXPECT_EQ(Calls, 0) << "sorting moves records, it does not judge them again";
    EXPECT_EQ(T.Rec(), Current);
    EXPECT_EQ(T.RecNo(), 2);
    EXPECT_EQ(T.SortKeys(), (QList<TSortField>{{1, false}}));
    T.RemoveExtraFilter(T.ExtraFilter(0));
    EXPECT_EQ(T.View(), QStringLiteral("c4,A6,a5,b1,B3,a2")) << "the hidden rows were sorted too";
}

TEST(Sort, PostsAPendingEditAndRejectsUnknownFields)
{
    TSortTable T;
    T.First();
    T.Edit();
    T.Fields(1)->SetAsLargeInt(5000);
    // The edit of b1 to 5000 is posted before sorting, so b1 becomes the largest value and comes
    // first under DESC.
    T.SortByFields(QStringLiteral("Num DESC"));
    EXPECT_EQ(T.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(T.Current(), QStringLiteral("b1"));
    EXPECT_EQ(T.RecNo(), 1);
    const QString Before = T.View();
    EXPECT_THROW(T.SortByFields(QStringLiteral("Nope")), EDatabaseError);
    // The table has three fields, so index 7 is unknown, like the name "Nope".
    EXPECT_THROW(T.Sort({{7, false}}), EDatabaseError);
    EXPECT_EQ(T.View(), Before);
}

} // namespace
