// The file grid's size column, the copy of the selected file names, the hidden keyword box's
// keys and the update-data handler that no column uses.
#include "tests/app_files/FileListFixture.h"

#include "app/uApplication.h"
#include "platform/widgets/TColumn.h"
#include "platform/widgets/TDBGridColumns.h"

#include <QClipboard>
#include <QHeaderView>
#include <QSignalSpy>

class TestFileGrid : public QObject
{
    Q_OBJECT

private:
    static TColumn *SizeColumn(TSignedInForm &F) { return F.Form.DBGrid1->Columns()[2]; }

    // Selects file rows by Ctrl+click, in the order given.
    static void SelectFiles(TSignedInForm &F, std::initializer_list<int> Rows)
    {
        for (int Row : Rows) {
            const QPoint At = F.Form.DBGrid1->visualRect(F.Form.DBGrid1->model()->index(Row, 1)).center();
            QTest::mouseClick(F.Form.DBGrid1->viewport(), Qt::LeftButton, Qt::ControlModifier, At);
        }
    }

private Q_SLOTS:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // What the size cells show for the bytes stored, with the user's decimal separator.
    void sizesShowWithUnits_data()
    {
        QTest::addColumn<QString>("Locale");
        QTest::addColumn<qint64>("Size");
        QTest::addColumn<QString>("Shown");
        QTest::newRow("0") << "C" << qint64(0) << "0 B";
        QTest::newRow("1023") << "C" << qint64(1023) << "1023 B";
        QTest::newRow("1024") << "C" << qint64(1024) << "1 KB";
        QTest::newRow("1536") << "C" << qint64(1536) << "1.5 KB";
        QTest::newRow("1536 German") << "de_DE" << qint64(1536) << "1,5 KB";
        QTest::newRow("5000000000") << "C" << qint64(5000000000) << "4.65 GB";
        QTest::newRow("negative") << "C" << qint64(-5) << "-5 B";
    }

    void sizesShowWithUnits()
    {
        QFETCH(QString, Locale);
        QFETCH(qint64, Size);
        QFETCH(QString, Shown);
        QLocale::setDefault(QLocale(Locale));
        TSignedInForm F;
        F.AddFile(QStringLiteral("ab(1)"), QStringLiteral("f"), Size);
        QCOMPARE(F.Form.DBGrid1->CellText(0, SizeColumn(F)), Shown);
        // The table keeps the byte count.
        QCOMPARE(F.Form.MemTable1.FieldByName(QStringLiteral("FileSize"))->AsLargeInt(), Size);
    }

    // Cell texts that are not plain byte counts: empty stays empty, a text with "B" is left
    // alone, anything else that is not a number shows as 0 B.
    void cellTextsThatAreNotByteCounts_data()
    {
        QTest::addColumn<QString>("Text");
        QTest::addColumn<QString>("Shown");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("12 B") << "12 B" << "12 B";
        QTest::newRow("1.5 KB") << "1.5 KB" << "1.5 KB";
        QTest::newRow("abc") << "abc" << "0 B";
        QTest::newRow("12b") << "12b" << "0 B";
        QTest::newRow("1,024") << "1,024" << "0 B";
    }

    void cellTextsThatAreNotByteCounts()
    {
        QFETCH(QString, Text);
        QFETCH(QString, Shown);
        TSignedInForm F;
        TColCellParams Params;
        Params.Text = Text;
        SizeColumn(F)->OnGetCellParams(SizeColumn(F), false, Params);
        QCOMPARE(Params.Text, Shown);
    }

    // Sorting by the size column orders by bytes, and the keyword filter sees the digits.
    void sortAndFilterSeeTheBytes()
    {
        TSignedInForm F;
        F.AddFile(QStringLiteral("ab(1)"), QStringLiteral("two-k"), 2048);
        F.AddFile(QStringLiteral("ab(1)"), QStringLiteral("nine-hundred"), 900);
        F.AddFile(QStringLiteral("ab(1)"), QStringLiteral("one-and-a-half"), 1536);
        F.Show();
        QHeaderView *Header = F.Form.DBGrid1->horizontalHeader();
        const QPoint Title(Header->sectionViewportPosition(2) + Header->sectionSize(2) / 2, Header->height() / 2);
        QTest::mouseClick(Header->viewport(), Qt::LeftButton, {}, Title);
        QCOMPARE(F.FileNames(), QStringList({"nine-hundred", "one-and-a-half", "two-k"}));
        QCOMPARE(F.Form.DBGrid1->CellText(0, SizeColumn(F)), QStringLiteral("900 B"));

        TSignedInForm::TypeKeyword(F.Form.DBGrid1, QStringLiteral("1536"));
        QCOMPARE(F.FileNames(), QStringList{"one-and-a-half"});
        TSignedInForm::TypeKeyword(F.Form.DBGrid1, QStringLiteral("KB"));
        QCOMPARE(F.FileNames(), QStringList());
    }

