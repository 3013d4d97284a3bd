// The file grid's size column, the copy of the selected file names, the hidden keyword box's
// keys and the update-data handler that no column uses.
#include "tests/app_files/FileListFixture.h"

#include "app/uApplication.h"
#include "platform/widgets/TColumn.h"
#include "platform/widgets/TDBGridColumns.h"
#include "search/TDBGridSearchPanelControl.h"
#include "search/TNavFindEdit.h"

#include <QClipboard>
#include <QFontMetrics>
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

    // Types Keyword into the file grid's search box as a user does: a click into the box, the old
    // text selected and deleted, then the keys. The box filters and finds as it is typed.
    static void TypeIntoSearchBox(TSignedInForm &F, const QString &Keyword)
    {
        TNavFindEdit *Box = F.Form.DBGrid1->SearchPanelControl()->FindEditor();
        QVERIFY(Box->isVisible());
        QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(5, Box->height() / 2));
        QVERIFY(Box->hasFocus());
        if (!Box->text().isEmpty()) {
            QTest::keyClick(Box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(Box, Qt::Key_Backspace);
        }
        QTest::keyClicks(Box, Keyword);
        QCOMPARE(Box->text(), Keyword);
    }

    // Sorting by the size column orders by bytes; the search box finds the sizes as the cells
    // show them, and the find puts the current row on the first row the filter keeps.
    void sortSeesTheBytesAndTheSearchTheShownSize_data()
    {
        QTest::addColumn<QString>("Keyword");
        QTest::addColumn<QStringList>("Rows");
        QTest::newRow("unit and size") << "2 GB" << QStringList{"two-gb"};
        QTest::newRow("unit in lower case") << "kb" << QStringList{"one-and-a-half", "size-120"};
        QTest::newRow("decimals") << "120.56" << QStringList{"size-120"};
        QTest::newRow("bytes shown as bytes") << "900 b" << QStringList{"nine-hundred"};
        QTest::newRow("a byte count shown otherwise") << "1536" << QStringList{};
        QTest::newRow("another column still") << "half" << QStringList{"one-and-a-half"};
    }

    void sortSeesTheBytesAndTheSearchTheShownSize()
    {
        QFETCH(QString, Keyword);
        QFETCH(QStringList, Rows);
        TSignedInForm F;
        F.AddFile(QStringLiteral("ab(1)"), QStringLiteral("two-gb"), qint64(2) << 30);
        F.AddFile(QStringLiteral("ab(1)"), QStringLiteral("size-120"), 123459); // 120.565 KB
        F.AddFile(QStringLiteral("ab(1)"), QStringLiteral("nine-hundred"), 900);
        F.AddFile(QStringLiteral("ab(1)"), QStringLiteral("one-and-a-half"), 1536);
        F.Show();
        QHeaderView *Header = F.Form.DBGrid1->horizontalHeader();
        const QPoint Title(Header->sectionViewportPosition(2) + Header->sectionSize(2) / 2, Header->height() / 2);
        QTest::mouseClick(Header->viewport(), Qt::LeftButton, {}, Title);
        QCOMPARE(F.FileNames(), QStringList({"nine-hundred", "one-and-a-half", "size-120", "two-gb"}));
        QCOMPARE(F.Form.DBGrid1->CellText(0, SizeColumn(F)), QStringLiteral("900 B"));
        F.Form.MemTable1.Last();

        TypeIntoSearchBox(F, Keyword);
        QCOMPARE(F.FileNames(), Rows);
        if (!Rows.isEmpty())
            QCOMPARE(F.Form.MemTable1.FieldByName(QStringLiteral("FileName"))->AsString(), Rows.first());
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

    // Names are copied exactly as listed: blanks at either end of a name, the first and the
    // last included, stay.
    void copyKeepsEveryNameAsListed()
    {
        TSignedInForm F;
        for (const char *Name : {"  first.txt", " mid dle.txt", "last.txt  "})
            F.AddFile(QStringLiteral("ab(1)"), QString::fromLatin1(Name));
        F.Show();
        SelectFiles(F, {0, 1, 2});
        F.Form.pmiC2->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("  first.txt\r\n mid dle.txt\r\nlast.txt  "));

        // One row alone keeps its blanks too.
        F.Form.DBGrid1->SelectedRows().Clear();
        F.Form.MemTable1.First();
        F.Form.pmiC2->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("  first.txt"));
    }

    // Names are handed over as the file grid shows them: a name that hides or reorders its
    // text, or holds a tab or a line break, pastes elsewhere as the grid shows it, one line a
    // row, and a copied name pasted into the keyword box finds its row.
    void copyHandsOverNamesAsTheGridShowsThem()
    {
        const struct {
            QString Name;
            QString Shown;
        } Rows[] = {
            {QStringLiteral("invoice\u202Efdp.exe"), QStringLiteral("invoice_fdp.exe")},
            {QStringLiteral("tab\tand\nnewline.txt"), QStringLiteral("tab_and_newline.txt")},
            {QStringLiteral("报告\u200B.pdf"), QStringLiteral("报告_.pdf")},
            {QStringLiteral("  spaced out.txt "), QStringLiteral("  spaced out.txt ")},
            {QStringLiteral("plain.txt"), QStringLiteral("plain.txt")},
        };
        TSignedInForm F;
        QStringList Shown;
        for (const auto &Row : Rows) {
            F.AddFile(QStringLiteral("ab(1)"), Row.Name);
            Shown.append(Row.Shown);
        }
        F.Show();
        SelectFiles(F, {0, 1, 2, 3, 4});
        for (int I = 0; I < 5; ++I)
            QCOMPARE(F.Form.DBGrid1->CellText(I, F.Form.DBGrid1->Columns()[1]), Shown[I]);
        F.Form.pmiC2->trigger();
        const QString Copied = QGuiApplication::clipboard()->text();
        QCOMPARE(Copied, Shown.join(QStringLiteral("\r\n")));
        QCOMPARE(Copied.split(QStringLiteral("\r\n")).size(), 5);

        // Pasted, the name finds its row; Enter keeps that row alone.
        TNavFindEdit *Box = F.Form.DBGrid1->SearchPanelControl()->FindEditor();
        const TField *FileName = F.Form.MemTable1.FieldByName(QStringLiteral("FileName"));
        for (int I = 0; I < 5; ++I) {
            QGuiApplication::clipboard()->setText(Rows[I].Shown);
            QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(5, Box->height() / 2));
            QTest::keyClick(Box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(Box, Qt::Key_Backspace);
            F.Form.MemTable1.SetRecNo((I + 2) % 5 + 1);
            QTest::keyClick(Box, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(Box->text(), Rows[I].Shown);
            QTRY_COMPARE(FileName->AsString(), Rows[I].Name);
            QTest::keyClick(Box, Qt::Key_Return);
            QCOMPARE(F.FileNames(), QStringList{Rows[I].Name});
        }
    }

    // No selected row but a named current row: that row's name is copied and the copy is
    // confirmed. An empty table: nothing happens. A current row without a name: the clipboard is
    // not touched, and the user is told why.
    void copyWithoutSelection_data()
    {
        QTest::addColumn<QStringList>("Names");
        QTest::addColumn<QString>("Clipboard");
        QTest::addColumn<QStringList>("Told");
        QTest::newRow("named current row") << QStringList{"a.txt"} << QStringLiteral("a.txt")
                                           << QStringList{QStringLiteral("已经将文件名复制到剪切板！")};
        QTest::newRow("empty table") << QStringList() << QStringLiteral("before") << QStringList();
        QTest::newRow("current row without a name") << QStringList{""} << QStringLiteral("before")
                                                    << QStringList{QStringLiteral("这个文件没有文件名，剪切板没有改变。")};
    }

    void copyWithoutSelection()
    {
        QFETCH(QStringList, Names);
        QFETCH(QString, Clipboard);
        QFETCH(QStringList, Told);
        TSignedInForm F;
        for (const QString &Name : Names)
            F.AddFile(QStringLiteral("ab(1)"), Name);
        F.Form.DBGrid1->SelectedRows().Clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        F.Form.pmiC2->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), Clipboard);
        QCOMPARE(F.Messages.Texts(), Told);
    }

    // The selected rows are copied whatever the current row holds: a current row without a name
    // or without a path stops nothing. A selected row without a name adds no line and is counted
    // in the message.
    void copyActsOnTheSelectedRows_data()
    {
        QTest::addColumn<QString>("Current");        // what the current row lacks: "name" or "path"
        QTest::addColumn<bool>("CurrentSelected");
        QTest::addColumn<QString>("Clipboard");
        QTest::addColumn<QString>("Told");
        const QString Done = QStringLiteral("已经将文件名复制到剪切板！");
        const QString OneNameless = Done + QStringLiteral("\n有 1 个文件没有文件名，没有复制。");
        QTest::newRow("nameless current row, not selected") << "name" << false << "a.txt\r\nc.txt" << Done;
        QTest::newRow("nameless current row, selected") << "name" << true << "a.txt\r\nc.txt" << OneNameless;
        QTest::newRow("pathless current row, not selected") << "path" << false << "a.txt\r\nc.txt" << Done;
        QTest::newRow("pathless current row, selected") << "path" << true << "a.txt\r\nb.txt\r\nc.txt" << Done;
    }

    void copyActsOnTheSelectedRows()
    {
        QFETCH(QString, Current);
        QFETCH(bool, CurrentSelected);
        QFETCH(QString, Clipboard);
        QFETCH(QString, Told);
        TSignedInForm F;
        F.AddFile(QStringLiteral("ab(1)"), QStringLiteral("a.txt"));
        // The middle row lacks its name or its path.
        F.Form.MemTable1.AppendRecord({QStringLiteral("ab(1)"), Current == QLatin1String("name") ? QString() : QStringLiteral("b.txt"),
                                       1024, QStringLiteral("nick(10001)"), QStringLiteral("2015-03-01 00:00:00"), 3,
                                       QStringLiteral("永不过期"), Current == QLatin1String("path") ? QString() : QStringLiteral("/104/b")});
        F.AddFile(QStringLiteral("ab(1)"), QStringLiteral("c.txt"));
        F.Show();
        SelectFiles(F, CurrentSelected ? std::initializer_list<int>{0, 2, 1} : std::initializer_list<int>{0, 2});
        F.Form.MemTable1.First();
        F.Form.MemTable1.Next();
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        F.Form.pmiC2->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), Clipboard);
        QCOMPARE(F.Messages.Texts(), QStringList{Told});
        // The last row of the list ends current.
        QCOMPARE(F.Form.MemTable1.CurrentIndex(), 2);
    }

    // Selected rows without any name: nothing to copy, the clipboard kept, the user told.
    void copyOfNamelessRowsOnly()
    {
        TSignedInForm F;
        F.AddFile(QStringLiteral("ab(1)"), QString());
        F.AddFile(QStringLiteral("ab(1)"), QString());
        F.Show();
        SelectFiles(F, {0, 1});
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        F.Form.pmiC2->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QCOMPARE(F.Messages.Texts(), QStringList{QStringLiteral("选中的文件都没有文件名，剪切板没有改变。")});
    }

    // A large selection: every selected name once, in the list's order, as listed; the rows
    // between them are not copied.
    void copyOfALargeSelection()
    {
        constexpr int Rows = 30000;
        TSignedInForm F;
        QStringList Expected;
        F.Form.MemTable1.DisableControls();
        for (int I = 0; I < Rows; ++I) {
            const QString Name = (I % 7 == 0 ? QStringLiteral(" ") : QString()) + QStringLiteral("资料_%1.zip").arg(I)
                    + (I % 11 == 0 ? QStringLiteral("  ") : QString());
            F.AddFile(QStringLiteral("ab(1)"), Name);
            if (I % 3 != 0)
                Expected.append(Name);
        }
        F.Form.MemTable1.EnableControls();
        F.Show();
        for (int I = 0; I < Rows; ++I)
            if (I % 3 != 0)
                F.Form.DBGrid1->SelectedRows().Add(F.Form.MemTable1.BookmarkOf(F.Form.MemTable1.RecordAt(I)));
        F.Form.MemTable1.First();
        F.Form.pmiC2->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), Expected.join(QStringLiteral("\r\n")));
        QCOMPARE(F.Messages.Texts(), QStringList{QStringLiteral("已经将文件名复制到剪切板！")});
        QCOMPARE(F.Form.MemTable1.CurrentIndex(), Rows - 1);
    }

    // The narrow group column shows a long group's number whole, the name giving way before it;
    // what fits is shown as it is. Only the drawing changes: the grid's copy, its filter and its
    // find read the whole text.
    void theGroupColumnKeepsTheNumberInSight_data()
    {
        QTest::addColumn<QString>("Qun");
        QTest::addColumn<QString>("Number"); // the end that must be shown; empty: shown whole
        QTest::newRow("short") << QStringLiteral("ab(1)") << QString();
        QTest::newRow("long Chinese name") << QString(300, QChar(0x7fa4)) + QStringLiteral("(123456789)")
                                           << QStringLiteral("(123456789)");
        QTest::newRow("parentheses in the name") << QStringLiteral("户外(周末)活动交流群第二分群(987654)")
                                                 << QStringLiteral("(987654)");
        // Narrow enough unmarked, but each zero-width character shows as a mark of its own width.
        QTest::newRow("zero-width characters in the name")
            << QStringLiteral("群") + QString(30, QChar(0x200B)) + QStringLiteral("(12345678)") << QStringLiteral("(12345678)");
    }

    void theGroupColumnKeepsTheNumberInSight()
    {
        QFETCH(QString, Qun);
        QFETCH(QString, Number);
        TSignedInForm F;
        F.AddFile(Qun, QStringLiteral("a.txt"));
        F.Show();
        TColumn *Group = F.Form.DBGrid1->Columns()[0];
        const QFontMetrics Metrics(F.Form.DBGrid1->font());
        const int Width = Group->ShownWidth() - 6;
        const QString Shown = TFrmMain::ShownQun(TDataGrid::VisibleText(Qun), Metrics, Width);
        if (Number.isEmpty()) {
            QCOMPARE(Shown, Qun);
        } else {
            QVERIFY2(Shown.endsWith(Number), qPrintable(Shown));
            QVERIFY(Shown.contains(QChar(0x2026)));
            QVERIFY(Metrics.horizontalAdvance(Shown) <= Width);
        }
        // What the cell draws.
        QStringList Drawn;
        const TColCellParamsEvent Display = Group->OnGetCellParams;
        Group->OnGetCellParams = [&](TColumn *Sender, bool EditMode, TColCellParams &Params) {
            Display(Sender, EditMode, Params);
            Drawn.append(Params.Text);
        };
        F.Form.DBGrid1->grab();
        QCOMPARE(Drawn, QStringList{Shown});
        Drawn.clear();
        QCOMPARE(F.Form.DBGrid1->CellText(0, Group), TDataGrid::VisibleText(Qun));
        F.Form.DBGrid1->SelectedRows().SetCurrentRowSelected(true);
        F.Form.DBGrid1->CopyToClipboard();
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(TDataGrid::VisibleText(Qun) + QLatin1Char('\t')));
        QVERIFY(!Drawn.isEmpty());
        for (const QString &Text : std::as_const(Drawn))
            QCOMPARE(Text, Qun);
    }

    // Too narrow even for the number: the number, for the grid to end in an ellipsis.
    void aColumnTooNarrowForTheNumberShowsItsStart()
    {
        const QFontMetrics Metrics(QApplication::font());
        QCOMPARE(TFrmMain::ShownQun(QStringLiteral("abcdef(123456789)"), Metrics, 5), QStringLiteral("(123456789)"));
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
