// The main window under real key and mouse input: a key release acts only after its own press,
// Tab goes round every control, the menu key and a right click open the grids' menus where the
// user looks, the file commands act on the highlighted row, and closing the window while a
// request waits ends the program at once.
#include "tests/app_files/FileListFixture.h"

#include "app/uApplication.h"
#include "search/TDBGridSearchPanelControl.h"
#include "search/TNavFindEdit.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>

class TestWindowKeys : public QObject
{
    Q_OBJECT

private:
    static QWidget *SearchBox(TDBGrid *Grid) { return Grid->SearchPanelControl()->FindEditor(); }

    static QPoint Cell(TDBGrid *Grid, int Row, int Column)
    {
        return Grid->visualRect(Grid->model()->index(Row, Column)).center();
    }

    // A listing of group 1 ("G(1)") with the given files, through a double-click on the group.
    static void ListGroup(TSignedInForm &F, const QList<QByteArray> &Names)
    {
        F.Server.SetAnswer(QStringLiteral("1"), NamedAnswer(Names));
        F.AddGroup(1, QStringLiteral("G"));
        F.DoubleClickGroup(0);
        QCOMPARE(F.FileNames().size(), Names.size());
    }

    // The menu that is open now, closed; null when none is.
    static QMenu *TakeOpenMenu()
    {
        auto *Menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (Menu)
            Menu->close();
        return Menu;
    }

private Q_SLOTS:
    void cleanup()
    {
        while (TakeOpenMenu()) {
        }
    }

    // Space on a group lists it; the listing reports a bad item in a real message box, which the
    // user closes with Enter. The box takes the press; the release then reaches the group grid,
    // which must not take it for a key of its own (it would untick the group again).
    void aReleaseWithoutItsPressDoesNothing()
    {
        TSignedInForm F;
        TItem Bad = TItem::Named("bad.txt");
        Bad.WithoutUploadUin = true;
        F.Server.SetAnswer(QStringLiteral("1"), Answer({TItem::Named("a.txt"), Bad}));
        F.AddGroup(1, QStringLiteral("G"));
        F.Show();
        F.Form.DBGrid2->setFocus();
        QTRY_VERIFY(F.Form.DBGrid2->hasFocus());

        bool Closed = false;
        F.Messages.OnBox = [&Closed](const TMessageBoxRequest &Request) {
            QMessageBox Box(QMessageBox::Information, QString(), Request.Text, QMessageBox::Ok);
            QTimer::singleShot(0, &Box, [&Box, &Closed] {
                QTest::keyPress(&Box, Qt::Key_Return);
                Closed = !Box.isVisible();
            });
            Box.exec();
        };
        QTest::keyClick(F.Form.DBGrid2, Qt::Key_Space);
        QVERIFY(Closed);
        QCOMPARE(F.Messages.Requests.size(), 1);
        QCOMPARE(F.Ticks(), QStringList{"True"});
        QCOMPARE(F.FileNames(), QStringList{"a.txt"});

        QTest::keyRelease(F.Form.DBGrid2, Qt::Key_Return);
        QCOMPARE(F.Ticks(), QStringList{"True"});
        QCOMPARE(F.FileNames(), QStringList{"a.txt"});
        QCOMPARE(F.Server.AskedGroups(), QStringList{"1"});

        // A press and its release still untick it.
        F.Form.DBGrid2->setFocus();
        QTest::keyClick(F.Form.DBGrid2, Qt::Key_Return);
        QCOMPARE(F.Ticks(), QStringList{"False"});
        QVERIFY(F.FileNames().isEmpty());
    }

    // A press that went to the grid before the focus moved away (and back) is forgotten: its
    // release acts nowhere.
    void aPressBeforeTheFocusLeftIsForgotten()
    {
        TSignedInForm F;
        F.AddGroup(1, QStringLiteral("G"));
        F.Show();
        F.Form.DBGrid2->setFocus();
        QTRY_VERIFY(F.Form.DBGrid2->hasFocus());
        QTest::keyPress(F.Form.DBGrid2, Qt::Key_Space);
        F.Form.BtnClear->setFocus();
        QTRY_VERIFY(F.Form.BtnClear->hasFocus());
        F.Form.DBGrid2->setFocus();
        QTRY_VERIFY(F.Form.DBGrid2->hasFocus());
        QTest::keyRelease(F.Form.DBGrid2, Qt::Key_Space);
        QCOMPARE(F.Ticks(), QStringList{"False"});
        QCOMPARE(F.Server.RequestCount(), 0);
    }

