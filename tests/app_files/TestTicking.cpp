// Ticking and unticking groups (check box, double-click, Enter and Space, the multi-toggle and
// its stop command), "清空", and what the user may do while a listing waits for its answer.
#include "tests/app_files/FileListFixture.h"

#include "app/uApplication.h"
#include "tests/support/ListingFailures.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QSignalSpy>

namespace {

const QString RunDone = QStringLiteral("“勾选/取消”操作已经成功完成！");
const QString SignInAgain = QStringLiteral("\n登录可能已经过期，请按“登录账号”重新登录。");
const QString RunUnticked = QStringLiteral("\n\n未能列出文件的群没有勾选。");

// The message for the file list of group Qun that did not come.
QString FileListFailed(const QString &Qun, const TListingFailure &Failure)
{
    return QStringLiteral("未能获取群“%1”的文件列表：%2。").arg(Qun, Failure.Why)
            + (Failure.SignInHint ? SignInAgain : QString());
}

void AddFailures()
{
    QTest::addColumn<int>("Failure");
    const QList<TListingFailure> Failures = ListingFailures();
    for (int I = 0; I < Failures.size(); ++I)
        QTest::newRow(Failures[I].Name) << I;
}

// The three groups most cases use and the answers for them.
void AddThreeGroups(TSignedInForm &F)
{
    F.AddGroup(1, QStringLiteral("ab"));
    F.AddGroup(5, QStringLiteral("cd"));
    F.AddGroup(7, QStringLiteral("ef"));
    F.Server.SetAnswer(QStringLiteral("1"), NamedAnswer({"ab-1", "ab-2"}));
    F.Server.SetAnswer(QStringLiteral("5"), NamedAnswer({"cd-1"}));
    F.Server.SetAnswer(QStringLiteral("7"), NamedAnswer({"ef-1"}));
}

// The three groups, the file list of the middle one ("cd", 5) answered by Failed.
void AddThreeGroupsTheMiddleFailing(TSignedInForm &F, const TListingFailure &Failed)
{
    AddThreeGroups(F);
    F.Server.SetReply(QStringLiteral("5"), Failed.Reply);
}

void CheckMenusAtRest(TSignedInForm &F)
{
    QVERIFY(F.Form.pmiN1->isVisible());
    QVERIFY(!F.Form.pmiC3->isVisible());
}

// Every ticked group has file rows and no unticked one has (the groups of these tests all have
// files to list).
void CheckTicksMatchRows(TSignedInForm &F)
{
    const QStringList Groups = TSignedInForm::Column(F.Form.MemTable2, QStringLiteral("Qun"));
    const QStringList Ticks = F.Ticks();
    const QStringList Files = F.FileGroups();
    for (int I = 0; I < Groups.size(); ++I)
        QVERIFY2((Ticks[I] == QLatin1String("True")) == Files.contains(Groups[I]), qPrintable(Groups[I]));
}

void CheckGridsAtRest(TSignedInForm &F)
{
    QVERIFY(F.Form.DBGrid2->isEnabled());
    QVERIFY(F.Form.DBGrid1->isEnabled());
    QVERIFY(!F.Form.DBGrid1->LayoutLocked());
    QVERIFY(!F.Form.DBGrid2->LayoutLocked());
    QCOMPARE(F.Form.MemTable2.State(), TDataSetState::dsBrowse);
    CheckMenusAtRest(F);
}

} // namespace

class TestTicking : public QObject
{
    Q_OBJECT

private:
    // Ticks or unticks group row Row the way the user chose.
    static void Toggle(TSignedInForm &F, const QString &Way, int Row)
    {
        if (Way == QLatin1String("check box")) {
            F.ClickTick(Row);
            return;
        }
        if (Way == QLatin1String("double-click")) {
            F.DoubleClickGroup(Row);
            return;
        }
        F.ClickGroup(Row);
        F.Form.DBGrid2->setFocus();
        const std::pair<const char *, std::pair<Qt::Key, Qt::KeyboardModifiers>> Keys[] = {
            {"Enter", {Qt::Key_Return, Qt::NoModifier}},
            {"Space", {Qt::Key_Space, Qt::NoModifier}},
            {"Ctrl+Space", {Qt::Key_Space, Qt::ControlModifier}},
            {"Shift+Enter", {Qt::Key_Return, Qt::ShiftModifier}},
            {"Ctrl+Shift+Enter", {Qt::Key_Enter, Qt::ControlModifier | Qt::ShiftModifier}},
        };
        for (const auto &[Name, Key] : Keys) {
            if (Way == QLatin1String(Name)) {
                QTest::keyClick(F.Form.DBGrid2, Key.first, Key.second);
                return;
            }
        }
        QFAIL("unknown way");
    }

    static void AddWays()
    {
        QTest::addColumn<QString>("Way");
        for (const char *Way : {"check box", "double-click", "Enter", "Space", "Ctrl+Space", "Shift+Enter", "Ctrl+Shift+Enter"})
            QTest::newRow(Way) << QString::fromLatin1(Way);
    }

