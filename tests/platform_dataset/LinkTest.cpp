/*
 * Checks that a TDataLink attached through a TDataSource hears the right notifications as its
 * table changes, opens, closes and is destroyed. TRecordingLink turns each notification into one
 * word, and Take hands the words over and clears them, so each step checks only what it caused.
 * The first test runs its cases in order on one shared table, so each case starts from the state
 * the one before it left. The other tests check that the link's Editing flag follows the table's
 * state even while controls are disabled, and that destroying either the table or the source
 * detaches the link.
 */
#include "platform/data/TDataLink.h"
#include "platform/data/TDataSource.h"
#include "tests/platform_dataset/TestTable.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using TTable = TTestTable<>;

// Records what a grid would hear, one word per notification.
class TRecordingLink : public TDataLink
{
public:
    // One word is appended per notification, in the order the link receives them.
    QStringList Heard;
    QString Take()
    {
        // Joining with blanks gives one string to compare per case. Clearing afterwards keeps the
        // words of one case out of the next.
        const QString S = Heard.join(QLatin1Char(' '));
        Heard.clear();
        return S;
    }

protected:
    void ActiveChanged() override { Heard << (Active() ? QStringLiteral("active") : QStringLiteral("inactive")); }
    void DataSetChanged() override { Heard << QStringLiteral("changed"); }
    void RowInserted(int I) override { Heard << QStringLiteral("ins%1").arg(I); }
    void RowRemoved(int I) override { Heard << QStringLiteral("del%1").arg(I); }
    // A null field means the whole record changed, recorded as "*", for example after a post or a
    // cancel.
    void RecordChanged(TField *F) override { Heard << QStringLiteral("rec:") + (F ? F->FieldName() : QStringLiteral("*")); }
    void DataSetScrolled() override { Heard << QStringLiteral("scroll"); }
    void EditingChanged() override { Heard << (Editing() ? QStringLiteral("editing") : QStringLiteral("browsing")); }
    // Nothing is recorded here, so changes of edit state are heard once, through EditingChanged,
    // and never twice.
    void StateChanged() override {}
};

TEST(Link, NotificationsTellWhatChanged)
{
    TTable T;
    T.Fill({"A", "B"});
    TDataSource Source(&T);
    TRecordingLink Link;
    Link.SetDataSource(&Source);
    // Attaching to a source whose table is already open reports "active" at once.
    EXPECT_EQ(Link.Take(), QStringLiteral("active"));
    EXPECT_EQ(Link.DataSet(), &T);

    struct TCase
    {
        const char *Label;
        std::function<void()> Action;
        const char *Heard;
    };
    // The cases share the table T. After the first case the rows are C, A, B with the cursor on C.
    // "move nowhere" hears one scroll: First moves from row 1 to row 0, and Prior at the top adds
    // nothing. "delete" then removes row 2 of three.
    const TCase Cases[] = {
        {"insert at the top", [&] { T.First(); T.InsertRecord({QStringLiteral("C")}); },
         "scroll editing rec:Name ins0 browsing scroll"},
        {"move", [&] { T.Next(); }, "scroll"},
        {"move nowhere", [&] { T.First(); T.Prior(); }, "scroll"},
        {"edit a field", [&] { T.Edit(); T.Fields(0)->SetAsString(QStringLiteral("C2")); T.Post(); },
         "editing rec:Name browsing rec:*"},
        {"cancel an edit", [&] { T.Edit(); T.Cancel(); }, "editing browsing rec:*"},
        {"delete", [&] { T.Last(); T.Delete(); }, "scroll del2 scroll"},
        {"filter", [&] { T.AddExtraFilter(QString(), {[](TDataSet &, bool &) {}, nullptr, nullptr}, true); }, "changed"},
        {"sort", [&] { T.SortByFields(QStringLiteral("Name")); }, "changed"},
        {"refilter under disabled controls",
         [&] {
             // Two filter switches made while controls are disabled reach the link as a single
             // "changed" when EnableControls is called.
             T.DisableControls();
             T.SetFiltered(true);
             T.SetFiltered(false);
             T.EnableControls();
         },
         "changed"},
        {"empty", [&] { T.EmptyTable(); }, "changed"},
        {"many inserts under disabled controls",
         [&] {
             // Disabling is counted. After the first EnableControls the table is still disabled,
             // as checked below, so the 100 inserts are heard only as one "changed" after the
             // second.
             T.DisableControls();
             T.DisableControls();
             for (int I = 0; I < 100; ++I)
                 T.InsertRecord({QStringLiteral("r")});
             T.EnableControls();
             EXPECT_TRUE(T.ControlsDisabled());
             T.EnableControls();
         },
         "changed"},
        {"close", [&] { T.Close(); }, "inactive"},
        {"open", [&] { T.Open(); }, "active"},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Label);
        C.Action();
        EXPECT_EQ(Link.Take(), QLatin1String(C.Heard));
    }
}