    // Tab from each control reaches the next one in reading order and comes back round; Shift+Tab
    // goes the other way. Rows in both grids, as in use.
    void tabGoesRoundEveryControl()
    {
        TSignedInForm F;
        ListGroup(F, {"a.txt", "b.txt"});
        F.Show();
        const QList<QWidget *> Ring{SearchBox(F.Form.DBGrid2), F.Form.DBGrid2, F.Form.BtnLogin,
                                    F.Form.BtnClear,           SearchBox(F.Form.DBGrid1), F.Form.DBGrid1};
        const auto Name = [&Ring](QWidget *W) {
            const char *Names[] = {"group box", "group grid", "sign-in", "clear", "file box", "file grid"};
            const qsizetype I = Ring.indexOf(W);
            return QString::fromLatin1(I < 0 ? (W ? W->metaObject()->className() : "nothing") : Names[I]);
        };
        F.Form.DBGrid2->SetSearchEditorMode(true);
        QTRY_COMPARE(Name(QApplication::focusWidget()), Name(Ring[0]));
        for (int Step = 1; Step <= 2 * Ring.size(); ++Step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(Name(QApplication::focusWidget()), Name(Ring[Step % Ring.size()]));
        }
        for (int Step = 2 * int(Ring.size()) - 1; Step >= 0; --Step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QTRY_COMPARE(Name(QApplication::focusWidget()), Name(Ring[Step % Ring.size()]));
        }
        // A search box left by Tab is out of search editor mode; the grids keep their rows.
        QVERIFY(!F.Form.DBGrid1->SearchEditorMode());
        QCOMPARE(F.FileNames().size(), 2);

        // A disabled grid (its listing waits) is passed over, its box too.
        F.Form.DBGrid2->setEnabled(false);
        F.Form.BtnClear->setFocus();
        QTRY_VERIFY(F.Form.BtnClear->hasFocus());
        QTest::keyClick(F.Form.BtnClear, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(Name(QApplication::focusWidget()), QStringLiteral("sign-in"));
    }

    // The menu key, and a context menu event from the keyboard, open the grid's menu just below
    // its current row, wherever the pointer is.
    void menuKeyOpensTheMenuAtTheCurrentRow()
    {
        TSignedInForm F;
        for (int I = 0; I < 8; ++I)
            F.AddFile(QStringLiteral("G(1)"), QStringLiteral("f%1.txt").arg(I));
        F.Show();
        TDBGrid *Grid = F.Form.DBGrid1;
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Cell(Grid, 5, 1));
        QCOMPARE(F.Form.MemTable1.CurrentIndex(), 5);
        const QRect Row = Grid->visualRect(Grid->model()->index(5, 1));
        const QPoint Below = Grid->viewport()->mapToGlobal(QPoint(Row.left(), Row.bottom()));

        for (int Way = 0; Way < 2; ++Way) {
            if (Way == 0) {
                QTest::keyClick(Grid, Qt::Key_Menu);
            } else {
                QContextMenuEvent Event(QContextMenuEvent::Keyboard, Grid->viewport()->rect().center(),
                                        Grid->viewport()->mapToGlobal(Grid->viewport()->rect().center()));
                QApplication::sendEvent(Grid->viewport(), &Event);
            }
            QTRY_VERIFY(F.Form.pm1->isVisible());
            QVERIFY2(qAbs(F.Form.pm1->geometry().top() - Below.y()) <= 2,
                     qPrintable(QStringLiteral("menu at %1, row ends at %2").arg(F.Form.pm1->geometry().top()).arg(Below.y())));
            QVERIFY(qAbs(F.Form.pm1->geometry().left() - Below.x()) <= 2);
            F.Form.pm1->close();
        }
    }

