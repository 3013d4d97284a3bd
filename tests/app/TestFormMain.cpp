// The main window as it comes up, its file table and its layout.
#include "platform/widgets/TBookmarkList.h"
#include "platform/widgets/TColumn.h"
#include "platform/widgets/TDBGridColumns.h"
#include "search/TDBGridSearchPanel.h"
#include "search/TDBGridSearchPanelControl.h"
#include "search/TNavFindEdit.h"
#include "platform/data/TField.h"
#include "app/uApplication.h"
#include "app/uFormMain.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitterHandle>
#include <QToolButton>
#include <QtTest>

class TestFormMain : public QObject
{
    Q_OBJECT

private:
    // A file row with the given group and name; the other fields are plain values.
    static void AddFile(TFrmMain &Form, const QString &Qun, const QString &FileName)
    {
        Form.MemTable1.InsertRecord({Qun, FileName, 1024, QStringLiteral("nick(10001)"),
                                     QStringLiteral("2015-03-01 10:00:00"), 3,
                                     QStringLiteral("永不过期"), QStringLiteral("/104/abc")});
    }

private Q_SLOTS:
    void startUpState()
    {
        TFrmMain Form(QStringLiteral("127.0.0.1:1"));
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));

        QVERIFY(Form.isMaximized());
        QCOMPARE(Form.windowTitle(), QStringLiteral("Tolvane V1.06 - By Talvik 2015.03"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), Form.windowTitle());
        // The title is the application's name, not a display name set apart from it: the window
        // system appends such a display name to the caption of every other window, so a hint
        // box would read "提示 — Tolvane ..." instead of "提示".
        QCOMPARE(QCoreApplication::applicationName(), Form.windowTitle());

        // Both tables open and empty, both grids showing nothing.
        QVERIFY(Form.MemTable1.Active() && Form.MemTable2.Active());
        QCOMPARE(Form.MemTable1.RecordCount(), 0);
        QCOMPARE(Form.MemTable2.RecordCount(), 0);
        QCOMPARE(Form.DBGrid1->model()->rowCount(), 0);
        QCOMPARE(Form.DBGrid2->model()->rowCount(), 0);
        QCOMPARE(Form.DBGrid1->DataSet(), &Form.MemTable1);
        QCOMPARE(Form.DBGrid2->DataSet(), &Form.MemTable2);

        // The keyword box is hidden and stays so; the buttons are there.
        QVERIFY(Form.TxtKeyword->isHidden());
        QVERIFY(Form.BtnLogin->isVisible() && Form.BtnClear->isVisible());
        QCOMPARE(Form.BtnLogin->text(), QStringLiteral("登录账号"));
        QCOMPARE(Form.BtnClear->text(), QStringLiteral("清空"));
        QVERIFY(Form.BtnClear->geometry().left() > Form.BtnLogin->geometry().left());
        QCOMPARE(Form.BtnClear->size(), QSize(75, 20));
        QCOMPARE(Form.RzPanel1->height(), 20);
        QCOMPARE(Form.RzStatusBar1->height(), 19);

        // Menus at rest: only the stop item is hidden.
        QCOMPARE(Form.pm1->actions(), (QList<QAction *>{Form.pmiD1, Form.pmiC2}));
        QCOMPARE(Form.pm2->actions(), (QList<QAction *>{Form.pmiC1}));
        QCOMPARE(Form.pm3->actions(), (QList<QAction *>{Form.pmiN1, Form.pmiC3}));
        QVERIFY(!Form.pmiC3->isVisible());
        QVERIFY(Form.pmiD1->isVisible() && Form.pmiC2->isVisible() && Form.pmiC1->isVisible()
                && Form.pmiN1->isVisible());
        QCOMPARE(Form.DBGrid1->PopupMenu(), Form.pm1);
        QCOMPARE(Form.DBGrid2->PopupMenu(), Form.pm3);

        // Both status panes empty.
        QVERIFY(Form.RzStatusPane1->text().isEmpty());
        QVERIFY(Form.RzStatusPane2->text().isEmpty());

        // The form switches each grid's search on.
        for (TDBGrid *Grid : {Form.DBGrid1, Form.DBGrid2}) {
            QVERIFY(Grid->SearchPanel()->Enabled());
            QVERIFY(Grid->SearchPanel()->FilterOnTyping());
        }

        // Nobody is signed in.
        QVERIFY(Form.COOKIE.isEmpty());
        QVERIFY(Form.APP_QQ.isEmpty() && Form.APP_GTK.isEmpty() && Form.DOWDLOADING_FILENAME.isEmpty());
        QVERIFY(Form.IED == nullptr);
        QCOMPARE(Form.WebHost(), QStringLiteral("127.0.0.1:1"));
    }

    void buttonsShowTheirColoursAndHighlightUnderTheMouse()
    {
        TFrmMain Form(QStringLiteral("127.0.0.1:1"));
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        for (TRzButton *Button : {Form.BtnLogin, Form.BtnClear}) {
            const QImage AtRest = Button->grab().toImage();
            QCOMPARE(AtRest.pixelColor(0, 0), QColor(0, 60, 116));
            QCOMPARE(AtRest.pixelColor(4, 10), QColor(244, 244, 240));

            QEnterEvent Enter(QPointF(4, 10), QPointF(4, 10), Button->mapToGlobal(QPointF(4, 10)));
            QApplication::sendEvent(Button, &Enter);
            QVERIFY(Button->IsHot());
            QVERIFY(Button->grab().toImage().pixelColor(4, 10) != QColor(244, 244, 240));

            QEvent Leave(QEvent::Leave);
            QApplication::sendEvent(Button, &Leave);
            QVERIFY(!Button->IsHot());
            QCOMPARE(Button->grab().toImage().pixelColor(4, 10), QColor(244, 244, 240));
        }
    }

    void findEditRaisesButtonClickAndKeyUp()
    {
        TRzButtonEdit Edit;
        Edit.resize(249, 20);
        Edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Edit));
        QSignalSpy Clicks(&Edit, &TRzButtonEdit::OnButtonClick);
        QSignalSpy KeyUps(&Edit, &TRzButtonEdit::OnKeyUp);

        auto *Button = Edit.findChild<QToolButton *>();
        QVERIFY(Button && Button->isVisible());
        QVERIFY(Button->geometry().left() > Edit.width() / 2); // at the right end
        QTest::mouseClick(Button, Qt::LeftButton);
        Edit.ButtonClick();
        QCOMPARE(Clicks.size(), 2);

        QTest::keyClick(&Edit, Qt::Key_Return);
        // A release whose press the box never saw (it closed a message box) is no key-up.
        QTest::keyRelease(&Edit, Qt::Key_A, Qt::NoModifier);
        QCOMPARE(KeyUps.size(), 1);
        QTest::keyClick(&Edit, Qt::Key_A);
        QCOMPARE(KeyUps.size(), 2);
        QCOMPARE(KeyUps.at(0).at(0).toInt(), int(Qt::Key_Return));
        QCOMPARE(KeyUps.at(1).at(0).toInt(), int(Qt::Key_A));
    }

    void popupMenusOpenOnTheirControls()
    {
        TFrmMain Form(QStringLiteral("127.0.0.1:1"));
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        const std::pair<QWidget *, QMenu *> Owners[] = {
            {Form.DBGrid1->viewport(), Form.pm1},
            {Form.RzStatusPane1, Form.pm2},
            {Form.DBGrid2->viewport(), Form.pm3},
        };
        for (const auto &[Control, Menu] : Owners) {
            const QPoint At(5, 5);
            QContextMenuEvent Event(QContextMenuEvent::Mouse, At, Control->mapToGlobal(At));
            QApplication::sendEvent(Control, &Event);
            QTRY_VERIFY(Menu->isVisible());
            Menu->close();
        }
    }

    // The two grids' columns as the user sees them: field, title, shown width (-1 where the
    // column takes up the spare width) and visibility; and what the user may change.
    void gridColumnsAndAllowedOperations()
    {
        TFrmMain Form(QStringLiteral("127.0.0.1:1"));
        Form.resize(1280, 800);
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));

        struct TShown { const char *Field; const char *Title; int Width; bool Visible; };
        const auto Check = [](TDBGrid *Grid, std::initializer_list<TShown> Expected) {
            QCOMPARE(Grid->Columns().Count(), int(Expected.size()));
            int I = 0;
            for (const TShown &E : Expected) {
                const TColumn *Column = Grid->Columns()[I++];
                QCOMPARE(Column->FieldName(), QString::fromLatin1(E.Field));
                QCOMPARE(Column->Title().Caption(), QString::fromUtf8(E.Title));
                QCOMPARE(Column->Visible(), E.Visible);
                if (E.Visible && E.Width >= 0)
                    QCOMPARE(Column->ShownWidth(), E.Width);
                if (E.Width < 0)
                    QVERIFY(Column->AutoFitColWidth());
            }
        };
        Check(Form.DBGrid2, {{"Qun", "群", 200, false}, {"QunName", "群名称", -1, true},
                             {"QunID", "群号", 67, true}, {"C", "C", 20, true}});
        Check(Form.DBGrid1, {{"Qun", "群", 140, true}, {"FileName", "文件名", -1, true},
                             {"FileSize", "文件大小", 80, true}, {"Uploador", "上传者", 100, true},
                             {"CreateTime", "上传时间", 120, true}, {"DownTimes", "下载次数", 60, true},
                             {"ExpireTime", "过期时间", 120, true}, {"URL", "URL", 0, false}});
        QVERIFY(Form.DBGrid1->Columns()[0]->ReadOnly());
        QVERIFY(Form.DBGrid2->Columns()[3]->Checkboxes());
        QCOMPARE(Form.DBGrid1->AllowedOperations(), TDBGridAllowedOperations());
        QCOMPARE(Form.DBGrid2->AllowedOperations(), TDBGridAllowedOperations(alopUpdate));
    }

    void clearFileListEmptiesTheTableOnly()
    {
        TFrmMain Form(QStringLiteral("127.0.0.1:1"));
        Form.ClearFileList(); // on an empty table: nothing to do, nothing breaks
        QCOMPARE(Form.MemTable1.RecordCount(), 0);

        Form.MemTable2.InsertRecord({10001, QStringLiteral("ab"), true, QStringLiteral("ab(10001)")});
        for (int I = 0; I < 3; ++I)
            AddFile(Form, QStringLiteral("ab(10001)"), QStringLiteral("file%1.txt").arg(I));
        QCOMPARE(Form.DBGrid1->model()->rowCount(), 3);
        Form.DBGrid1->SelectedRows().SetCurrentRowSelected(true);

        Form.ClearFileList();
        QCOMPARE(Form.MemTable1.RecordCount(), 0);
        QCOMPARE(Form.DBGrid1->model()->rowCount(), 0);
        QCOMPARE(Form.MemTable1.FieldCount(), 8);
        QVERIFY(Form.MemTable1.Active());
        // The group table and its tick are not touched.
        QCOMPARE(Form.MemTable2.RecordCount(), 1);
        QVERIFY(Form.MemTable2.FieldByName(QStringLiteral("C"))->AsBoolean());

        // The table takes rows again.
        AddFile(Form, QStringLiteral("ab(10001)"), QStringLiteral("again.txt"));
        QCOMPARE(Form.MemTable1.RecordCount(), 1);
    }

    void clearFileListRemovesFilteredRowsAndKeepsTheFilter()
    {
        TFrmMain Form(QStringLiteral("127.0.0.1:1"));
        AddFile(Form, QStringLiteral("ab(10001)"), QStringLiteral("report.doc"));
        AddFile(Form, QStringLiteral("ab(10001)"), QStringLiteral("photo.jpg"));
        AddFile(Form, QStringLiteral("ab(10001)"), QStringLiteral("REPORT-2.doc"));
        TDBGridSearchPanel *Panel = Form.DBGrid1->SearchPanel();
        Panel->SetSearchingText(QStringLiteral("report"));
        Form.DBGrid1->ApplySearchFilter(QStringLiteral("report"));
        QCOMPARE(Form.MemTable1.RecordCount(), 2); // photo.jpg is hidden, not gone

        Form.ClearFileList();
        QCOMPARE(Form.MemTable1.RecordCount(), 0);
        QVERIFY(Form.DBGrid1->FilterObj() != nullptr);
        QCOMPARE(Panel->SearchingText(), QStringLiteral("report"));

        // The hidden row went too: cancelling the filter shows nothing.
        Form.DBGrid1->CancelSearchFilter();
        QCOMPARE(Form.MemTable1.RecordCount(), 0);
    }

    // What the user does in the running program: Ctrl+F in the file grid puts the keyboard into
    // its search box, each typed character narrows the rows, Esc clears the box and the filter.
    void keywordSearchFromTheFileGrid()
    {
        TFrmMain Form(QStringLiteral("127.0.0.1:1"));
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        AddFile(Form, QStringLiteral("ab(10001)"), QStringLiteral("report.doc"));
        AddFile(Form, QStringLiteral("ab(10001)"), QStringLiteral("photo.jpg"));
        AddFile(Form, QStringLiteral("ab(10001)"), QStringLiteral("会议纪要.docx"));
        TDBGrid *Grid = Form.DBGrid1;
        TNavFindEdit *Box = Grid->SearchPanelControl()->FindEditor();
        QVERIFY(Box->isVisible());

        Grid->setFocus();
        QTRY_VERIFY(Grid->hasFocus());
        QTest::keyClick(Grid, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(Box->hasFocus());

        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("RE"));
        QCOMPARE(Form.MemTable1.RecordCount(), 1);
        QCOMPARE(Form.MemTable1.FieldByName(QStringLiteral("FileName"))->AsString(),
                 QStringLiteral("report.doc"));
        QCOMPARE(Grid->model()->rowCount(), 1);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(Box->Text().isEmpty());
        QVERIFY(Grid->SearchPanel()->SearchingText().isEmpty());
        QCOMPARE(Form.MemTable1.RecordCount(), 3);
        QTRY_VERIFY(Grid->hasFocus());
    }

    // A name with a direction override, an isolate or a zero-width space shows "_" in their
    // places, and typing that shown name into the search box finds its row, with the highlight
    // on it.
    void hiddenCharactersInNamesShowAndAreFoundAsShown_data()
    {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QString>("Shown");
        QTest::newRow("override") << QStringLiteral("abc\u202Etxt.exe") << QStringLiteral("abc_txt.exe");
        QTest::newRow("isolate") << QStringLiteral("report\u2066gpj\u2069.exe") << QStringLiteral("report_gpj_.exe");
        QTest::newRow("zero-width space") << QStringLiteral("in\u200Bvoice.pdf") << QStringLiteral("in_voice.pdf");
    }

    void hiddenCharactersInNamesShowAndAreFoundAsShown()
    {
        QFETCH(QString, Name);
        QFETCH(QString, Shown);
        TFrmMain Form(QStringLiteral("127.0.0.1:1"));
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        AddFile(Form, QStringLiteral("ab(10001)"), QStringLiteral("abc.exe"));
        AddFile(Form, QStringLiteral("ab(10001)"), Name);
        AddFile(Form, QStringLiteral("ab(10001)"), QStringLiteral("photo.jpg"));
        TDBGrid *Grid = Form.DBGrid1;
        TColumn *NameColumn = Grid->Columns().FindByFieldName(QStringLiteral("FileName"));
        QVERIFY(NameColumn);
        QCOMPARE(Grid->CellText(1, NameColumn), Shown);

        Grid->setFocus();
        QTRY_VERIFY(Grid->hasFocus());
        QTest::keyClick(Grid, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(Grid->SearchPanelControl()->FindEditor()->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), Shown);
        QCOMPARE(Form.MemTable1.RecordCount(), 1);
        QCOMPARE(Form.MemTable1.FieldByName(QStringLiteral("FileName"))->AsString(), Name);
        QCOMPARE(Grid->CellText(0, NameColumn), Shown);
        // The whole shown name is marked as found in its cell.
        const QRect Cell = Grid->visualRect(Grid->model()->index(0, NameColumn->Index()));
        const QImage Image = Grid->viewport()->grab(Cell).toImage();
        int Marked = 0; // pixel columns with the highlight in them
        for (int X = 0; X < Image.width(); ++X) {
            for (int Y = 0; Y < Image.height(); ++Y) {
                if (Image.pixelColor(X, Y) == QColor(255, 222, 96)) {
                    ++Marked;
                    break;
                }
            }
        }
        QVERIFY2(Marked >= Grid->fontMetrics().horizontalAdvance(Shown) - 2, qPrintable(QString::number(Marked)));
    }

    // What a request or a match needs is stored whole, however long: the group's Qun text in both
    // tables, a file's name and its path. A text that is only shown is cut to its field's size.
    void longTextIsStoredWholeWhereItIsNeeded()
    {
        TFrmMain Form(QStringLiteral("127.0.0.1:1"));
        QString Long;
        for (int I = 0; I < 600; ++I)
            Long += QLatin1Char(char('a' + I % 26));
        const QString Qun = Long + QStringLiteral("(10001)");
        Form.MemTable2.AppendRecord({10001, Long, false, Qun});
        Form.MemTable1.AppendRecord({Qun, Long, 1, Long, QStringLiteral("2015-03-01 10:00:00"), 1,
                                     QStringLiteral("永不过期"), QStringLiteral("/104/") + Long});
        const auto Text = [](const TMemTable &Table, const char *Field) {
            return Table.FieldByName(QLatin1String(Field))->AsString();
        };
        QCOMPARE(Text(Form.MemTable2, "Qun"), Qun);
        QCOMPARE(Text(Form.MemTable1, "Qun"), Qun);
        QCOMPARE(Text(Form.MemTable1, "FileName"), Long);
        QCOMPARE(Text(Form.MemTable1, "URL"), QStringLiteral("/104/") + Long);
        QCOMPARE(Text(Form.MemTable2, "QunName"), Long.left(128));
        QCOMPARE(Text(Form.MemTable1, "Uploador"), Long.left(255));
    }

    // In a window narrower than the file grid's columns need, the file name keeps a readable
    // width and the grid scrolls sideways to the other columns; in a wide one the name takes
    // up the spare width and nothing scrolls.
    void fileNameKeepsAReadableWidth_data()
    {
        QTest::addColumn<QSize>("Size");
        QTest::addColumn<bool>("Scrolls");
        QTest::newRow("the designed client area") << QSize(687, 389) << true;
        QTest::newRow("800 x 500") << QSize(800, 500) << true;
        QTest::newRow("1280 x 800") << QSize(1280, 800) << false;
    }

    void fileNameKeepsAReadableWidth()
    {
        QFETCH(QSize, Size);
        QFETCH(bool, Scrolls);
        TFrmMain Form(QStringLiteral("127.0.0.1:1"));
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        Form.showNormal();
        Form.resize(Size);
        QTRY_COMPARE(Form.width(), Size.width());
        TDBGrid *Grid = Form.DBGrid1;
        const TColumn *Name = Grid->Columns()[1];
        QVERIFY2(Name->ShownWidth() >= 150, qPrintable(QString::number(Name->ShownWidth())));
        QCOMPARE(Grid->horizontalHeader()->sectionSize(1), Name->ShownWidth());
        QScrollBar *Bar = Grid->horizontalScrollBar();
        QCOMPARE(Bar->maximum() > 0, Scrolls);
        if (!Scrolls)
            return;
        QVERIFY(Bar->isVisible());
        // Scrolled to the end, the last column's right edge is in view.
        Bar->setValue(Bar->maximum());
        const int Last = Grid->Columns()[6]->Index();
        QCOMPARE(Grid->horizontalHeader()->sectionViewportPosition(Last) + Grid->horizontalHeader()->sectionSize(Last),
                 Grid->viewport()->width());
    }

    void groupPaneKeepsItsWidthUntilDragged()
    {
        TFrmMain Form(QStringLiteral("127.0.0.1:1"));
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        QCOMPARE(Form.GroupPane->width(), 244);
        QCOMPARE(Form.DBGrid2->width(), 244);

        Form.showNormal();
        for (const QSize &Size : {QSize(1000, 700), QSize(500, 300), QSize(790, 590)}) {
            Form.resize(Size);
            QTRY_COMPARE(Form.width(), Size.width());
            QCOMPARE(Form.GroupPane->width(), 244);
            QCOMPARE(Form.FilePane->width(), Size.width() - 244 - 4);
        }

        // The user drags the bar 56 pixels to the right; the new width is then kept.
        QSplitterHandle *Bar = Form.RzSplitter1->handle(1);
        QCOMPARE(Bar->width(), 4);
        const QPoint Grip(2, Bar->height() / 2);
        QTest::mousePress(Bar, Qt::LeftButton, {}, Grip);
        QTest::mouseMove(Bar, Grip + QPoint(56, 0));
        QTest::mouseRelease(Bar, Qt::LeftButton, {}, Grip + QPoint(56, 0));
        QCOMPARE(Form.GroupPane->width(), 300);
        Form.resize(1000, 700);
        QTRY_COMPARE(Form.width(), 1000);
        QCOMPARE(Form.GroupPane->width(), 300);
    }
};

int main(int argc, char *argv[])
{
    TApplication Application(argc, argv);
    TestFormMain Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "TestFormMain.moc"
