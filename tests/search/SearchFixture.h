/*
 * Test scaffolding shared by the search tests. The constructor fills a data set, binds it to a
 * grid through a data source, and shows the window, waiting until it is active. The accessors then
 * reach the grid's search panel, its control and the find box inside it. Names reads every record
 * the data set currently exposes without moving the cursor, so after a filter it lists only the
 * kept rows. GoTo moves the cursor itself.
 */
#pragma once

#include "platform/widgets/TColumn.h"
#include "search/TDBGrid.h"
#include "platform/widgets/TDBGridColumns.h"
#include "search/TDBGridSearchPanel.h"
#include "search/TDBGridSearchPanelControl.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TField.h"
#include "platform/data/TMemTable.h"
#include "search/TNavFindEdit.h"

#include <QApplication>
#include <QtTest>

#include <memory>

// A shown, active window with a grid over a table of (Name, Owner, Note, Hidden) rows; the Hidden
// column exists but is not shown. Plain=true binds a data set without the memory-table interface.
struct SearchFixture
{
    // Declared first, so it is destroyed last, after Source, which still points at it; members are
    // destroyed in reverse order of declaration.
    std::unique_ptr<TDataSet> Table;
    TDataSource Source;
    QWidget Window;
    TDBGrid *Grid;

    // With Plain the table is a base TDataSet, and Mem() returns null for it.
    explicit SearchFixture(const QList<QStringList> &Rows, bool Plain = false)
        : Table(Plain ? std::make_unique<TDataSet>() : std::unique_ptr<TDataSet>(std::make_unique<TMemTable>()))
    {
        // The fields must exist before Open; each holds up to 100 characters.
        for (const char *Name : {"Name", "Owner", "Note", "Hidden"})
            Table->AddField(Name, TFieldType::ftString, 100);
        Table->Open();
        for (const QStringList &R : Rows)
            Table->AppendRecord({R.value(0), R.value(1), R.value(2), R.value(3)});
        Table->First();
        Source.SetDataSet(Table.get());
        Grid = new TDBGrid(&Window);
        for (const char *Name : {"Name", "Owner", "Note", "Hidden"})
            Grid->Columns().Add(Name);
        // Index 3 is the Hidden column, so its text takes no part in what the grid shows.
        Grid->Columns()[3]->SetVisible(false);
        // Multi-select is what lets the selection tests mark several rows.
        Grid->SetOptions(Grid->Options() | dgRowSelect | dgMultiSelect);
        Grid->SetDataSource(&Source);
        Grid->setGeometry(0, 0, 400, 300);
        Window.resize(400, 300);
        Window.show();
        Window.activateWindow();
        (void)QTest::qWaitForWindowActive(&Window);
    }
    ~SearchFixture()
    {
        // The grid is deleted before Window's own destructor runs. Tests that delete it early set
        // Grid to null, and deleting null does nothing.
        delete Grid;
    }

    TDBGridSearchPanel *Panel() const { return Grid->SearchPanel(); }
    TDBGridSearchPanelControl *Control() const { return Grid->SearchPanelControl(); }
    TNavFindEdit *Box() const { return Control()->FindEditor(); }
    // Null when the fixture was built with Plain.
    TMemTable *Mem() const { return dynamic_cast<TMemTable *>(Table.get()); }

    // The names of the rows in the grid's view, in order.
    QStringList Names() const
    {
        QStringList L;
        for (int I = 0; I < Table->RecordCount(); ++I)
            L << Table->FieldByName("Name")->DisplayTextOf(Table->RecordAt(I));
        return L;
    }
    QString CurrentName() const { return Table->FieldByName("Name")->AsString(); }
    void GoTo(const QString &Name)
    {
        // On a match the cursor stays there. With none, the cursor is left at Eof and the test is
        // marked failed, but the caller keeps running.
        for (Table->First(); !Table->Eof(); Table->Next())
            if (CurrentName() == Name)
                return;
        QTest::qFail("no such row", __FILE__, __LINE__);
    }
};
