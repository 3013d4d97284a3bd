#include "TColumn.h"
#include "TDBGridColumns.h"
#include "TDataGrid.h"
#include "TDataSource.h"
#include "TField.h"
#include "TMemTable.h"

#include <QtTest>

class DataGridTest : public QObject
{
    Q_OBJECT

private slots:
    void ShowsTheRowsOfItsTable();
};

void DataGridTest::ShowsTheRowsOfItsTable()
{
    TMemTable Table;
    Table.AddField(QStringLiteral("Name"), TFieldType::ftString, 20);
    Table.AddField(QStringLiteral("Size"), TFieldType::ftLargeint);
    Table.Open();
    for (int I = 0; I < 50; ++I)
        Table.AppendRecord({QStringLiteral("row %1").arg(I), I});
    TDataSource Source(&Table);
    TDataGrid Grid;
    Grid.Columns().Add(QStringLiteral("Name"));
    Grid.Columns().Add(QStringLiteral("Size"));
    Grid.SetDataSource(&Source);
    Grid.resize(300, 200);
    Grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Grid));
    QCOMPARE(Grid.model()->rowCount(), 50);
    QCOMPARE(Grid.CellText(3, Grid.Columns()[0]), QStringLiteral("row 3"));
}

QTEST_MAIN(DataGridTest)
#include "DataGridTest.moc"
