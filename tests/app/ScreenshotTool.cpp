// Takes pictures of the main window for a look at its layout and captions on a real display
// (for instance under xvfb-run). Not a test.
//
//   app_screenshot OUT.png            the whole screen, as it is now (start the program first)
//   app_screenshot OUT.png --window   a main window of its own, filling the screen, with a few
//                                     sample rows
//   app_screenshot DIR --journey      three moments of a user's journey against a fake group space
//                                     on 127.0.0.1: DIR/1-listed.png (two groups ticked, their
//                                     files listed), DIR/2-keyword.png (a keyword typed in the file
//                                     grid's search box), DIR/3-download.png (a download in progress),
//                                     DIR/4-failed.png (the message of a download of three files
//                                     into a folder that cannot be written)
//   app_screenshot - --live [HOST]    a signed-in main window against the fake group space, its
//                                     groups listed and none ticked, open for real key and mouse
//                                     input (xdotool) until it is closed; with HOST (host:port on
//                                     this machine), its requests go there instead (a server that
//                                     never answers, say)
#include "app/uApplication.h"
#include "app/uCookieList.h"
#include "app/uFormMain.h"
#include "platform/data/TField.h"
#include "search/TDBGridSearchPanelControl.h"
#include "search/TNavFindEdit.h"
#include "tests/support/FakeGroupSpace.h"
#include "tests/support/LockedFolder.h"
#include "web/uFunction.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

void AddSampleRows(TFrmMain &Form)
{
    Form.MemTable2.InsertRecord({20150301, QStringLiteral("技术交流群"), true, QStringLiteral("技术交流群(20150301)")});
    Form.MemTable2.InsertRecord({12345678, QStringLiteral("同学会"), false, QStringLiteral("同学会(12345678)")});
    Form.MemTable1.InsertRecord({QStringLiteral("技术交流群(20150301)"), QStringLiteral("会议纪要 2015-03.docx"),
                                 48213, QStringLiteral("小王(10001)"), QStringLiteral("2015-03-01 10:00:00"), 12,
                                 QStringLiteral("永不过期"), QStringLiteral("/104/a")});
    Form.MemTable1.InsertRecord({QStringLiteral("技术交流群(20150301)"), QStringLiteral("安装包_v1.06_最终版本_请勿外传.zip"),
                                 73400320, QStringLiteral("Talvik(10002)"), QStringLiteral("2015-03-02 08:30:15"), 3,
                                 QStringLiteral("2015-03-09 08:30:15"), QStringLiteral("/104/b")});
    // Names that would read as others if their direction controls and invisible characters were
    // left to act, and one that begins with Hebrew letters.
    const QString Odd[] = {QStringLiteral("photo\u202Egpj.exe"), QStringLiteral("report\u2066fdp.exe\u2069.txt"),
                           QStringLiteral("in\u200Bvoice.pdf"), QStringLiteral("\u05D3\u05D5\u05D7 2015.docx")};
    for (const QString &Name : Odd)
        Form.MemTable1.InsertRecord({QStringLiteral("同学会(12345678)"), Name, 1024, QStringLiteral("小李(10003)"),
                                     QStringLiteral("2015-03-03 09:00:00"), 1, QStringLiteral("永不过期"),
                                     QStringLiteral("/104/c")});
}

// Without a window manager (a bare X server) nobody carries out the maximised state; take the
// screen's free area as a window manager would.
void FillScreen(TFrmMain &Form)
{
    if (QScreen *Screen = Form.screen())
        Form.setGeometry(Screen->availableGeometry());
}

// ---- The journey against the fake group space

const QString TickedGroups[] = {QStringLiteral("技术交流群"), QStringLiteral("家人 Family👨‍👩‍👧")};
const QString Keyword = QStringLiteral("report");
// The file whose download is pictured: big enough to stay in progress at the pace set below.
const QString DownloadedFile = QStringLiteral("安装包_v1.06_最终版本.zip");

