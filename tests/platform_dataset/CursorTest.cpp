/*
 * Tests the cursor of the test table with GoogleTest. The areas covered are where inserts and
 * appends land, edit, post and cancel, deleting while walking, navigation flags and RecNo
 * clamping, bookmark lifetime, EmptyTable, IndexOfRecord under random changes, and errors that
 * must leave the table untouched. Each test builds its own TTable, fills it with named rows
 * through Fill, and moves with First, Last, SetRecNo or SetCurrentIndex. It then checks the
 * comma-joined View, the Current name, Bof/Eof and State. Table-driven tests wrap each case in
 * SCOPED_TRACE so that a failure names its case.
 */
#include "platform/data/EDatabaseError.h"
#include "tests/platform_dataset/TestTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

using TTable = TTestTable<>;

// One insert scenario: the rows to start with, how to place the cursor, whether to append instead
// of insert, and what the table must look like afterwards.
struct TInsertCase
{
    const char *Label;
    // Names handed to Fill before the cursor is placed; empty means the table starts with no rows.
    std::initializer_list<const char *> Initial;
    // Runs after Fill and before the three inserts, so it decides which row the first insert goes
    // before.
    std::function<void(TTable &)> Position;
    // True sends the rows through AppendRecord, which puts each at the end regardless of the
    // cursor.
    bool Append;
    // Whole table in view order, names joined by commas.
    const char *Expected;
    // Name of the row the cursor must be on after the third insert.
    const char *ExpectedCurrent;
};

TEST(Cursor, InsertPutsEachRowBeforeTheCurrentOne)
{
    // Worked case "in the middle": SetRecNo(2) on X,Y,Z puts the cursor on Y. A goes before Y and
    // becomes current, then B goes before A and C before B. The result is X,C,B,A,Y,Z with C
    // current. Appending ignores the cursor, so A,B,C keep their order after X,Y.
    const TInsertCase Cases[] = {
        {"at the first row", {"X", "Y"}, [](TTable &T) { T.First(); }, false, "C,B,A,X,Y", "C"},
        {"into an empty table", {}, [](TTable &T) { T.First(); }, false, "C,B,A", "C"},
        {"before the last row", {"X", "Y"}, [](TTable &T) { T.Last(); }, false, "X,C,B,A,Y", "C"},
        {"in the middle", {"X", "Y", "Z"}, [](TTable &T) { T.SetRecNo(2); }, false, "X,C,B,A,Y,Z", "C"},
        {"appended", {"X", "Y"}, [](TTable &T) { T.First(); }, true, "X,Y,A,B,C", "C"},
    };
    for (const TInsertCase &C : Cases) {
        SCOPED_TRACE(C.Label);
        TTable T;
        T.Fill(C.Initial);
        C.Position(T);
        // Each InsertRecord leaves the new row current, so the next one lands in front of it and
        // the three names come out reversed.
        for (const char *Name : {"A", "B", "C"}) {
            if (C.Append)
                T.AppendRecord({QString::fromLatin1(Name)});
            else
                T.InsertRecord({QString::fromLatin1(Name)});
        }
        EXPECT_EQ(T.View(), QLatin1String(C.Expected));
        EXPECT_EQ(T.Current(), QLatin1String(C.ExpectedCurrent));
        // Even after appending to the end, the cursor sits on the new row and Eof is not set.
        EXPECT_FALSE(T.Eof());
        // InsertRecord and AppendRecord post at once, so no edit buffer is left open.
        EXPECT_EQ(T.State(), TDataSetState::dsBrowse);
    }
}

