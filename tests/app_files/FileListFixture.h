#pragma once

// What the file-list tests share: the main window signed in against a local group space that
// answers file-list requests per group (and can hold its answers back until the test lets
// them go), a log of the message boxes shown, and helpers to fill the two tables.

#include "app/uFormMain.h"
#include "platform/data/TField.h"
#include "platform/widgets/TBookmarkList.h"
#include "search/TDBGridSearchPanel.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/MessageBoxRecorder.h"

#include <QMap>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <condition_variable>
#include <functional>
#include <mutex>

// The group space's file-list endpoint: the body of the answer (or a whole reply) for each group
// number, an optional Set-Cookie line, and a gate that holds every file-list answer until it is opened.
// Download-address requests are answered with this server's file host ("/ftn"), which sends
// "content of <path>" for every file.
class TFileListServer
{
public:
    TFileListServer()
        : FServer([this](const RecordedRequest &Request, int) { return Reply(Request); })
    {
    }
    ~TFileListServer()
    {
        Open();
        FServer.Stop();
    }

    QString Host() const { return QStringLiteral("127.0.0.1:%1").arg(FServer.Port()); }
    LocalHttpServer &Server() { return FServer; }
    int RequestCount() const { return FServer.RequestCount(); }
    // The group numbers whose files were asked for, in order.
    QStringList AskedGroups() const
    {
        QStringList Groups;
        for (const RecordedRequest &R : FServer.Requests())
            if (IsFileList(R))
                Groups.append(QUrlQuery(QUrl(QString::fromLatin1(R.Target)).query()).queryItemValue(QStringLiteral("groupid")));
        return Groups;
    }

    void SetAnswer(const QString &GroupId, const QByteArray &Body)
    {
        std::lock_guard Lock(FMutex);
        FAnswers[GroupId] = Body;
    }
    // The group's file list is answered by Reply as it stands, in place of an answer body: a
    // failure status, a closed connection, silence.
    void SetReply(const QString &GroupId, const ServerReply &Reply)
    {
        std::lock_guard Lock(FMutex);
        FReplies.insert(GroupId, Reply);
    }
    void SetCookie(const QByteArray &SetCookie)
    {
        std::lock_guard Lock(FMutex);
        FSetCookie = SetCookie;
    }
    // Answers wait until Open().
    void Close()
    {
        std::lock_guard Lock(FMutex);
        FClosed = true;
    }
    void Open()
    {
        {
            std::lock_guard Lock(FMutex);
            FClosed = false;
        }
        FGate.notify_all();
    }

private:
    static bool IsFileList(const RecordedRequest &Request)
    {
        return Request.Target.startsWith("/cgi-bin/group_share_list?");
    }

    ServerReply Reply(const RecordedRequest &Request)
    {
        if (Request.Target.startsWith("/cgi-bin/group_share_get_downurl?"))
            return ServerReply::Answer(200, "OK", {}, "{\"ec\":0,\"data\":{\"url\":\"" + FServer.Url(QStringLiteral("/ftn")).toLatin1()
                                                          + "\",\"cookie\":\"ck\"}}");
        if (!IsFileList(Request))
            return ServerReply::Answer(200, "OK", {}, "content of " + Request.Target);
        const QString GroupId = QUrlQuery(QUrl(QString::fromLatin1(Request.Target)).query())
                                        .queryItemValue(QStringLiteral("groupid"));
        std::unique_lock Lock(FMutex);
        FGate.wait(Lock, [this] { return !FClosed; });
        if (FReplies.contains(GroupId))
            return FReplies.value(GroupId);
        ServerReply::HeaderList Headers{{"Content-Type", "application/json; charset=utf-8"}};
        if (!FSetCookie.isEmpty())
            Headers.append({"Set-Cookie", FSetCookie});
        return ServerReply::Answer(200, "OK", Headers, FAnswers.value(GroupId));
    }

    mutable std::mutex FMutex;
    std::condition_variable FGate;
    bool FClosed = false;
    QMap<QString, QByteArray> FAnswers;
    QMap<QString, ServerReply> FReplies;
    QByteArray FSetCookie;
    LocalHttpServer FServer;
};

// One element of an answer's "item" array, its members as JSON text (strings quoted).
struct TItem
{
    QByteArray CreateTime = "1425168000"; // 2015-03-01 00:00:00
    QByteArray BusId = "\"104\"";
    QByteArray FileName = "\"file.txt\"";
    QByteArray FileSize = "1024";
    QByteArray UploadNick = "\"nick\"";
    QByteArray UploadUin = "10001";
    QByteArray DownloadTimes = "3";
    QByteArray FilePath = "\"/104/abc\"";
    bool WithoutUploadUin = false;

    static TItem Named(const QByteArray &Name)
    {
        TItem Item;
        Item.FileName = '"' + Name + '"';
        Item.FilePath = "\"/104/" + Name + '"';
        return Item;
    }