QString TimeText(qint64 UnixTime)
{
    return QDateTime::fromSecsSinceEpoch(UnixTime, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The state the sign-in leaves behind, taken from the fake instead of its page.
void SignIn(TFrmMain &Form, const FakeGroupSpace &Space)
{
    Form.COOKIE = CookieStringToList(Space.SignedInCookieString());
    Form.APP_QQ = TrimUin(Space.UinCookie());
    Form.APP_GTK = Space.GTk();
}

// The groups and the files of the ticked groups, in the rows the listings make of the fake's answers.
void FillTables(TFrmMain &Form, const FakeGroupSpace &Space)
{
    Form.MemTable2.First();
    for (const FakeGroupSpace::Group &G : Space.Groups()) {
        const bool Ticked = std::find(std::begin(TickedGroups), std::end(TickedGroups), G.Name) != std::end(TickedGroups);
        Form.MemTable2.InsertRecord({G.Id, G.Name, Ticked, G.Qun()});
        if (!Ticked)
            continue;
        Form.MemTable1.First();
        for (const FakeGroupSpace::File &F : Space.FilesOf(G.Id)) {
            if (!F.Listable())
                continue;
            const QString Expiry = F.BusId == 102 ? QStringLiteral("永不过期") : TimeText(F.CreateTime + 7 * 86400);
            Form.MemTable1.InsertRecord({G.Qun(), F.ListedName(), F.Size,
                                         F.UploadNick + QLatin1Char('(') + F.UploadUin + QLatin1Char(')'),
                                         TimeText(F.CreateTime), F.DownloadTimes, Expiry, F.FilePath});
        }
    }
}

bool Save(TFrmMain &Form, const QString &Dir, const QString &Name)
{
    const QString Path = QDir(Dir).filePath(Name);
    // What the screen shows, not a fresh rendering: a grid that holds its layout during a run
    // paints nothing new, and the screen keeps what it painted last.
    const bool Saved = Form.screen()->grabWindow(Form.winId()).save(Path);
    std::fprintf(stderr, "%s %s\n", Saved ? "saved" : "could not save", qPrintable(Path));
    return Saved;
}

void SelectOnly(TFrmMain &Form, const QString &FileName)
{
    Form.DBGrid1->SelectedRows().Clear();
    for (Form.MemTable1.First(); !Form.MemTable1.Eof(); Form.MemTable1.Next())
        if (Form.MemTable1.FieldByName(QStringLiteral("FileName"))->AsString() == FileName)
            break;
    Form.DBGrid1->SelectedRows().SetCurrentRowSelected(true);
}

// Starts the download of the selected row through the menu item, answers the save dialog with a
// temporary folder, and takes the picture once the progress pane has shown progress for a
// second; then cancels the download through the status bar's menu item.
bool PictureDownload(TFrmMain &Form, FakeGroupSpace &Space, const QString &Dir)
{
    QTemporaryDir Target;
    Form.dlgSave1->setOption(QFileDialog::DontUseNativeDialog, true);
    Space.SetDownloadPace(32 * 1024, std::chrono::milliseconds(100));
    bool Saved = false;
    bool Done = false;
    qint64 FirstProgress = -1;
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, [&] {
        if (Form.dlgSave1->isVisible()) {
            Form.dlgSave1->selectFile(QDir(Target.path()).filePath(DownloadedFile));
            // As the dialog's own button does it; QFileDialog keeps its override protected.
            static_cast<QDialog *>(Form.dlgSave1)->accept();
            return;
        }
        if (Done || Form.RzStatusPane1->text().isEmpty())
            return;
        const qint64 Now = QDateTime::currentMSecsSinceEpoch();
        if (FirstProgress < 0)
            FirstProgress = Now;
        if (Now - FirstProgress < 1000)
            return;
        Done = true;
        Saved = Save(Form, Dir, QStringLiteral("3-download.png"));
        Form.pmiC1->trigger();
    });
    Poll.start(100);
    // The run keeps the event loop going while it waits, so the poll above runs inside it.
    Form.pmiD1->trigger();
    if (!QTest::qWaitFor([&] { return Done; }, 20000))
        std::fprintf(stderr, "no download progress was shown: is the download flow in this build?\n");
    return Saved;
}

// Downloads three rows into a folder that cannot be written and takes the picture of the message
// that ends the run; then closes it as the user would.
bool PictureFailedDownload(TFrmMain &Form, const QString &Dir)
{
    QTemporaryDir Target;
    const TLockedFolder Locked(QDir(Target.path()).filePath(QStringLiteral("locked")));
    if (Locked.Path().isEmpty()) {
        std::fprintf(stderr, "no folder can be locked here\n");
        return false;
    }
    Form.DBGrid1->SelectedRows().Clear();
    int Count = 0;
    for (Form.MemTable1.First(); !Form.MemTable1.Eof() && Count < 3; Form.MemTable1.Next(), ++Count)
        Form.DBGrid1->SelectedRows().SetCurrentRowSelected(true);
    bool Saved = false;
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, [&] {
        if (Form.dlgSave1->isVisible()) {
            Form.dlgSave1->selectFile(QDir(Locked.Path()).filePath(QStringLiteral("x")));
            static_cast<QDialog *>(Form.dlgSave1)->accept();
            return;
        }
        auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!Box)
            return;
        if (Box->text().startsWith(QStringLiteral("下载已中止"))) {
            QTest::qWait(300);
            const QString Path = QDir(Dir).filePath(QStringLiteral("4-failed.png"));
            Saved = Form.screen()->grabWindow(0).save(Path);
            std::fprintf(stderr, "%s %s\n", Saved ? "saved" : "could not save", qPrintable(Path));
        }
        Box->button(QMessageBox::Ok)->click();
    });
    Poll.start(100);
    Form.pmiD1->trigger();
    return Saved;
}