    // Selects group rows From to To as a click and a Shift+click do.
    static void SelectGroups(TSignedInForm &F, int From, int To)
    {
        F.ClickGroup(From);
        if (To != From)
            F.ClickGroup(To, Qt::ShiftModifier);
    }

private Q_SLOTS:
    // Unticking "ab(1)" leaves the rows of "ab(12)", of "AB(1)" and of "ab(1) " in their order.
    void untickingRemovesExactlyTheGroupsRows()
    {
        TSignedInForm F;
        F.AddGroup(1, QStringLiteral("ab"), true);
        F.AddGroup(12, QStringLiteral("ab"), true);
        F.AddFile(QStringLiteral("ab(1)"), QStringLiteral("f1"));
        F.AddFile(QStringLiteral("ab(12)"), QStringLiteral("g1"));
        F.AddFile(QStringLiteral("cd(5)"), QStringLiteral("h1"));
        F.AddFile(QStringLiteral("ab(1)"), QStringLiteral("f2"));
        F.AddFile(QStringLiteral("AB(1)"), QStringLiteral("x"));
        F.AddFile(QStringLiteral("ab(1) "), QStringLiteral("y"));
        F.AddFile(QStringLiteral("ab(12)"), QStringLiteral("g2"));
        F.Show();
        F.ClickTick(0);
        QCOMPARE(F.FileNames(), QStringList({"g1", "h1", "x", "y", "g2"}));
        QCOMPARE(F.Ticks(), QStringList({"False", "True"}));
        QCOMPARE(F.Server.RequestCount(), 0);
        CheckGridsAtRest(F);
    }

    // A group with a very long name keeps its number: in the text its rows are matched by, in the
    // message of a listing that failed (the name cut there, the number not), and in the request
    // for a file's download address.
    void aLongNamedGroupKeepsItsNumber()
    {
        TSignedInForm F;
        const QString Name = QString(300, QChar(0x7fa4)); // "群" 300 times
        const QString Qun = Name + QStringLiteral("(123456789)");
        F.AddGroup(123456789, Name);
        QCOMPARE(TSignedInForm::Column(F.Form.MemTable2, QStringLiteral("Qun")), QStringList{Qun});
        F.Show();

        F.Server.SetAnswer(QStringLiteral("123456789"), R"({"ec":1})");
        F.Form.DBGrid2DblClick();
        QCOMPARE(F.Messages.Requests.size(), 1);
        const QString Told = F.Messages.Requests.first().Text;
        QVERIFY2(Told.contains(QStringLiteral("(123456789)”的文件列表")), qPrintable(Told));
        QVERIFY2(Told.size() < 200, qPrintable(Told));

        F.Server.SetAnswer(QStringLiteral("123456789"), NamedAnswer({"long.txt"}));
        F.Form.DBGrid2DblClick();
        QCOMPARE(F.FileGroups(), QStringList{Qun});
        QCOMPARE(F.Ticks(), QStringList{QStringLiteral("True")});

        QTemporaryDir Folder;
        F.Form.ExecSaveDialog = [&] {
            F.Form.dlgSave1->selectFile(Folder.filePath(QStringLiteral("long.txt")));
            return true;
        };
        F.Form.MemTable1.First();
        F.Form.DBGrid1->SelectedRows().Clear();
        F.Form.pmiD1->trigger();
        QList<QUrlQuery> Asked;
        for (const RecordedRequest &Request : F.Server.Server().Requests())
            if (Request.Target.startsWith("/cgi-bin/group_share_get_downurl?"))
                Asked.append(QUrlQuery(QUrl(QString::fromLatin1(Request.Target)).query()));
        QCOMPARE(Asked.size(), 1);
        QCOMPARE(Asked.first().queryItemValue(QStringLiteral("groupid")), QStringLiteral("123456789"));
        QCOMPARE(Asked.first().queryItemValue(QStringLiteral("pa"), QUrl::FullyDecoded), QStringLiteral("/104/long.txt"));
        QVERIFY(QFile::exists(Folder.filePath(QStringLiteral("long.txt"))));
    }

    // Two groups whose long names share their first 300 characters keep their files apart:
    // unticking one takes its rows alone.
    void groupsSharingALongPrefixKeepTheirFilesApart()
    {
        TSignedInForm F;
        const QString Prefix(300, QLatin1Char('g'));
        F.AddGroup(1, Prefix + QStringLiteral("甲"));
        F.AddGroup(2, Prefix + QStringLiteral("乙"));
        F.Server.SetAnswer(QStringLiteral("1"), NamedAnswer({"one-a", "one-b"}));
        F.Server.SetAnswer(QStringLiteral("2"), NamedAnswer({"two-a"}));
        F.Show();
        F.Form.MemTable2.First();
        F.Form.DBGrid2DblClick();
        F.Form.MemTable2.Last();
        F.Form.DBGrid2DblClick();
        QCOMPARE(F.FileNames(), QStringList({"two-a", "one-b", "one-a"}));
        QCOMPARE(F.Ticks(), QStringList({"True", "True"}));

        F.Form.MemTable2.First();
        F.Form.DBGrid2DblClick();
        QCOMPARE(F.FileNames(), QStringList{QStringLiteral("two-a")});
        QCOMPARE(F.FileGroups(), QStringList{Prefix + QStringLiteral("乙(2)")});
        QCOMPARE(F.Ticks(), QStringList({"False", "True"}));
        QVERIFY(F.Messages.Requests.isEmpty());
    }

    // Every way of ticking lists the group's files, the file grid's keyword emptied and its filter
    // gone; the same way again unticks it and takes its rows away.
    void everyWayTicksAndUnticks_data() { AddWays(); }

