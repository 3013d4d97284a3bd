// The whole journey of a user against a fake group space, through the real windows: the sign-in
// page at start-up, "登录账号" and the sign-in on the page, "登录好了", the groups listed, two
// groups ticked, a keyword, rows selected and downloaded, their names copied, a group unticked,
// "清空". Each step asserts what the user would see, and the fake says what the program sent.
#include "app/uApplication.h"
#include "app/uFormLogin.h"
#include "app/uFormMain.h"
#include "platform/browser/TEmbeddedWB.h"
#include "platform/data/TField.h"
#include "platform/downloader/DownloadText.h"
#include "platform/widgets/TBookmarkList.h"
#include "search/TDBGridSearchPanel.h"
#include "search/TDBGridSearchPanelControl.h"
#include "search/TNavFindEdit.h"
#include "tests/support/FakeGroupSpace.h"
#include "tests/support/MessageBoxRecorder.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

const QString TitleSuffix = QStringLiteral(" - By Talvik 2015.03");
const QString TechGroup = QStringLiteral("技术交流群");
const QString FamilyGroup = QStringLiteral("家人 Family👨‍👩‍👧");
// Matches names with "?", "#", "../", backslashes and Chinese characters, and one row by its
// uploader's name only.
const QString Keyword = QStringLiteral("t");

// Calls Step every 50 ms from the event loop until it returns true; for modal windows and
// dialogs that a flow opens and waits on.
class TPoller
{
public:
    explicit TPoller(std::function<bool()> Step)
        : FStep(std::move(Step))
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (!FDone && FStep())
                FDone = true;
        });
        FTimer.start(50);
    }
    bool Done() const { return FDone; }

private:
    std::function<bool()> FStep;
    QTimer FTimer;
    bool FDone = false;
};

} // namespace

class JourneyTest : public QObject
{
    Q_OBJECT

private:
    // Every box of the journey, answered with OK.
    TMessageBoxRecorder FMessages;

    static QString Field(TMemTable &Table, const char *Name)
    {
        return Table.FieldByName(QString::fromLatin1(Name))->AsString();
    }

    // The rows the table's grid shows, by the text of one field, top to bottom.
    static QStringList Shown(TMemTable &Table, const char *FieldName)
    {
        QStringList Result;
        if (Table.RecordCount() == 0)
            return Result;
        Table.DisableControls();
        const TBookmark Here = Table.GetBookmark();
        for (Table.First(); !Table.Eof(); Table.Next())
            Result << Field(Table, FieldName);
        Table.GotoBookmark(Here);
        Table.EnableControls();
        return Result;
    }

    // Clicks the row whose field has that text, as a user does.
    static void ClickRow(TDBGrid *Grid, TMemTable &Table, const char *FieldName, const QString &Text,
                         Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
    {
        int Row = 0;
        for (Table.First(); !Table.Eof(); Table.Next(), ++Row)
            if (Field(Table, FieldName) == Text)
                break;
        QVERIFY2(!Table.Eof(), qPrintable(Text));
        const QRect Cell = Grid->visualRect(Grid->model()->index(Row, 1));
        QTest::mouseClick(Grid->viewport(), Qt::LeftButton, Modifiers, Cell.center());
    }

private Q_SLOTS:
    void journey()
    {
        FakeGroupSpace Space;
        TFrmMain Main(Space.Host());
        Main.FrmLogin = new TFrmLogin(Main, &Main);
        TFrmLogin &Login = *Main.FrmLogin;
        Main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Main));

        // The sign-in page is loaded at start-up, while the sign-in window is still hidden.
        QTRY_COMPARE_WITH_TIMEOUT(Login.windowTitle(), FakeGroupSpace::SignInTitle + TitleSuffix, 30000);
        QVERIFY(Login.isHidden());