int Journey(const QString &Dir)
{
    FakeGroupSpace Space;
    TFrmMain Form(Space.Host());
    SignIn(Form, Space);
    FillTables(Form, Space);
    Form.show();
    FillScreen(Form);
    // A bare X server has no window manager to make the window active; the keyboard goes to the
    // active window only.
    Form.activateWindow();
    if (!QTest::qWaitForWindowExposed(&Form) || !QTest::qWaitForWindowActive(&Form)) {
        std::fprintf(stderr, "the main window was not shown and made active\n");
        return 1;
    }
    QTest::qWait(1500);
    bool Saved = Save(Form, Dir, QStringLiteral("1-listed.png"));

    // As a user does it: Ctrl+F in the file grid, then the keyword, which filters as it is typed.
    Form.DBGrid1->setFocus();
    QTest::keyClick(Form.DBGrid1, Qt::Key_F, Qt::ControlModifier);
    TNavFindEdit *Box = Form.DBGrid1->SearchPanelControl()->FindEditor();
    if (!QTest::qWaitFor([&] { return Box->hasFocus(); }, 2000))
        std::fprintf(stderr, "the search box did not take the keyboard\n");
    QTest::keyClicks(Box, Keyword);
    QTest::qWait(500);
    Saved = Save(Form, Dir, QStringLiteral("2-keyword.png")) && Saved;

    QTest::keyClick(Box, Qt::Key_Escape);
    SelectOnly(Form, DownloadedFile);
    Saved = PictureDownload(Form, Space, Dir) && Saved;
    Saved = PictureFailedDownload(Form, Dir) && Saved;
    return Saved ? 0 : 1;
}

int Live(const QString &Host)
{
    FakeGroupSpace Space;
    TFrmMain Form(Host.isEmpty() ? Space.Host() : Host);
    SignIn(Form, Space);
    Form.MemTable2.First();
    for (const FakeGroupSpace::Group &G : Space.Groups())
        Form.MemTable2.InsertRecord({G.Id, G.Name, false, G.Qun()});
    Form.show();
    FillScreen(Form);
    Form.activateWindow();
    std::fprintf(stderr, "live against %s: close the window to end\n", qPrintable(Form.WebHost()));
    return QApplication::exec();
}

} // namespace

int main(int argc, char *argv[])
{
    TApplication Application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: app_screenshot OUT.png [--window] | app_screenshot DIR --journey | app_screenshot - --live [HOST]\n");
        return 2;
    }
    const QString Out = QString::fromLocal8Bit(argv[1]);
    if (argc > 2 && QByteArray(argv[2]) == "--journey")
        return Journey(Out);
    if (argc > 2 && QByteArray(argv[2]) == "--live")
        return Live(argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());
    if (argc > 2 && QByteArray(argv[2]) == "--window") {
        TFrmMain Form(QStringLiteral("127.0.0.1:1"));
        AddSampleRows(Form);
        Form.show();
        FillScreen(Form);
        QTimer::singleShot(1500, [&] { Application.exit(Form.grab().save(Out) ? 0 : 1); });
        return Application.exec();
    }
    QScreen *Screen = QGuiApplication::primaryScreen();
    return Screen && Screen->grabWindow(0).save(Out) ? 0 : 1;
}