    void everyWayTicksAndUnticks()
    {
        QFETCH(QString, Way);
        TSignedInForm F;
        F.AddGroup(5, QStringLiteral("cd"), true);
        F.AddGroup(1, QStringLiteral("ab"));
        F.Server.SetAnswer(QStringLiteral("1"), NamedAnswer({"ab-1", "ab-2"}));
        F.AddFile(QStringLiteral("cd(5)"), QStringLiteral("keep.txt"));
        F.AddFile(QStringLiteral("cd(5)"), QStringLiteral("other.doc"));
        F.Show();
        TSignedInForm::TypeKeyword(F.Form.DBGrid1, QStringLiteral("keep"));
        QCOMPARE(F.FileNames(), QStringList{"keep.txt"});

        Toggle(F, Way, 1);
        QCOMPARE(F.Server.AskedGroups(), QStringList{"1"});
        QCOMPARE(F.FileNames(), QStringList({"ab-2", "ab-1", "keep.txt", "other.doc"}));
        QVERIFY(F.Form.DBGrid1->SearchPanel()->SearchingText().isEmpty());
        QVERIFY(F.Form.DBGrid1->FilterObj() == nullptr);
        QCOMPARE(F.Ticks(), QStringList({"True", "True"}));
        CheckGridsAtRest(F);

        TSignedInForm::TypeKeyword(F.Form.DBGrid1, QStringLiteral("ab-1"));
        Toggle(F, Way, 1);
        QCOMPARE(F.Server.RequestCount(), 1);
        QCOMPARE(F.FileNames(), QStringList({"keep.txt", "other.doc"}));
        QVERIFY(F.Form.DBGrid1->SearchPanel()->SearchingText().isEmpty());
        QCOMPARE(F.Ticks(), QStringList({"True", "False"}));
        CheckGridsAtRest(F);
        QVERIFY(F.Messages.Requests.isEmpty());
    }

    void anEmptyGroupGridIgnoresEveryWay()
    {
        TSignedInForm F;
        F.Show();
        F.Form.DBGrid2->setFocus();
        TSignedInForm::DoubleClick(F.Form.DBGrid2->viewport(), QPoint(20, 10));
        QTest::keyClick(F.Form.DBGrid2, Qt::Key_Return);
        QTest::keyClick(F.Form.DBGrid2, Qt::Key_Space);
        QTest::keyClick(F.Form.DBGrid2, Qt::Key_Space, Qt::ControlModifier);
        QTest::keyClick(F.Form.DBGrid2, Qt::Key_Return, Qt::ShiftModifier);
        F.Form.DBGrid2DblClick();
        QCOMPARE(F.Server.RequestCount(), 0);
        QCOMPARE(F.Form.MemTable2.RecordCount(), 0);
        QCOMPARE(F.Form.MemTable2.State(), TDataSetState::dsBrowse);
        QVERIFY(F.Messages.Requests.isEmpty());
    }

    // While the listing waits: a check box tick is not stored yet, a double-click's row is in
    // edit with the new tick; only the group grid is disabled.
    void theNewTickWhileTheListingWaits_data()
    {
        QTest::addColumn<QString>("Way");
        QTest::addColumn<TDataSetState>("StateMeanwhile");
        QTest::addColumn<bool>("TickMeanwhile");
        QTest::newRow("check box") << QStringLiteral("check box") << TDataSetState::dsBrowse << false;
        QTest::newRow("double-click") << QStringLiteral("double-click") << TDataSetState::dsEdit << true;
        QTest::newRow("Space") << QStringLiteral("Space") << TDataSetState::dsEdit << true;
    }

    void theNewTickWhileTheListingWaits()
    {
        QFETCH(QString, Way);
        QFETCH(TDataSetState, StateMeanwhile);
        QFETCH(bool, TickMeanwhile);
        TSignedInForm F;
        AddThreeGroups(F);
        F.Show();
        F.Server.Close();
        TDataSetState State = TDataSetState::dsInactive;
        bool Tick = !TickMeanwhile;
        bool GroupGridEnabled = true;
        bool FileGridEnabled = false;
        F.WhenRequested(1, [&] {
            State = F.Form.MemTable2.State();
            Tick = F.Form.MemTable2.FieldByName(QStringLiteral("C"))->AsBoolean();
            GroupGridEnabled = F.Form.DBGrid2->isEnabled();
            FileGridEnabled = F.Form.DBGrid1->isEnabled() && !F.Form.DBGrid1->LayoutLocked();
            F.Server.Open();
        });
        Toggle(F, Way, 0);
        QCOMPARE(State, StateMeanwhile);
        QCOMPARE(Tick, TickMeanwhile);
        QVERIFY(!GroupGridEnabled);
        QVERIFY(FileGridEnabled);
        QCOMPARE(F.Ticks(), QStringList({"True", "False", "False"}));
        QCOMPARE(F.FileNames(), QStringList({"ab-2", "ab-1"}));
        CheckGridsAtRest(F);
    }

    // "勾选/取消" with no group selected flips nothing and shows nothing, but empties the file
    // grid's keyword, moves the file table to its first row and gives the file grid the focus.
    void multiToggleWithNoGroupSelected()
    {
        TSignedInForm F;
        F.AddGroup(1, QStringLiteral("ab"), true);
        F.AddFile(QStringLiteral("ab(1)"), QStringLiteral("f1"));
        F.AddFile(QStringLiteral("ab(1)"), QStringLiteral("f2"));
        F.AddFile(QStringLiteral("ab(1)"), QStringLiteral("f3"));
        F.Show();
        TSignedInForm::TypeKeyword(F.Form.DBGrid1, QStringLiteral("f2"));
        F.Form.DBGrid2->SelectedRows().Clear();
        F.Form.pmiN1->trigger();
        QCOMPARE(F.Server.RequestCount(), 0);
        QVERIFY(F.Messages.Requests.isEmpty());
        QCOMPARE(F.Ticks(), QStringList{"True"});
        QVERIFY(F.Form.DBGrid1->SearchPanel()->SearchingText().isEmpty());
        QCOMPARE(F.FileNames(), QStringList({"f1", "f2", "f3"}));
        QCOMPARE(F.Form.MemTable1.CurrentIndex(), 0);
        QTRY_COMPARE(QApplication::focusWidget(), F.Form.DBGrid1);
        CheckGridsAtRest(F);
    }