    // Right after a listing the first row is highlighted as current but nothing is selected. A
    // right click on another row makes that row current and selects it, and the menu's commands
    // act on it; a right click with rows selected leaves the selection as it is.
    void rightClickPicksTheRowTheMenuActsOn()
    {
        TSignedInForm F;
        F.Show();
        ListGroup(F, {"c.txt", "b.txt", "a.txt"});
        TDBGrid *Grid = F.Form.DBGrid1;
        QCOMPARE(Grid->SelectedRows().Count(), 0);

        QTest::mouseClick(Grid->viewport(), Qt::RightButton, {}, Cell(Grid, 1, 1));
        QCOMPARE(F.Form.MemTable1.CurrentIndex(), 1);
        QCOMPARE(Grid->SelectedRows().Count(), 1);
        QVERIFY(Grid->SelectedRows().CurrentRowSelected());
        const QString Picked = F.FileNames().at(1);
        F.Form.pmiC2->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), Picked);

        // Two rows selected: a right click on one of them moves the current row there, the
        // selection stays and the copy takes both.
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, {}, Cell(Grid, 0, 1));
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, Qt::ControlModifier, Cell(Grid, 1, 1));
        QTest::mouseClick(Grid->viewport(), Qt::RightButton, {}, Cell(Grid, 0, 1));
        QCOMPARE(F.Form.MemTable1.CurrentIndex(), 0);
        QCOMPARE(Grid->SelectedRows().Count(), 2);
        F.Form.pmiC2->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), F.FileNames().at(0) + QStringLiteral("\r\n") + F.FileNames().at(1));

        // A right click on a row outside the selection: that row alone is what the menu acts on,
        // not the rows highlighted before it.
        QTest::mouseClick(Grid->viewport(), Qt::RightButton, {}, Cell(Grid, 2, 1));
        QCOMPARE(F.Form.MemTable1.CurrentIndex(), 2);
        QCOMPARE(Grid->SelectedRows().Count(), 1);
        QVERIFY(Grid->SelectedRows().CurrentRowSelected());
        F.Form.pmiC2->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), F.FileNames().at(2));

        // The group grid the same way: its command then flips the group clicked.
        F.AddGroup(2, QStringLiteral("H"));
        F.Form.DBGrid2->SelectedRows().Clear();
        QTest::mouseClick(F.Form.DBGrid2->viewport(), Qt::RightButton, {}, F.GroupCell(1, 1));
        QCOMPARE(F.Form.MemTable2.CurrentIndex(), 1);
        QCOMPARE(F.Form.DBGrid2->SelectedRows().Count(), 1);
    }

    // Closing the window while a listing waits for an answer that never comes: the wait ends at
    // once, the flow finishes its end steps, and the program's event loop quits.
    void closingTheWindowEndsAWaitingRequest()
    {
        TSignedInForm F;
        F.AddGroup(1, QStringLiteral("G"));
        F.Show();
        F.Server.Close();
        QElapsedTimer Clock;
        qint64 ClosedAt = -1;
        F.WhenRequested(1, [&] {
            ClosedAt = Clock.elapsed();
            F.Form.close();
        });
        // Should the wait not end, the server answers after a while, so that the test fails
        // rather than hangs.
        QTimer Rescue;
        Rescue.setSingleShot(true);
        QObject::connect(&Rescue, &QTimer::timeout, [&F] { F.Server.Open(); });
        Rescue.start(5000);
        QTimer::singleShot(0, &F.Form, [&F] { F.DoubleClickGroup(0); });
        const bool QuitsOnClose = QApplication::quitOnLastWindowClosed();
        QApplication::setQuitOnLastWindowClosed(true);
        Clock.start();
        QApplication::exec();
        const qint64 EndedAt = Clock.elapsed();
        QApplication::setQuitOnLastWindowClosed(QuitsOnClose);
        QVERIFY(ClosedAt >= 0);
        QVERIFY2(EndedAt - ClosedAt < 1500, qPrintable(QStringLiteral("%1 ms after the close").arg(EndedAt - ClosedAt)));
        QVERIFY(Rescue.isActive());
        // The grids were given back.
        QVERIFY(F.Form.DBGrid2->isEnabled());
        QVERIFY(F.Form.DBGrid1->isEnabled());
        QVERIFY(!F.Form.DBGrid1->LayoutLocked());
    }
};

int main(int argc, char *argv[])
{
    TApplication Application(argc, argv);
    TestWindowKeys Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "TestWindowKeys.moc"