        // "登录账号": the window comes up maximised; the user signs in on the page and presses
        // "登录好了" once the signed-in page is there.
        bool SignedInPageSeen = false;
        bool Submitted = false;
        TPoller SignIn([&] {
            if (!Login.isVisible())
                return false;
            if (!Submitted) {
                Submitted = true;
                if (!Login.isMaximized())
                    qWarning("the sign-in window is not maximised");
                Login.WebBrowser1->ExecScript(Space.SignInScript(), QStringLiteral("javascript"));
                return false;
            }
            if (Login.windowTitle() != FakeGroupSpace::SignedInTitle + TitleSuffix)
                return false;
            SignedInPageSeen = true;
            Login.BtnLoginDone->click();
            return true;
        });
        Main.BtnLogin->click();
        QVERIFY(SignIn.Done());
        QVERIFY(SignedInPageSeen);
        QVERIFY(Space.SignedIn());
        QVERIFY(Login.isHidden());
        QCOMPARE(Main.APP_QQ, FakeGroupSpace::Account);
        QCOMPARE(Main.APP_GTK, Space.GTk());

        // The groups, the last of the answer on top, none ticked.
        QStringList Groups;
        for (const FakeGroupSpace::Group &G : Space.Groups())
            Groups.prepend(G.Qun());
        QCOMPARE(Shown(Main.MemTable2, "Qun"), Groups);
        QCOMPARE(Main.DBGrid2->model()->rowCount(), Groups.size());
        QCOMPARE(Main.MemTable1.RecordCount(), 0);

        // Two groups ticked with Space, as a user does it on the current row.
        for (const QString &Name : {TechGroup, FamilyGroup}) {
            ClickRow(Main.DBGrid2, Main.MemTable2, "QunName", Name);
            QTest::keyClick(Main.DBGrid2, Qt::Key_Space);
            QTRY_VERIFY(Main.DBGrid2->isEnabled());
        }
        QStringList Expected;
        for (const QString &Name : {FamilyGroup, TechGroup}) {
            const FakeGroupSpace::Group *G = Space.GroupNamed(Name);
            QVERIFY(G);
            QStringList Of;
            for (const FakeGroupSpace::File &F : Space.FilesOf(G->Id))
                if (!F.UploadUin.isEmpty())
                    Of.prepend(F.ListedName());
            Expected << Of;
        }
        QCOMPARE(Shown(Main.MemTable1, "FileName"), Expected);
        // Sizes show with units; a file of 3 GiB is listed like any other.
        const int BigRow = int(Expected.indexOf(QStringLiteral("完整备份.iso")));
        QVERIFY(BigRow >= 0);
        QCOMPARE(Main.DBGrid1->model()->index(BigRow, 2).data().toString(), QStringLiteral("3 GB"));
        // The one file listed without its uploader is left out and named in one message.
        QCOMPARE(FMessages.Requests.size(), 1);
        QVERIFY2(FMessages.Texts().first().contains(QStringLiteral("“无名氏上传.txt”：没有上传者号码（uploaduin）")),
                 qPrintable(FMessages.Texts().first()));
        FMessages.Requests.clear();