TEST(Cursor, InsertThenFieldsThenPostMatchesInsertRecord)
{
    TTable T;
    T.Fill({"X"});
    T.First();
    // Insert opens a buffer before X without adding a row; fields are then written into that
    // buffer.
    T.Insert();
    EXPECT_EQ(T.State(), TDataSetState::dsInsert);
    EXPECT_EQ(T.RecordCount(), 1) << "a pending insert is not a row yet";
    T.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("A"));
    T.FieldByName(QStringLiteral("Num"))->SetAsLargeInt(7);
    EXPECT_EQ(T.FieldByName(QStringLiteral("Num"))->AsLargeInt(), 7) << "reads see the buffer";
    // Post places the buffered row where Insert was called, before X.
    T.Post();
    EXPECT_EQ(T.View(), QStringLiteral("A,X"));
    // Flag was never written, so it is posted as null rather than as a default value.
    EXPECT_TRUE(T.FieldByName(QStringLiteral("Flag"))->IsNull());
}

// One group-removal scenario: the starting rows, the name whose rows go, and the rows left.
struct TWalkCase
{
    std::initializer_list<const char *> Rows;
    const char *Remove;
    const char *Expected;
};

// The program removes a group's rows with exactly this loop; every row must be visited once.
TEST(Cursor, DeleteWalkVisitsEveryRowOnce)
{
    // Trace of {b,a}: step 1 is on b, which is kept, so Next moves to a. Step 2 deletes a, the
    // last row, which leaves the cursor on b with Eof set. The loop ends after 2 steps, one per
    // row.
    const TWalkCase Cases[] = {
        {{"a", "b", "a", "a", "c", "a"}, "a", "b,c"},
        {{"a", "a", "a"}, "a", ""},
        {{"b", "c"}, "a", "b,c"},
        {{"b", "a"}, "a", "b"},
        {{"a", "b"}, "a", "b"},
        {{}, "a", ""},
        // The group key is compared whole: "ab(1)" must not take "ab(12)" with it.
        {{"ab(12)", "ab(1)", "x", "ab(1)"}, "ab(1)", "ab(12),x"},
    };
    for (const TWalkCase &C : Cases) {
        SCOPED_TRACE(C.Remove);
        TTable T;
        T.Fill(C.Rows);
        int Steps = 0;
        T.First();
        // Delete moves the cursor to the following row itself, so Next runs only for kept rows;
        // calling both would skip a row.
        while (!T.Eof()) {
            ++Steps;
            if (T.Current() == QLatin1String(C.Remove))
                T.Delete();
            else
                T.Next();
        }
        // Exactly one step per original row: no row is skipped and none is seen twice.
        EXPECT_EQ(Steps, static_cast<int>(C.Rows.size()));
        EXPECT_EQ(T.View(), QLatin1String(C.Expected));
    }
}

TEST(Cursor, DeleteLeavesTheCursorOnTheFollowingRowOrAtTheEnd)
{
    TTable T;
    T.Fill({"A", "B", "C"});
    // Cursor on B, the middle of three rows.
    T.SetRecNo(2);
    T.Delete();
    EXPECT_EQ(T.Current(), QStringLiteral("C"));
    EXPECT_FALSE(T.Eof());
    // Deleting C, the last row, leaves the cursor on the new last row with Eof set instead of on
    // no row.
    T.Delete();
    EXPECT_EQ(T.Current(), QStringLiteral("A")) << "after the last row: the new last row";
    EXPECT_TRUE(T.Eof());
    // Removing the only remaining row gives an empty table: both ends set and no current index.
    T.Delete();
    EXPECT_TRUE(T.Eof());
    EXPECT_TRUE(T.Bof());
    EXPECT_EQ(T.CurrentIndex(), -1);
    // Deleting with no current record raises instead of doing nothing.
    EXPECT_THROW(T.Delete(), EDatabaseError);
}