    // Three selected rows: three lines in the list's order, CR LF between them and none after
    // the last; the message once; the last row of the list current.
    void copyOfThreeSelectedRows()
    {
        TSignedInForm F;
        for (const char *Name : {"a.txt", "b b.txt", "c.txt", "d.txt"})
            F.AddFile(QStringLiteral("ab(1)"), QString::fromLatin1(Name));
        F.Show();
        SelectFiles(F, {3, 0, 1});
        F.Form.pmiC2->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a.txt\r\nb b.txt\r\nd.txt"));
        QCOMPARE(F.Messages.Requests.size(), 1);
        QCOMPARE(F.Messages.Requests.first().Kind, TMessageBoxKind::Hint);
        QCOMPARE(F.Messages.Requests.first().Text, QStringLiteral("已经将文件名复制到剪切板！"));
        QCOMPARE(F.Form.MemTable1.CurrentIndex(), 3);
    }

    // Blanks before the first name and after the last go; blanks inside stay.
    void copyTrimsTheEnds()
    {
        TSignedInForm F;
        for (const char *Name : {"  first.txt", " mid dle.txt", "last.txt  "})
            F.AddFile(QStringLiteral("ab(1)"), QString::fromLatin1(Name));
        F.Show();
        SelectFiles(F, {0, 1, 2});
        F.Form.pmiC2->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("first.txt\r\n mid dle.txt\r\nlast.txt"));
    }

    // No selected row but a named current row: that row's name is copied and the copy is
    // confirmed. An empty table, or a current row without a name: the clipboard is not touched.
    void copyWithoutSelection_data()
    {
        QTest::addColumn<QStringList>("Names");
        QTest::addColumn<QString>("Clipboard");
        QTest::addColumn<int>("Messages");
        QTest::newRow("named current row") << QStringList{"a.txt"} << QStringLiteral("a.txt") << 1;
        QTest::newRow("empty table") << QStringList() << QStringLiteral("before") << 0;
        QTest::newRow("current row without a name") << QStringList{""} << QStringLiteral("before") << 0;
    }

    void copyWithoutSelection()
    {
        QFETCH(QStringList, Names);
        QFETCH(QString, Clipboard);
        QFETCH(int, Messages);
        TSignedInForm F;
        for (const QString &Name : Names)
            F.AddFile(QStringLiteral("ab(1)"), Name);
        F.Form.DBGrid1->SelectedRows().Clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        F.Form.pmiC2->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), Clipboard);
        QCOMPARE(F.Messages.Requests.size(), Messages);
    }

    // The check on the current row's name comes first: with a nameless current row nothing is
    // copied, even when named rows are selected.
    void aNamelessCurrentRowCopiesNothing()
    {
        TSignedInForm F;
        F.AddFile(QStringLiteral("ab(1)"), QStringLiteral("a.txt"));
        F.AddFile(QStringLiteral("ab(1)"), QString());
        F.Form.MemTable1.First();
        F.Form.DBGrid1->SelectedRows().SetCurrentRowSelected(true);
        F.Form.MemTable1.Last();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        F.Form.pmiC2->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QVERIFY(F.Messages.Requests.isEmpty());
    }

    // Enter clicks the keyword box's find button; Esc empties the box, then clicks it; other keys
    // do nothing. The button's handler does nothing.
    void keywordBoxKeys()
    {
        TSignedInForm F;
        QSignalSpy Clicks(F.Form.TxtKeyword, &TRzButtonEdit::OnButtonClick);
        F.Form.TxtKeyword->setText(QStringLiteral("abc"));
        QTest::keyClick(F.Form.TxtKeyword, Qt::Key_A);
        QCOMPARE(Clicks.size(), 0);
        QCOMPARE(F.Form.TxtKeyword->text(), QStringLiteral("abca"));
        QTest::keyClick(F.Form.TxtKeyword, Qt::Key_Return);
        QCOMPARE(Clicks.size(), 1);
        QCOMPARE(F.Form.TxtKeyword->text(), QStringLiteral("abca"));
        QTest::keyClick(F.Form.TxtKeyword, Qt::Key_Escape);
        QCOMPARE(Clicks.size(), 2);
        QVERIFY(F.Form.TxtKeyword->text().isEmpty());
        QVERIFY(F.Form.TxtKeyword->isHidden());
        QCOMPARE(F.Form.MemTable1.RecordCount(), 0);
    }

    void updateDataShowsTheTextAndChangesNothing()
    {
        TSignedInForm F;
        QString Text = QStringLiteral("1536");
        QVariant Value(qint64(1536));
        bool UseText = true;
        bool Handled = false;
        F.Form.DBGrid1Columns2UpdateData(Text, Value, UseText, Handled);
        QCOMPARE(F.Messages.Requests.size(), 1);
        QCOMPARE(F.Messages.Requests.first().Kind, TMessageBoxKind::Plain);
        QCOMPARE(F.Messages.Requests.first().Text, QStringLiteral("1536"));
        QCOMPARE(Text, QStringLiteral("1536"));
        QCOMPARE(Value, QVariant(qint64(1536)));
        QVERIFY(UseText);
        QVERIFY(!Handled);
        // No column of the window raises it.
        for (TDBGrid *Grid : {F.Form.DBGrid1, F.Form.DBGrid2})
            for (int I = 0; I < Grid->Columns().Count(); ++I)
                QVERIFY(Grid == F.Form.DBGrid2 && I == 3 ? bool(Grid->Columns()[I]->OnUpdateData)
                                                         : !Grid->Columns()[I]->OnUpdateData);
    }
};

int main(int argc, char *argv[])
{
    TApplication Application(argc, argv);
    TestFileGrid Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "TestFileGrid.moc"