        // A keyword narrows the file grid as it is typed. The keyboard goes to the active window,
        // which the sign-in window was last.
        Main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Main));
        Main.DBGrid1->setFocus();
        QTest::keyClick(Main.DBGrid1, Qt::Key_F, Qt::ControlModifier);
        TNavFindEdit *Box = Main.DBGrid1->SearchPanelControl()->FindEditor();
        QTRY_VERIFY(Box->hasFocus());
        // The rows that keep a visible column holding the keyword, whatever its letter case.
        QStringList Narrowed;
        for (const QString &Name : Expected) {
            Main.MemTable1.First();
            while (Field(Main.MemTable1, "FileName") != Name)
                Main.MemTable1.Next();
            for (const char *Column : {"Qun", "FileName", "FileSize", "Uploador", "CreateTime", "DownTimes", "ExpireTime"})
                if (Field(Main.MemTable1, Column).contains(Keyword, Qt::CaseInsensitive)) {
                    Narrowed << Name;
                    break;
                }
        }
        QTest::keyClicks(Box, Keyword);
        QVERIFY(Narrowed.size() >= 5);
        QTRY_COMPARE(Main.DBGrid1->model()->rowCount(), Narrowed.size());
        QCOMPARE(Shown(Main.MemTable1, "FileName"), Narrowed);

        // Rows selected with Ctrl+click, then "下载(&D)" into a temporary folder.
        ClickRow(Main.DBGrid1, Main.MemTable1, "FileName", Narrowed[0]);
        for (int I = 1; I < Narrowed.size(); ++I)
            ClickRow(Main.DBGrid1, Main.MemTable1, "FileName", Narrowed[I], Qt::ControlModifier);
        QCOMPARE(Main.DBGrid1->SelectedRows().Count(), Narrowed.size());

        QTemporaryDir Target;
        Main.dlgSave1->setOption(QFileDialog::DontUseNativeDialog, true);
        TPoller Dialog([&] {
            if (!Main.dlgSave1->isVisible())
                return false;
            Main.dlgSave1->selectFile(QDir(Target.path()).filePath(QStringLiteral("whatever.bin")));
            static_cast<QDialog *>(Main.dlgSave1)->accept();
            return true;
        });
        Main.pmiD1->trigger();
        QVERIFY(Dialog.Done());
        // Two rows or more: the overwrite warning, then the closing message.
        QCOMPARE(FMessages.Requests.size(), 2);
        QCOMPARE(FMessages.Texts().last(), QStringLiteral("文件已经被全部下载完毕！"));
        FMessages.Requests.clear();
        for (const QString &Name : Narrowed) {
            const FakeGroupSpace::File *F = Space.FileListedAs(Name);
            QVERIFY(F);
            // A name cannot leave the folder: it is stored made safe ("/" as "_", and so on).
            QFile Saved(QDir(Target.path()).filePath(SafeDownloadFileName(Name)));
            QVERIFY2(Saved.open(QIODevice::ReadOnly), qPrintable(Name));
            QCOMPARE(Saved.readAll(), F->Bytes);
        }
        QVERIFY(!QFile::exists(QDir(Target.path()).filePath(QStringLiteral("whatever.bin"))));
        QVERIFY(Main.RzStatusPane1->text().isEmpty() && Main.RzStatusPane2->text().isEmpty());

        // "复制文件名(&C)": the selected names, one a line.
        Main.pmiC2->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), Narrowed.join(QStringLiteral("\r\n")));
        QCOMPARE(FMessages.Texts(), QStringList{QStringLiteral("已经将文件名复制到剪切板！")});
        FMessages.Requests.clear();

        // Unticking a group takes its rows away and empties the keyword.
        ClickRow(Main.DBGrid2, Main.MemTable2, "QunName", TechGroup);
        QTest::keyClick(Main.DBGrid2, Qt::Key_Space);
        QTRY_VERIFY(Main.DBGrid2->isEnabled());
        QVERIFY(Main.DBGrid1->SearchPanel()->SearchingText().isEmpty());
        Expected.clear();
        for (const FakeGroupSpace::File &F : Space.FilesOf(Space.GroupNamed(FamilyGroup)->Id))
            if (!F.UploadUin.isEmpty())
                Expected.prepend(F.ListedName());
        QCOMPARE(Shown(Main.MemTable1, "FileName"), Expected);

        // "清空": no file rows, no group ticked, no request.
        const qsizetype VisitsBefore = Space.Visits().size();
        Main.BtnClear->click();
        QCOMPARE(Main.MemTable1.RecordCount(), 0);
        for (Main.MemTable2.First(); !Main.MemTable2.Eof(); Main.MemTable2.Next())
            QVERIFY(!Main.MemTable2.FieldByName(QStringLiteral("C"))->AsBoolean());
        QCOMPARE(Space.Visits().size(), VisitsBefore);

        // What the fake saw: every endpoint request served in full, with the account, the token,
        // the "/group" referer and the cookies its answers had set.
        int Endpoints = 0;
        for (const FakeGroupSpace::Visit &V : Space.Visits()) {
            if (V.What == FakeGroupSpace::Kind::GroupList || V.What == FakeGroupSpace::Kind::FileList
                || V.What == FakeGroupSpace::Kind::DownloadAddress || V.What == FakeGroupSpace::Kind::FileHost) {
                ++Endpoints;
                QVERIFY2(V.Refusal.isEmpty(), qPrintable(V.Refusal + QLatin1String(": ") + QString::fromUtf8(V.Target)));
                QCOMPARE(V.Referer, Space.GroupPage().toUtf8());
                QVERIFY2(V.CarriedLatestCookie, V.Target.constData());
            }
        }
        QCOMPARE(Endpoints, 1 + 2 + 2 * Narrowed.size());
        QVERIFY(FMessages.Requests.isEmpty());
    }
};

int main(int argc, char *argv[])
{
    TEmbeddedWB::PrepareEngine();
    TApplication Application(argc, argv);
    JourneyTest Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "JourneyTest.moc"