TEST(Cursor, NavigationFlags)
{
    TTable T;
    // A new table with no rows is at both ends at once.
    EXPECT_TRUE(T.Bof() && T.Eof());
    T.Fill({"A", "B", "C"});
    T.First();
    EXPECT_TRUE(T.Bof());
    EXPECT_FALSE(T.Eof());
    // Prior at the first row stays there and keeps Bof.
    T.Prior();
    EXPECT_TRUE(T.Bof());
    EXPECT_EQ(T.RecNo(), 1);
    T.Next();
    EXPECT_FALSE(T.Bof());
    EXPECT_EQ(T.Current(), QStringLiteral("B"));
    // MoveBy returns how far it really went. From B (second of three), a request of 5 stops at C
    // after 1 step and sets Eof. From C, -5 stops at A after -2 steps and sets Bof.
    EXPECT_EQ(T.MoveBy(5), 1);
    EXPECT_TRUE(T.Eof());
    EXPECT_EQ(T.Current(), QStringLiteral("C"));
    EXPECT_EQ(T.MoveBy(-5), -2);
    EXPECT_TRUE(T.Bof());
    // Last sets Eof even though the cursor rests on a real row.
    T.Last();
    EXPECT_TRUE(T.Eof());
    EXPECT_EQ(T.RecNo(), 3);
}

TEST(Cursor, RecNoOutsideTheRowsAndLastOnAnEmptyTable)
{
    TTable T;
    // Last on an empty table leaves RecNo at 0 with both ends set.
    T.Last();
    EXPECT_TRUE(T.Bof());
    EXPECT_TRUE(T.Eof());
    EXPECT_EQ(T.RecNo(), 0);
    // SetRecNo has no row to go to, so RecNo stays 0.
    T.SetRecNo(3);
    EXPECT_EQ(T.RecNo(), 0);
    T.Fill({"A", "B", "C"});
    // Out-of-range numbers are clamped: 100 goes to the last row (3) and -5 to the first (A).
    T.SetRecNo(100);
    EXPECT_EQ(T.RecNo(), 3);
    EXPECT_EQ(T.Current(), QStringLiteral("C"));
    T.SetRecNo(-5);
    EXPECT_EQ(T.Current(), QStringLiteral("A"));
}