    void multiToggleWithOneGroupSelected()
    {
        TSignedInForm F;
        AddThreeGroups(F);
        F.Show();
        F.ClickGroup(1);
        F.Form.pmiN1->trigger();
        QCOMPARE(F.Server.AskedGroups(), QStringList{"5"});
        QCOMPARE(F.Ticks(), QStringList({"False", "True", "False"}));
        QCOMPARE(F.FileNames(), QStringList{"cd-1"});
        QVERIFY(F.Messages.Requests.isEmpty());
        CheckGridsAtRest(F);
    }

    // Ticked groups lose their rows, unticked ones are listed; a bad item is reported on the way;
    // the message comes once, at the end; the file grid lays itself out once.
    void multiToggleOverAMixOfTickedAndUnticked()
    {
        TSignedInForm F;
        F.AddGroup(1, QStringLiteral("ab"), true);
        F.AddGroup(12, QStringLiteral("ab"));
        F.AddGroup(5, QStringLiteral("cd"), true);
        F.AddGroup(7, QStringLiteral("ef"));
        TItem Bad = TItem::Named("bad");
        Bad.FileSize = "\"big\"";
        F.Server.SetAnswer(QStringLiteral("12"), Answer({TItem::Named("ab12-1"), Bad}));
        F.Server.SetAnswer(QStringLiteral("7"), NamedAnswer({"ef-1"}));
        F.AddFile(QStringLiteral("ab(1)"), QStringLiteral("ab1-old"));
        F.AddFile(QStringLiteral("cd(5)"), QStringLiteral("cd-old"));
        F.AddFile(QStringLiteral("zz(9)"), QStringLiteral("zz"));
        F.Show();
        SelectGroups(F, 0, 3);
        QCOMPARE(F.Form.DBGrid2->SelectedRows().Count(), 4);

        QSignalSpy Resets(F.Form.DBGrid1->model(), &QAbstractItemModel::modelReset);
        bool Running = false;
        F.Messages.OnBox = [&](const TMessageBoxRequest &) {
            Running = !F.Form.pmiN1->isVisible() && !F.Form.DBGrid2->isEnabled();
        };
        F.Form.pmiN1->trigger();
        QCOMPARE(F.Server.AskedGroups(), QStringList({"12", "7"}));
        QCOMPARE(F.Ticks(), QStringList({"False", "True", "False", "True"}));
        QCOMPARE(F.FileNames(), QStringList({"ef-1", "ab12-1", "zz"}));
        // The left-out item is told once, at the end, in place of the closing message.
        QCOMPARE(F.Messages.Requests.size(), 1);
        QCOMPARE(F.Messages.Texts(TMessageBoxKind::Plain),
                 QStringList{QStringLiteral("群“ab(12)”的文件列表中有 1 项无法列出，已跳过：\n“bad”：文件大小“big”不是整数")});
        QVERIFY(Running);
        QCOMPARE(Resets.size(), 1);
        QCOMPARE(F.Form.MemTable2.CurrentIndex(), 3);
        QCOMPARE(F.Form.DBGrid2->SelectedRows().Count(), 4);
        CheckGridsAtRest(F);
    }

    // While a run goes on the group grid is disabled; Esc in the window, or the stop item of the
    // menu that a right click on that grid opens, stops it before its next group.
    void stopBetweenGroups_data()
    {
        QTest::addColumn<QString>("Way");
        QTest::newRow("Esc") << QStringLiteral("Esc");
        QTest::newRow("menu") << QStringLiteral("menu");
    }

    void stopBetweenGroups()
    {
        QFETCH(QString, Way);
        TSignedInForm F;
        AddThreeGroups(F);
        F.Show();
        SelectGroups(F, 0, 2);
        F.Server.Close();
        bool MenuOffered = false;
        F.WhenRequested(1, [&] {
            if (Way == QLatin1String("Esc")) {
                QTest::keyClick(&F.Form, Qt::Key_Escape);
            } else {
                const QPoint At = F.GroupCell(1, 1);
                QContextMenuEvent Event(QContextMenuEvent::Mouse, At, F.Form.DBGrid2->viewport()->mapToGlobal(At));
                QApplication::sendEvent(F.Form.DBGrid2->viewport(), &Event);
                MenuOffered = F.Form.pm3->isVisible() && F.Form.pmiC3->isVisible() && !F.Form.pmiN1->isVisible();
                if (MenuOffered)
                    QTest::mouseClick(F.Form.pm3, Qt::LeftButton, {}, F.Form.pm3->actionGeometry(F.Form.pmiC3).center());
            }
            F.Server.Open();
        });
        F.Form.pmiN1->trigger();
        if (Way == QLatin1String("menu"))
            QVERIFY(MenuOffered);
        QCOMPARE(F.Server.AskedGroups(), QStringList{"1"});
        QCOMPARE(F.Ticks(), QStringList({"True", "False", "False"}));
        QCOMPARE(F.FileNames(), QStringList({"ab-2", "ab-1"}));
        QVERIFY(F.Messages.Requests.isEmpty());
        CheckGridsAtRest(F);
        QVERIFY(!F.Form.pm3->isVisible());
    }