// A grid that still thinks a record is being edited shows the edit mark and keeps its editor.
TEST(Link, SeesTheEndOfEditing)
{
    // Each case gets a fresh two-row table, so the cases do not depend on one another.
    struct TCase
    {
        const char *Label;
        std::function<void(TTable &)> Action;
        bool Editing;
    };
    const TCase Cases[] = {
        {"the edited record deleted", [](TTable &T) { T.Edit(); T.Delete(); }, false},
        {"the edited record deleted while disabled",
         [](TTable &T) { T.Edit(); T.DisableControls(); T.Delete(); T.EnableControls(); }, false},
        {"posted while disabled", [](TTable &T) { T.Edit(); T.DisableControls(); T.Post(); T.EnableControls(); }, false},
        {"edit begun while disabled", [](TTable &T) { T.DisableControls(); T.Edit(); T.EnableControls(); }, true},
        {"insert begun and posted while disabled",
         [](TTable &T) { T.DisableControls(); T.Insert(); T.Post(); T.EnableControls(); }, false},
        {"cancelled while disabled, nested",
         [](TTable &T) {
             T.Edit();
             T.DisableControls();
             T.DisableControls();
             T.Cancel();
             T.EnableControls();
             T.EnableControls();
         },
         false},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Label);
        TTable T;
        T.Fill({"A", "B"});
        TDataSource Source(&T);
        TRecordingLink Link;
        Link.SetDataSource(&Source);
        C.Action(T);
        EXPECT_EQ(Link.Editing(), C.Editing);
        // The link's flag must agree with the table's own state, whatever the expected value is.
        EXPECT_EQ(Link.Editing(), T.State() == TDataSetState::dsEdit || T.State() == TDataSetState::dsInsert);
    }
}

TEST(Link, DataSourceStateAndDetaching)
{
    TDataSource Source;
    // A source without a data set reports the inactive state.
    EXPECT_EQ(Source.State(), TDataSetState::dsInactive);
    TRecordingLink Link;
    Link.SetDataSource(&Source);
    EXPECT_FALSE(Link.Active());
    {
        TTable T;
        Source.SetDataSet(&T);
        EXPECT_EQ(Source.State(), TDataSetState::dsBrowse);
        EXPECT_TRUE(Link.Active());
        T.Close();
        EXPECT_EQ(Source.State(), TDataSetState::dsInactive);
        T.Open();
        // This clears the words from the close and open above, so that the check after the block
        // sees only what the table's destruction caused.
        Link.Take();
    } // the data set goes first: the source lets it go and the link hears it
    EXPECT_EQ(Source.DataSet(), nullptr);
    EXPECT_FALSE(Link.Active());
    EXPECT_EQ(Link.Take(), QStringLiteral("inactive"));

    // The source now goes before the link, the reverse of the table case above.
    auto Owned = std::make_unique<TDataSource>();
    Link.SetDataSource(Owned.get());
    Owned.reset(); // the source goes first: the link lets it go
    EXPECT_EQ(Link.DataSource(), nullptr);
}

// A grid removes its filter item from the table it leaves, also while that table is destroyed.
TEST(Link, AGridCanRemoveItsFilterWhileTheTableIsDestroyed)
{
    // This link adds a filter item when it becomes active. On deactivation it removes the item and
    // repositions the table, which also happens while the table is being destroyed.
    class TGridLink : public TDataLink
    {
    public:
        IMemTable *Table = nullptr;
        TMemTableFilterItem *Item = nullptr;
        bool SawDestroying = false;

    protected:
        void ActiveChanged() override
        {
            if (Active()) {
                // The table and the item are kept so that deactivation can undo exactly what was
                // added here.
                Table = DataSet()->MemTableInterface();
                Item = Table->AddExtraFilter(QString(), {[](TDataSet &, bool &) {}, nullptr, nullptr}, true);
            } else if (Table) {
                Table->RemoveExtraFilter(Item);
                // Calling GotoRec on the current record exercises repositioning after the filter
                // is removed, on a table in the middle of destruction.
                Table->GotoRec(Table->Rec());
                Table = nullptr;
            }
        }
    };
    TDataSource Source;
    TGridLink Grid;
    Grid.SetDataSource(&Source);
    auto T = std::make_unique<TTable>();
    T->Fill({"A"});
    Source.SetDataSet(T.get());
    ASSERT_NE(Grid.Item, nullptr);
    EXPECT_EQ(T->ExtraFilterCount(), 1);
    // Destroying the table deactivates the link, and the handler must clear Table itself.
    T.reset();
    EXPECT_EQ(Grid.Table, nullptr);
    EXPECT_EQ(Source.DataSet(), nullptr);
}

} // namespace