TEST(Cursor, EditPostAndCancel)
{
    TTable T;
    T.Fill({"A", "B"});
    T.First();
    // Held across the edits to check that posting keeps the same record object and to read its
    // stored value directly.
    const TMemRecord *Rec = T.RecordAt(0);
    const quint32 Version = Rec->Version();
    // A cache is attached so the test can see that Cancel keeps it and Post drops it.
    Rec->Cache = std::make_unique<TRecordCache>();

    T.Edit();
    T.Fields(0)->SetAsString(QStringLiteral("A2"));
    // DisplayTextOf for the record being edited shows the buffer, while Value(0) still reads the
    // stored value.
    EXPECT_EQ(T.Fields(0)->DisplayTextOf(Rec), QStringLiteral("A2")) << "the grid sees the edit";
    EXPECT_EQ(Rec->Value(0).toString(), QStringLiteral("A")) << "stored only on post";
    // Cancel throws the buffer away: the view, the version and the cache all stay as they were.
    T.Cancel();
    EXPECT_EQ(T.View(), QStringLiteral("A,B"));
    EXPECT_EQ(Rec->Version(), Version);
    EXPECT_NE(Rec->Cache, nullptr);

    T.Edit();
    T.Fields(0)->SetAsString(QStringLiteral("A3"));
    // Post writes the buffer into the same record object, raises its version and drops its cache.
    T.Post();
    EXPECT_EQ(T.View(), QStringLiteral("A3,B"));
    EXPECT_GT(Rec->Version(), Version);
    EXPECT_EQ(Rec->Cache, nullptr) << "a cache must not outlive the values it was built from";
    EXPECT_EQ(T.RecordAt(0), Rec) << "editing keeps the record's identity";

    // Moving while editing posts, as the flows expect of a grid.
    T.Edit();
    T.Fields(0)->SetAsString(QStringLiteral("A4"));
    // Next while in edit mode posts the edit first and returns to browse.
    T.Next();
    EXPECT_EQ(T.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(T.View(), QStringLiteral("A4,B"));
}

TEST(Cursor, EditOnAnEmptyTableStartsAnInsert)
{
    TTable T;
    // With no row to edit, Edit starts an insert instead, and cancelling it adds nothing.
    T.Edit();
    EXPECT_EQ(T.State(), TDataSetState::dsInsert);
    T.Cancel();
    EXPECT_EQ(T.RecordCount(), 0);
}

TEST(Cursor, BookmarksSurviveOtherDeletesAndDieWithTheirRecord)
{
    TTable T;
    T.Fill({"A", "B", "C", "D"});
    // Marks[0..3] are the bookmarks of A, B, C, D in that order.
    std::vector<TBookmark> Marks;
    for (T.First(); !T.Eof(); T.Next())
        Marks.push_back(T.GetBookmark());

    T.First();
    T.Delete(); // A
    // After A is gone the rows are B,C,D, so RecNo 2 is C.
    T.SetRecNo(2);
    T.Delete(); // C
    EXPECT_FALSE(T.BookmarkValid(Marks[0]));
    EXPECT_FALSE(T.BookmarkValid(Marks[2]));
    ASSERT_TRUE(T.BookmarkValid(Marks[3]));
    T.GotoBookmark(Marks[3]);
    EXPECT_EQ(T.Current(), QStringLiteral("D"));
    T.GotoBookmark(Marks[1]);
    EXPECT_EQ(T.Current(), QStringLiteral("B"));
    // B comes before D in the table, so the comparison is negative.
    EXPECT_LT(T.CompareBookmarks(Marks[1], Marks[3]), 0);

    // A deleted record's bookmark raises on goto rather than going to some other row.
    EXPECT_THROW(T.GotoBookmark(Marks[0]), EDatabaseError);
    EXPECT_EQ(T.Current(), QStringLiteral("B")) << "a failed goto does not move";

    // New records never take over an old bookmark, even at a reused address.
    for (int I = 0; I < 50; ++I)
        T.InsertRecord({QStringLiteral("n")});
    EXPECT_FALSE(T.BookmarkValid(Marks[0]));

    // EmptyTable invalidates every bookmark, and with no current row GetBookmark returns a null
    // bookmark.
    T.EmptyTable();
    EXPECT_FALSE(T.BookmarkValid(Marks[1]));
    EXPECT_TRUE(T.GetBookmark().IsNull());

    // Refilled after emptying, the table reuses the old records' memory: the old bookmarks
    // still find nothing, the new ones their rows.
    T.Fill({"E", "F", "G", "H"});
    for (const TBookmark &Mark : Marks) {
        EXPECT_FALSE(T.BookmarkValid(Mark));
        EXPECT_EQ(T.RecordOf(Mark), nullptr);
    }
    // A bookmark taken after the refill works normally.
    T.Last();
    const TBookmark H = T.GetBookmark();
    T.First();
    ASSERT_TRUE(T.BookmarkValid(H));
    T.GotoBookmark(H);
    EXPECT_EQ(T.Current(), QStringLiteral("H"));
}

// A bookmark is checked without reading through its pointer unless that is a stored record:
// one into the middle of a record or to memory elsewhere is simply invalid.
TEST(Cursor, ABookmarkToAnAddressThatIsNoRecordIsInvalid)
{
    TTable T;
    T.Fill({"A", "B"});
    T.First();
    const TBookmark A = T.GetBookmark();
    const int Elsewhere = 0;
    // Both forged bookmarks carry A's real Id. One points 16 bytes into A's record, the other at a
    // local int, so only the address can disqualify them.
    const TBookmark Forged[] = {
            {reinterpret_cast<const TMemRecord *>(reinterpret_cast<const char *>(A.Rec) + 16), A.Id},
            {reinterpret_cast<const TMemRecord *>(&Elsewhere), A.Id},
    };
    for (const TBookmark &Mark : Forged) {
        EXPECT_FALSE(T.BookmarkValid(Mark));
        EXPECT_EQ(T.RecordOf(Mark), nullptr);
        // IndexOfRecord also answers -1 for an address that is no stored record.
        EXPECT_EQ(T.IndexOfRecord(Mark.Rec), -1);
    }
    // The genuine bookmark is still valid after the forged ones were checked.
    EXPECT_TRUE(T.BookmarkValid(A));
}

TEST(Cursor, EmptyTableKeepsStructureAndFilters)
{
    TTable T;
    T.Fill({"A", "B"});
    bool Called = false;
    // The handler never sets Accept; the test expects the inserted row to show, so the value
    // passed in must already accept.
    T.SetOnFilterRecord({[&Called](TDataSet &, bool &) { Called = true; }, nullptr, nullptr});
    T.SetFiltered(true);
    // An open edit is pending when EmptyTable runs; the table must come back in browse state.
    T.Edit();
    T.EmptyTable();
    EXPECT_TRUE(T.Active());
    EXPECT_EQ(T.State(), TDataSetState::dsBrowse);
    // EmptyTable keeps the three fields (Name, Num, Flag) and the table stays open.
    EXPECT_EQ(T.FieldCount(), 3);
    EXPECT_EQ(T.RecordCount(), 0);
    EXPECT_TRUE(T.Bof() && T.Eof());
    // With no current record a field reads as null.
    EXPECT_TRUE(T.Fields(0)->IsNull());
    EXPECT_TRUE(T.Filtered());
    Called = false;
    T.InsertRecord({QStringLiteral("C")});
    EXPECT_TRUE(Called) << "the filter still judges new rows";
    EXPECT_EQ(T.View(), QStringLiteral("C"));
}

// The grid maps records to rows through IndexOfRecord; its hints must never give a wrong row.
TEST(Cursor, IndexOfRecordAgreesWithTheViewUnderRandomChanges)
{
    TTable T;
    // Fixed seed, so every run makes the same 3000 changes and a failure can be reproduced.
    std::mt19937 Rng(7);
    std::vector<TBookmark> Marks;
    for (int Step = 0; Step < 3000; ++Step) {
        const int Count = T.RecordCount();
        // Out of six outcomes, two insert at the first row, one inserts at a random row, one
        // appends and two delete a random row. Deletes on an empty table are skipped.
        switch (Rng() % 6) {
        case 0:
        case 1:
            T.First();
            T.InsertRecord({QStringLiteral("f")});
            Marks.push_back(T.GetBookmark());
            break;
        case 2:
            if (Count > 0)
                T.SetCurrentIndex(static_cast<int>(Rng() % Count));
            T.InsertRecord({QStringLiteral("m")});
            Marks.push_back(T.GetBookmark());
            break;
        case 3:
            T.AppendRecord({QStringLiteral("e")});
            Marks.push_back(T.GetBookmark());
            break;
        default:
            if (Count > 0) {
                T.SetCurrentIndex(static_cast<int>(Rng() % Count));
                T.Delete();
            }
        }
        // Every 97th step, every row is checked to map back to its own index.
        if (Step % 97 == 0) {
            for (int I = 0; I < T.RecordCount(); ++I)
                ASSERT_EQ(T.IndexOfRecord(T.RecordAt(I)), I);
        }
    }
    // After all the changes, each bookmark either finds a record that maps back to its row, or is
    // invalid on both checks.
    for (const TBookmark &M : Marks) {
        const TMemRecord *Rec = T.RecordOf(M);
        ASSERT_EQ(Rec != nullptr, T.BookmarkValid(M));
        if (Rec) {
            ASSERT_EQ(T.RecordAt(T.IndexOfRecord(Rec)), Rec);
        }
    }
}

// Bad use raises a clear error and leaves the table as it was.
TEST(Cursor, BadUseRaisesAndChangesNothing)
{
    // One misuse: what to do, the exact message if one is given, and which exception type is
    // expected.
    struct TCase
    {
        const char *Label;
        std::function<void(TTable &)> Action;
        const char *Message; // null: only the type is checked
        bool Convert; // EConvertError rather than EDatabaseError
    };
    // Every case starts from A,B,C with the cursor on B, in browse state.
    const TCase Cases[] = {
        {"post while browsing", [](TTable &T) { T.Post(); }, "T: Dataset not in edit or insert mode", false},
        {"write while browsing", [](TTable &T) { T.Fields(0)->SetAsString(QStringLiteral("Z")); },
         "T: Dataset not in edit or insert mode", false},
        {"unknown field", [](TTable &T) { T.FieldByName(QStringLiteral("Nope")); }, "T: Field 'Nope' not found", false},
        {"unknown field in FieldValues", [](TTable &T) { T.FieldValues(QStringLiteral("Name;Nope")); }, nullptr, false},
        {"integer that does not convert",
         [](TTable &T) { T.InsertRecord({QStringLiteral("Z"), QStringLiteral("12x")}); },
         "'12x' is not a valid integer value", true},
        {"integer out of range",
         [](TTable &T) { T.InsertRecord({QStringLiteral("Z"), QStringLiteral("99999999999999999999")}); },
         "'99999999999999999999' is not a valid integer value", true},
        {"Boolean that does not convert",
         [](TTable &T) { T.InsertRecord({QStringLiteral("Z"), 1, QStringLiteral("maybe")}); }, nullptr, true},
        {"bad value inside an edit",
         [](TTable &T) {
             // The edit is cancelled inside the action before rethrowing, so the table is back in
             // browse when the outer checks run.
             T.Edit();
             try {
                 T.Fields(1)->SetAsString(QStringLiteral("abc"));
             } catch (...) {
                 T.Cancel();
                 throw;
             }
         },
         "'abc' is not a valid integer value", true},
        {"too many values", [](TTable &T) { T.InsertRecord({1, 2, 3, 4}); }, nullptr, false},
        {"field added while open",
         [](TTable &T) { T.AddField(QStringLiteral("More"), TFieldType::ftBoolean); }, nullptr, false},
        {"field values of the wrong count",
         [](TTable &T) {
             // One value for two named fields; the edit is cancelled before the error travels on.
             T.Edit();
             try {
                 T.SetFieldValues(QStringLiteral("Name;Num"), QVariantList{QStringLiteral("Q")});
             } catch (...) {
                 T.Cancel();
                 throw;
             }
         },
         nullptr, false},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Label);
        TTable T;
        T.Fill({"A", "B", "C"});
        T.SetRecNo(2);
        // Snapshot of the view and position; a failed action must not change either.
        const QString Before = T.View();
        const int Index = T.CurrentIndex();
        try {
            C.Action(T);
            // Reached only if the action raised nothing.
            ADD_FAILURE() << "no error";
        } catch (const EConvertError &E) {
            EXPECT_TRUE(C.Convert) << E.what();
            if (C.Message) {
                EXPECT_EQ(E.Message(), QString::fromUtf8(C.Message));
            }
        } catch (const EDatabaseError &E) {
            EXPECT_FALSE(C.Convert) << E.what();
            if (C.Message) {
                EXPECT_EQ(E.Message(), QString::fromUtf8(C.Message));
            }
        }
        EXPECT_EQ(T.View(), Before);
        EXPECT_EQ(T.CurrentIndex(), Index);
        EXPECT_EQ(T.State(), TDataSetState::dsBrowse);
        EXPECT_EQ(T.FieldCount(), 3);
        // The table still works afterwards (nothing half-inserted gets posted by the next move).
        T.First();
        EXPECT_EQ(T.View(), Before);
    }
}

// Close throws away the rows but keeps the fields, so Open gives an empty table that works again.
TEST(Cursor, ClosedDataSetRefusesWork)
{
    TTable T;
    T.Fill({"A"});
    T.Close();
    EXPECT_EQ(T.RecordCount(), 0) << "closing discards the records";
    EXPECT_THROW(T.First(), EDatabaseError);
    EXPECT_THROW(T.InsertRecord({QStringLiteral("B")}), EDatabaseError);
    EXPECT_THROW(T.Lookup(QStringLiteral("Name"), QStringLiteral("A"), QStringLiteral("Num")), EDatabaseError);
    T.Open();
    T.InsertRecord({QStringLiteral("B")});
    EXPECT_EQ(T.View(), QStringLiteral("B"));
}

} // namespace