    // Outside a run the stop command is out of reach: Esc does nothing, and the disabled group
    // grid of a single tick opens no menu (which would offer "勾选/取消" in the middle of it).
    void noStopCommandOutsideARun()
    {
        TSignedInForm F;
        AddThreeGroups(F);
        F.Show();
        QTest::keyClick(&F.Form, Qt::Key_Escape);
        CheckMenusAtRest(F);

        F.Server.Close();
        bool MenuShown = true;
        F.WhenRequested(1, [&] {
            const QPoint At = F.GroupCell(1, 1);
            QContextMenuEvent Event(QContextMenuEvent::Mouse, At, F.Form.DBGrid2->viewport()->mapToGlobal(At));
            QApplication::sendEvent(F.Form.DBGrid2->viewport(), &Event);
            MenuShown = F.Form.pm3->isVisible();
            QTest::keyClick(&F.Form, Qt::Key_Escape);
            F.Server.Open();
        });
        F.ClickTick(0);
        QVERIFY(!MenuShown);
        QCOMPARE(F.Ticks(), QStringList({"True", "False", "False"}));
        CheckGridsAtRest(F);
    }

    // "清空" with ticked groups, keywords in both search boxes (the group keyword hiding a ticked
    // group) and a group selection.
    void clearEmptiesTheFilesAndUnticksEveryGroup()
    {
        TSignedInForm F;
        F.AddGroup(1, QStringLiteral("ab"), true);
        F.AddGroup(12, QStringLiteral("ab"), true);
        F.AddGroup(5, QStringLiteral("cd"));
        F.AddGroup(7, QStringLiteral("ef"), true);
        for (const char *Qun : {"ab(1)", "ab(12)", "ef(7)", "ab(1)"})
            F.AddFile(QString::fromLatin1(Qun), QStringLiteral("%1-file").arg(QString::fromLatin1(Qun)));
        F.Show();
        F.Form.TxtKeyword->setText(QStringLiteral("old"));
        SelectGroups(F, 0, 1);
        TSignedInForm::TypeKeyword(F.Form.DBGrid2, QStringLiteral("ab"));
        TSignedInForm::TypeKeyword(F.Form.DBGrid1, QStringLiteral("file"));
        QCOMPARE(F.Form.MemTable2.RecordCount(), 2);

        QTest::mouseClick(F.Form.BtnClear, Qt::LeftButton);
        QCOMPARE(F.Form.MemTable1.RecordCount(), 0);
        for (TDBGrid *Grid : {F.Form.DBGrid1, F.Form.DBGrid2}) {
            QVERIFY(Grid->SearchPanel()->SearchingText().isEmpty());
            QVERIFY(Grid->FilterObj() == nullptr);
        }
        QCOMPARE(TSignedInForm::Column(F.Form.MemTable2, QStringLiteral("Qun")),
                 QStringList({"ab(1)", "ab(12)", "cd(5)", "ef(7)"}));
        QCOMPARE(F.Ticks(), QStringList({"False", "False", "False", "False"}));
        QCOMPARE(F.Form.DBGrid2->SelectedRows().Count(), 0);
        QCOMPARE(F.Form.MemTable2.CurrentIndex(), 0);
        QVERIFY(F.Form.TxtKeyword->text().isEmpty());
        QCOMPARE(F.Server.RequestCount(), 0);
        QVERIFY(F.Messages.Requests.isEmpty());
        CheckGridsAtRest(F);
    }

    // What the user can do while a listing waits: every combination of a way of ticking and a
    // command ends with the tables consistent, all controls back at rest and no error.
    void commandsWhileAListingWaits_data()
    {
        QTest::addColumn<QString>("Start");
        QTest::addColumn<QString>("Command");
        for (const char *Start : {"check box", "double-click", "multi-toggle"})
            for (const char *Command : {"clear", "new group list", "tick another group", "copy file names",
                                        "download, then tick another group"})
                QTest::addRow("%s, %s", Start, Command) << QString::fromLatin1(Start) << QString::fromLatin1(Command);
    }