    QByteArray Json() const
    {
        // An empty FileName leaves the member out.
        QByteArray Text = "{\"createtime\":" + CreateTime + ",\"busid\":" + BusId
                + (FileName.isEmpty() ? QByteArray() : ",\"filename\":" + FileName)
                + ",\"filesize\":" + FileSize + ",\"uploadnick\":" + UploadNick;
        if (!WithoutUploadUin)
            Text += ",\"uploaduin\":" + UploadUin;
        return Text + ",\"downloadtimes\":" + DownloadTimes + ",\"filepath\":" + FilePath + '}';
    }
};

// A whole answer page: the callback wrapper the service puts around its JSON included.
inline QByteArray Answer(const QList<TItem> &Items)
{
    QByteArray List;
    for (const TItem &Item : Items)
        List += (List.isEmpty() ? "" : ",") + Item.Json();
    return "_Callback({\"ec\":0,\"data\":{\"item\":[" + List + "],\"total\":" + QByteArray::number(Items.size())
            + "}});";
}

inline QByteArray NamedAnswer(const QList<QByteArray> &Names)
{
    QList<TItem> Items;
    for (const QByteArray &N : Names)
        Items.append(TItem::Named(N));
    return Answer(Items);
}

// The main window of a signed-in user against the local group space.
struct TSignedInForm
{
    TFileListServer Server;
    TMessageBoxRecorder Messages;
    TFrmMain Form{Server.Host()};

    TSignedInForm()
    {
        Form.APP_QQ = QStringLiteral("10001");
        Form.APP_GTK = QStringLiteral("98765");
        Form.COOKIE = QStringList{QStringLiteral("uin=o0010001"), QStringLiteral(" skey=@abc")};
    }

    void Show()
    {
        Form.resize(1000, 600);
        Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Form));
        Form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Form));
    }

    // A group row at the end of the group table.
    void AddGroup(qint64 Id, const QString &Name, bool Ticked = false)
    {
        Form.MemTable2.AppendRecord({Id, Name, Ticked, Name + QLatin1Char('(') + QString::number(Id) + QLatin1Char(')')});
    }
    // A file row at the end of the file table.
    void AddFile(const QString &Qun, const QString &FileName, qint64 Size = 1024)
    {
        Form.MemTable1.AppendRecord({Qun, FileName, Size, QStringLiteral("nick(10001)"),
                                     QStringLiteral("2015-03-01 00:00:00"), 3, QStringLiteral("永不过期"),
                                     QStringLiteral("/104/") + FileName});
    }

    // A column of a table from top to bottom, as text, the rows a filter hides left out.
    static QStringList Column(TDataSet &Table, const QString &Field)
    {
        QStringList Values;
        const TField *F = Table.FieldByName(Field);
        for (int I = 0; I < Table.RecordCount(); ++I)
            Values.append(F->DisplayTextOf(Table.RecordAt(I)));
        return Values;
    }
    QStringList FileNames() { return Column(Form.MemTable1, QStringLiteral("FileName")); }
    QStringList FileGroups() { return Column(Form.MemTable1, QStringLiteral("Qun")); }
    QStringList Ticks() { return Column(Form.MemTable2, QStringLiteral("C")); }

    // Makes group row Row current (and the only selected row), as a click on its name does.
    void ClickGroup(int Row, Qt::KeyboardModifiers Mods = {})
    {
        QTest::mouseClick(Form.DBGrid2->viewport(), Qt::LeftButton, Mods, GroupCell(Row, 1));
    }
    QPoint GroupCell(int Row, int Column) const
    {
        return Form.DBGrid2->visualRect(Form.DBGrid2->model()->index(Row, Column)).center();
    }
    // A double-click as the window system delivers it: press, release, double-click, release.
    static void DoubleClick(QWidget *Widget, const QPoint &At)
    {
        QTest::mousePress(Widget, Qt::LeftButton, {}, At);
        QTest::mouseRelease(Widget, Qt::LeftButton, {}, At);
        QTest::mouseDClick(Widget, Qt::LeftButton, {}, At);
        QTest::mouseRelease(Widget, Qt::LeftButton, {}, At);
    }
    void DoubleClickGroup(int Row) { DoubleClick(Form.DBGrid2->viewport(), GroupCell(Row, 1)); }
    // A click on the check box of group row Row.
    void ClickTick(int Row)
    {
        QTest::mouseClick(Form.DBGrid2->viewport(), Qt::LeftButton, {}, GroupCell(Row, 3));
    }

    // Types a keyword into a grid's search box, which filters as it is typed.
    static void TypeKeyword(TDBGrid *Grid, const QString &Keyword)
    {
        Grid->SearchPanel()->SetSearchingText(Keyword);
        Grid->ApplySearchFilter(Keyword);
    }

    // Runs Action from the event loop as soon as the server has received Count requests: that
    // is, while the request that made it Count waits for its answer.
    void WhenRequested(int Count, std::function<void()> Action)
    {
        auto *Poll = new QTimer(&Form);
        Poll->setInterval(1);
        QObject::connect(Poll, &QTimer::timeout, &Form, [this, Poll, Count, Action = std::move(Action)] {
            if (Server.RequestCount() < Count)
                return;
            Poll->stop();
            Poll->deleteLater();
            Action();
        });
        Poll->start();
    }
};