    void commandsWhileAListingWaits()
    {
        QFETCH(QString, Start);
        QFETCH(QString, Command);
        const bool Run = Start == QLatin1String("multi-toggle");
        TSignedInForm F;
        AddThreeGroups(F);
        F.AddFile(QStringLiteral("zz(9)"), QStringLiteral("z.txt"));
        F.Show();
        F.Form.DBGrid1->SelectedRows().SetCurrentRowSelected(true);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTemporaryDir Folder;
        F.Form.ExecSaveDialog = [&] {
            // The user keeps the proposed name, under which a single file is stored.
            F.Form.dlgSave1->selectFile(Folder.filePath(QStringLiteral("z.txt")));
            return true;
        };

        F.Server.Close();
        F.WhenRequested(1, [&] {
            if (Command == QLatin1String("clear")) {
                QTest::mouseClick(F.Form.BtnClear, Qt::LeftButton);
            } else if (Command == QLatin1String("new group list")) {
                // What a new sign-in does: the group list loaded afresh (the same group among
                // new rows) and the file list emptied.
                F.Form.MemTable2.EmptyTable();
                F.AddGroup(2, QStringLiteral("gh"));
                F.AddGroup(1, QStringLiteral("ab"));
                F.Form.ClearFileList();
            } else if (Command == QLatin1String("tick another group")) {
                F.ClickTick(2);
                F.DoubleClickGroup(2);
            } else if (Command == QLatin1String("copy file names")) {
                F.Form.pmiC2->trigger();
            } else {
                // The download run leaves the group grid as it found it, disabled by the waiting
                // listing: a tick in it afterwards does nothing (the same group ticked again
                // while its own listing waits would list its files twice).
                F.Form.pmiD1->trigger();
                QVERIFY(!F.Form.DBGrid2->isEnabled());
                F.ClickTick(2);
                F.ClickTick(0);
            }
            F.Server.Open();
        });
        if (Run) {
            SelectGroups(F, 0, 1);
            F.Form.pmiN1->trigger();
        } else {
            Toggle(F, Start, 0);
        }

        QVERIFY(F.Messages.Texts(TMessageBoxKind::Error).isEmpty());
        CheckGridsAtRest(F);
        if (Command != QLatin1String("new group list"))
            CheckTicksMatchRows(F);
        if (Command.startsWith(QLatin1String("download"))) {
            QFile File(Folder.filePath(QStringLiteral("z.txt")));
            QVERIFY(File.open(QIODevice::ReadOnly));
            QCOMPARE(File.readAll(), QByteArray("content of /ftn/z.txt"));
        }
        if (Command == QLatin1String("clear")) {
            // The clear took the group away: its answer is dropped, no further group is flipped.
            QCOMPARE(F.Server.AskedGroups(), QStringList{"1"});
            QCOMPARE(F.FileNames(), QStringList());
            QCOMPARE(F.Ticks(), QStringList({"False", "False", "False"}));
            QVERIFY(F.Messages.Requests.isEmpty());
        } else if (Command == QLatin1String("new group list")) {
            QCOMPARE(F.Server.AskedGroups(), QStringList{"1"});
            QCOMPARE(F.FileNames(), QStringList());
            QCOMPARE(F.Ticks(), QStringList({"False", "False"}));
            QVERIFY(F.Messages.Requests.isEmpty());
        } else {
            // The group grid was disabled: the other groups stayed as they were.
            const QStringList Asked = Run ? QStringList{"1", "5"} : QStringList{"1"};
            QCOMPARE(F.Server.AskedGroups(), Asked);
            QCOMPARE(F.Ticks(), Run ? QStringList({"True", "True", "False"}) : QStringList({"True", "False", "False"}));
            QCOMPARE(F.FileNames(), Run ? QStringList({"cd-1", "ab-2", "ab-1", "z.txt"}) : QStringList({"ab-2", "ab-1", "z.txt"}));
            QStringList Hints;
            if (Command == QLatin1String("copy file names")) {
                QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("z.txt"));
                Hints.append(QStringLiteral("已经将文件名复制到剪切板！"));
            }
            if (Run)
                Hints.append(RunDone);
            QCOMPARE(F.Messages.Texts(TMessageBoxKind::Hint), Hints);
        }
    }

    void aRunUnderAGroupKeywordKnowsItsGroup()
    {
        // Under the keyword "FALSE" a group leaves the view as soon as its tick is posted, so the
        // current row is no longer the group being listed. A new group list arriving meanwhile
        // must still drop that group's late answer.
        TSignedInForm F;
        AddThreeGroups(F);
        F.Show();
        TSignedInForm::TypeKeyword(F.Form.DBGrid2, QStringLiteral("FALSE"));
        F.ClickGroup(0);
        F.ClickGroup(1, Qt::ShiftModifier);
        QCOMPARE(F.Form.DBGrid2->SelectedRows().Count(), 2);
        F.Server.Close();
        F.WhenRequested(1, [&] {
            // What a new sign-in does: the group list loaded afresh and the file list emptied.
            F.Form.MemTable2.EmptyTable();
            F.AddGroup(1, QStringLiteral("ab"));
            F.AddGroup(5, QStringLiteral("cd"));
            F.Form.ClearFileList();
            F.Server.Open();
        });
        F.Form.pmiN1->trigger();
        F.Form.DBGrid2->SearchPanel()->CancelSearchFilter();

        QCOMPARE(F.Server.AskedGroups(), QStringList{"1"});
        QCOMPARE(F.Ticks(), QStringList({"False", "False"}));
        QCOMPARE(F.FileNames(), QStringList());
        CheckTicksMatchRows(F);
    }

    // An answer whose "data" is not an object holds no list: the listing fails as any other that
    // brings none, told once in a message naming the group, the tick not kept; a run goes on with
    // the next group.
    void anOddlyShapedAnswerIsAFailedListing_data()
    {
        QTest::addColumn<QString>("Start");
        QTest::addColumn<QStringList>("Ticks");
        QTest::addColumn<QStringList>("Asked");
        QTest::newRow("check box") << QStringLiteral("check box") << QStringList({"False", "False", "False"}) << QStringList{"1"};
        QTest::newRow("double-click") << QStringLiteral("double-click") << QStringList({"False", "False", "False"}) << QStringList{"1"};
        QTest::newRow("Enter") << QStringLiteral("Enter") << QStringList({"False", "False", "False"}) << QStringList{"1"};
        QTest::newRow("multi-toggle") << QStringLiteral("multi-toggle") << QStringList({"False", "True", "False"})
                                      << QStringList({"1", "5"});
    }

    void anOddlyShapedAnswerIsAFailedListing()
    {
        QFETCH(QString, Start);
        QFETCH(QStringList, Ticks);
        QFETCH(QStringList, Asked);
        TSignedInForm F;
        AddThreeGroups(F);
        F.Server.SetAnswer(QStringLiteral("1"), "{\"data\":[1,2]}");
        F.Show();
        if (Start == QLatin1String("multi-toggle")) {
            SelectGroups(F, 0, 1);
            F.Form.pmiN1->trigger();
        } else {
            Toggle(F, Start, 0);
        }
        QVERIFY(F.Messages.Texts(TMessageBoxKind::Error).isEmpty());
        const QStringList Told = F.Messages.Texts(TMessageBoxKind::Plain);
        QCOMPARE(Told.size(), 1);
        QVERIFY2(Told.first().startsWith(QStringLiteral("未能获取群“ab(1)”的文件列表：服务器的回答中的data不是对象。")),
                 qPrintable(Told.first()));
        QVERIFY(F.Messages.Texts(TMessageBoxKind::Hint).isEmpty());
        QCOMPARE(F.Server.AskedGroups(), Asked);
        QCOMPARE(F.Ticks(), Ticks);
        CheckTicksMatchRows(F);
        CheckGridsAtRest(F);
    }

    // A listing that brings no list is told once, naming the group and why; the tick is not
    // kept, the group's old rows are gone and the other groups' rows stay.
    void aFailedListingIsToldOnceAndNotTicked_data()
    {
        QTest::addColumn<QString>("Way");
        QTest::addColumn<int>("Failure");
        const QList<TListingFailure> Failures = ListingFailures();
        for (const char *Way : {"check box", "double-click"})
            for (int I = 0; I < Failures.size(); ++I)
                QTest::addRow("%s, %s", Way, Failures[I].Name) << QString::fromLatin1(Way) << I;
    }

    void aFailedListingIsToldOnceAndNotTicked()
    {
        QFETCH(QString, Way);
        QFETCH(int, Failure);
        const TListingFailure Failed = ListingFailures().at(Failure);
        const TShortRequestTimeOut ShortTimeOut;
        TSignedInForm F;
        AddThreeGroupsTheMiddleFailing(F, Failed);
        F.AddFile(QStringLiteral("cd(5)"), QStringLiteral("cd-old"));
        F.AddFile(QStringLiteral("ef(7)"), QStringLiteral("ef-1"));
        F.Show();
        QStringList TicksWhenTold;
        F.Messages.OnBox = [&](const TMessageBoxRequest &) { TicksWhenTold = F.Ticks(); };
        QElapsedTimer Waited;
        Waited.start();
        Toggle(F, Way, 1);
        QVERIFY(Waited.elapsed() < 10000);
        // The message comes with the tick already gone.
        QCOMPARE(TicksWhenTold, QStringList({"False", "False", "False"}));

        QCOMPARE(F.Server.AskedGroups(), QStringList{"5"});
        QCOMPARE(F.Messages.Texts(), QStringList{FileListFailed(QStringLiteral("cd(5)"), Failed)});
        QCOMPARE(F.Messages.Requests.first().Kind, TMessageBoxKind::Plain);
        QCOMPARE(F.Ticks(), QStringList({"False", "False", "False"}));
        QCOMPARE(F.FileNames(), QStringList{"ef-1"});
        CheckGridsAtRest(F);

        // Ticked again once the group space answers, it lists.
        F.Server.SetReply(QStringLiteral("5"), ServerReply::Answer(200, "OK", {}, NamedAnswer({"cd-1"})));
        Toggle(F, Way, 1);
        QCOMPARE(F.Messages.Requests.size(), 1);
        QCOMPARE(F.Ticks(), QStringList({"False", "True", "False"}));
        QCOMPARE(F.FileNames(), QStringList({"cd-1", "ef-1"}));
    }

    // A run over three groups whose middle one fails goes on with the third, leaves the middle
    // one unticked and tells it once, at the end, in place of the closing message.
    void aRunGoesOnPastAFailedGroup_data() { AddFailures(); }

    void aRunGoesOnPastAFailedGroup()
    {
        QFETCH(int, Failure);
        const TListingFailure Failed = ListingFailures().at(Failure);
        const TShortRequestTimeOut ShortTimeOut;
        TSignedInForm F;
        AddThreeGroupsTheMiddleFailing(F, Failed);
        F.Show();
        SelectGroups(F, 0, 2);
        bool Running = false;
        F.Messages.OnBox = [&](const TMessageBoxRequest &) { Running = !F.Form.pmiN1->isVisible(); };
        F.Form.pmiN1->trigger();

        QCOMPARE(F.Server.AskedGroups(), QStringList({"1", "5", "7"}));
        QCOMPARE(F.Ticks(), QStringList({"True", "False", "True"}));
        QCOMPARE(F.FileNames(), QStringList({"ef-1", "ab-2", "ab-1"}));
        QCOMPARE(F.Messages.Texts(), QStringList{FileListFailed(QStringLiteral("cd(5)"), Failed) + RunUnticked});
        QCOMPARE(F.Messages.Requests.first().Kind, TMessageBoxKind::Plain);
        QVERIFY(Running);
        CheckTicksMatchRows(F);
        CheckGridsAtRest(F);
    }

    // Closing the window ends the program: a listing whose answer comes after it tells nothing,
    // in a single tick or in a run.
    void closingTheWindowDuringAListingTellsNothing_data()
    {
        QTest::addColumn<QString>("Way");
        QTest::newRow("check box") << QStringLiteral("check box");
        QTest::newRow("run") << QStringLiteral("run");
        // The first group's failure is not told either once the window has gone.
        QTest::newRow("run after a failed group") << QStringLiteral("run after a failed group");
    }

    void closingTheWindowDuringAListingTellsNothing()
    {
        QFETCH(QString, Way);
        TSignedInForm F;
        AddThreeGroups(F);
        // The middle group's answer, an error, comes half a second late.
        ServerReply Late;
        Late.Pause(std::chrono::milliseconds(500))
                .Send("HTTP/1.1 200 OK\r\nContent-Length: 8\r\nConnection: close\r\n\r\n{\"ec\":1}");
        F.Server.SetReply(QStringLiteral("5"), Late);
        const bool Run = Way.startsWith(QLatin1String("run"));
        if (Way == QLatin1String("run after a failed group"))
            F.Server.SetReply(QStringLiteral("1"), ServerReply::Answer(200, "OK", {}, "{\"ec\":1}"));
        F.Show();
        F.WhenRequested(Run ? 2 : 1, [&] { F.Form.close(); });
        if (Run) {
            SelectGroups(F, 0, 2);
            F.Form.pmiN1->trigger();
        } else {
            Toggle(F, Way, 1);
        }
        QVERIFY(!F.Form.isVisible());
        QCOMPARE(F.Server.AskedGroups().last(), QStringLiteral("5"));
        QCOMPARE(F.Messages.Texts(), QStringList());
    }

    // Two failures and a listing with a bad item in one run: one message, in the run's order.
    void aRunTellsEveryProblemInOneMessage()
    {
        const TShortRequestTimeOut ShortTimeOut;
        TSignedInForm F;
        AddThreeGroups(F);
        const QList<TListingFailure> Failures = ListingFailures();
        F.Server.SetReply(QStringLiteral("1"), Failures.at(0).Reply);
        TItem Bad = TItem::Named("bad");
        Bad.WithoutUploadUin = true;
        F.Server.SetAnswer(QStringLiteral("5"), Answer({TItem::Named("cd-1"), Bad}));
        F.Server.SetReply(QStringLiteral("7"), Failures.at(3).Reply);
        F.Show();
        SelectGroups(F, 0, 2);
        F.Form.pmiN1->trigger();

        QCOMPARE(F.Ticks(), QStringList({"False", "True", "False"}));
        QCOMPARE(F.FileNames(), QStringList{"cd-1"});
        QCOMPARE(F.Messages.Texts(),
                 QStringList{FileListFailed(QStringLiteral("ab(1)"), Failures.at(0)) + QStringLiteral("\n\n")
                             + QStringLiteral("群“cd(5)”的文件列表中有 1 项无法列出，已跳过：\n“bad”：没有上传者号码（uploaduin）\n\n")
                             + FileListFailed(QStringLiteral("ef(7)"), Failures.at(3)) + RunUnticked});
        CheckGridsAtRest(F);
    }

    // A run keeps the file grid disabled (and its layout held) until its last group is listed:
    // the rows of its first groups do not hand the grid back to the user while later ones wait.
    void aRunKeepsTheFileGridDisabledToItsEnd()
    {
        TSignedInForm F;
        AddThreeGroups(F);
        // The later groups answer after a pause, during which the grid is looked at.
        for (const auto &[Id, Name] : {std::pair{"5", "cd-1"}, std::pair{"7", "ef-1"}}) {
            ServerReply Slow;
            Slow.Pause(std::chrono::milliseconds(300));
            const ServerReply Whole = ServerReply::Answer(200, "OK", {}, NamedAnswer({Name}));
            for (const ServerReply::Step &Step : Whole.Steps())
                Slow.Send(Step.Bytes);
            F.Server.SetReply(QString::fromLatin1(Id), Slow);
        }
        F.Show();
        SelectGroups(F, 0, 2);
        QList<bool> Enabled;
        for (int Count : {2, 3})
            F.WhenRequested(Count, [&] { Enabled.append(F.Form.DBGrid1->isEnabled()); });
        F.Form.pmiN1->trigger();
        QCOMPARE(Enabled, QList<bool>({false, false}));
        QCOMPARE(F.FileNames(), QStringList({"ef-1", "cd-1", "ab-2", "ab-1"}));
        CheckGridsAtRest(F);
    }

    // A sign-in made while a tick's listing waits empties the file table; when its group list
    // did not come the group stays, and must not be left ticked without files.
    void aSignInDuringTheListingLeavesTheGroupUnticked_data() { AddWays(); }

    void aSignInDuringTheListingLeavesTheGroupUnticked()
    {
        QFETCH(QString, Way);
        TSignedInForm F;
        AddThreeGroups(F);
        F.Show();
        F.Server.Close();
        F.WhenRequested(1, [&] {
            // What "登录好了" and a group list that did not come leave behind.
            ++F.Form.FSignIns;
            F.Form.ClearFileList();
            F.Form.UntickGroups();
            F.Server.Open();
        });
        Toggle(F, Way, 0);
        QCOMPARE(F.Ticks(), QStringList({"False", "False", "False"}));
        QCOMPARE(F.FileNames(), QStringList());
        QVERIFY(F.Messages.Requests.isEmpty());
        CheckGridsAtRest(F);
    }

    // In a run, the group whose listing a sign-in overtook is unticked untold: the run's message
    // names only what went wrong with the others.
    void aRunPastAListingASignInOvertook()
    {
        TSignedInForm F;
        AddThreeGroups(F);
        TItem Bad = TItem::Named("bad");
        Bad.WithoutUploadUin = true;
        F.Server.SetAnswer(QStringLiteral("5"), Answer({TItem::Named("cd-1"), Bad}));
        F.Show();
        SelectGroups(F, 0, 2);
        F.Server.Close();
        F.WhenRequested(1, [&] {
            ++F.Form.FSignIns;
            F.Server.Open();
        });
        F.Form.pmiN1->trigger();
        QCOMPARE(F.Ticks(), QStringList({"False", "True", "True"}));
        QCOMPARE(F.FileNames(), QStringList({"ef-1", "cd-1"}));
        QCOMPARE(F.Messages.Texts(),
                 QStringList{QStringLiteral("群“cd(5)”的文件列表中有 1 项无法列出，已跳过：\n“bad”：没有上传者号码（uploaduin）")});
        CheckGridsAtRest(F);
    }
};

int main(int argc, char *argv[])
{
    TApplication Application(argc, argv);
    TestTicking Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "TestTicking.moc"
