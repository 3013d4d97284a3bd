// The group list: the request the main window sends and what it makes of the answer.
#include "app/uApplication.h"
#include "app/uCookieList.h"
#include "app/uFormMain.h"
#include "platform/core/Exception.h"
#include "platform/data/TMemRecord.h"
#include "search/TDBGridSearchPanel.h"
#include "search/TDBGridSearchPanelControl.h"
#include "search/TNavFindEdit.h"
#include "tests/app_signin/TestPages.h"
#include "tests/support/ListingFailures.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ServerGate.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

const QByteArray GroupListPath = "/cgi-bin/get_group_list";

// The rows of the group table's view, top first: "QunID|QunName|C|Qun".
QStringList GroupRows(const TMemTable &Table)
{
    QStringList Rows;
    for (int I = 0; I < Table.RecordCount(); ++I) {
        const TMemRecord *Rec = Table.RecordAt(I);
        Rows.append(QStringLiteral("%1|%2|%3|%4")
                        .arg(Rec->Value(0).toString(), Rec->Value(1).toString(),
                             Rec->Value(2).toBool() ? QStringLiteral("true") : QStringLiteral("false"),
                             Rec->Value(3).toString()));
    }
    return Rows;
}

// LoadGroupList's error text, or empty when it ran through.
QString ErrorOf(const std::function<void()> &Action)
{
    try {
        Action();
    } catch (const Exception &E) {
        return E.Message().isEmpty() ? QStringLiteral("(an error without text)") : E.Message();
    }
    return QString();
}

// Every way a listing fails, and an answer that has data but no group list.
QList<TListingFailure> GroupListFailures()
{
    QList<TListingFailure> Failures = ListingFailures();
    Failures.append({"no group list", ServerReply::Answer(200, "OK", {}, R"({"ec":0,"data":{"other":[]}})"),
                     QStringLiteral("服务器的回答中没有列表（group）"), true});
    // An error code is the server's text too: a long one is cut.
    // A "data" or "group" of another kind is an answer without a group list too.
    Failures.append({"data of another kind", ServerReply::Answer(200, "OK", {}, R"({"ec":0,"data":[1]})"),
                     QStringLiteral("服务器的回答中的data不是对象"), false});
    Failures.append({"data null", ServerReply::Answer(200, "OK", {}, R"({"data":null})"),
                     QStringLiteral("服务器的回答中的data不是对象"), false});
    Failures.append({"group of another kind", ServerReply::Answer(200, "OK", {}, R"({"data":{"group":{"groupid":1}}})"),
                     QStringLiteral("服务器的回答中的group不是数组"), false});
    Failures.append({"group null", ServerReply::Answer(200, "OK", {}, R"({"data":{"group":null}})"),
                     QStringLiteral("服务器的回答中的group不是数组"), false});
    Failures.append({"long error code", ServerReply::Answer(200, "OK", {}, "{\"ec\":\"" + QByteArray(100, 'e') + "\"}"),
                     QStringLiteral("服务器返回错误码 %1%2，没有数据").arg(QString(59, QLatin1Char('e')), QChar(0x2026)),
                     true});
    return Failures;
}

} // namespace

class TestGroupList : public QObject
{
    Q_OBJECT

private:
    // A main window of a signed-in user on the local site, its group table holding a ticked X
    // and an unticked Y, the group grid's keyword "X" filtering it, and the focus in the file grid.
    struct TFixture
    {
        TTestSite Site;
        // When set, answers every request in place of the site.
        std::unique_ptr<LocalHttpServer> Replier;
        TMessageBoxRecorder Boxes;
        std::unique_ptr<TFrmMain> Form;

        explicit TFixture(const QByteArray &Answer)
        {
            Site.Set(GroupListPath, Answer);
            Init(Site.Host());
        }

        explicit TFixture(const ServerReply &Reply)
            : Replier(std::make_unique<LocalHttpServer>([Reply](const RecordedRequest &, int) { return Reply; }))
        {
            Init(QStringLiteral("127.0.0.1:%1").arg(Replier->Port()));
        }

        void Init(const QString &Host)
        {
            Form = std::make_unique<TFrmMain>(Host);
            Form->APP_QQ = QStringLiteral("10001");
            Form->APP_GTK = QStringLiteral("5381");
            Form->COOKIE = QStringList{QStringLiteral("uin=o0010001"), QStringLiteral(" skey=abc")};
            Form->MemTable2.InsertRecord({1002, QStringLiteral("Y"), false, QStringLiteral("Y(1002)")});
            Form->MemTable2.InsertRecord({1001, QStringLiteral("X"), true, QStringLiteral("X(1001)")});
        }

        bool ShowWithKeyword()
        {
            Form->show();
            if (!QTest::qWaitForWindowActive(Form.get()))
                return false;
            TDBGridSearchPanel *Panel = Form->DBGrid2->SearchPanel();
            Panel->SetSearchingText(QStringLiteral("X"));
            Panel->ApplySearchFilter();
            Form->DBGrid1->setFocus();
            return Form->DBGrid1->hasFocus() && Form->MemTable2.RecordCount() == 1;
        }

        // The load and its message, as the sign-in tells it.
        void Load() { Form->TellListing(Form->LoadGroupList()); }
    };

private Q_SLOTS:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("Answer");
        QTest::addColumn<QStringList>("Rows");    // the group table's view afterwards, top first
        QTest::addColumn<QString>("Told");        // the one message, or empty for none

        const QStringList None;
        // What the message says of the items left out: how many, then each by name or place.
        const auto LeftOut = [](const QStringList &Items) {
            return QStringLiteral("群列表中有 %1 项无法列出，已跳过：\n").arg(Items.size()) + Items.join(QLatin1Char('\n'));
        };

        QTest::newRow("three groups, last on top")
            << QByteArray(R"({"ec":0,"data":{"group":[{"groupid":101,"groupname":"A"},)"
                          R"({"groupid":"102","groupname":"B"},{"groupid":103,"groupname":"C"}]}})")
            << QStringList{"103|C|false|C(103)", "102|B|false|B(102)", "101|A|false|A(101)"} << QString();
        QTest::newRow("empty group list")
            << QByteArray(R"({"data":{"group":[]}})") << None << QString();
        QTest::newRow("leading zeros stay in Qun only")
            << QByteArray(R"({"data":{"group":[{"groupid":"000123","groupname":"Z"}]}})")
            << QStringList{"123|Z|false|Z(000123)"} << QString();
        QTest::newRow("the same group twice")
            << QByteArray(R"({"data":{"group":[{"groupid":7,"groupname":"S"},{"groupid":7,"groupname":"S"}]}})")
            << QStringList{"7|S|false|S(7)", "7|S|false|S(7)"} << QString();
        QTest::newRow("parentheses in the name")
            << QByteArray(R"J({"data":{"group":[{"groupid":5,"groupname":"a(b)"}]}})J")
            << QStringList{"5|a(b)|false|a(b)(5)"} << QString();
        QTest::newRow("callback text around the object")
            << QByteArray(R"(_Callback({"ec":0,"data":{"group":[{"groupid":8,"groupname":"N"}]}});)")
            << QStringList{"8|N|false|N(8)"} << QString();
        QTest::newRow("numbers beyond 32 bits")
            << QByteArray(R"({"data":{"group":[{"groupid":3000000000,"groupname":"Big"},)"
                          R"({"groupid":"9223372036854775807","groupname":"Max"}]}})")
            << QStringList{"9223372036854775807|Max|false|Max(9223372036854775807)",
                           "3000000000|Big|false|Big(3000000000)"}
            << QString();

        // A malformed item is left out and told; every good group around it is listed.
        QTest::newRow("an item not an object")
            << QByteArray(R"({"data":{"group":[{"groupid":1,"groupname":"A"},5,{"groupid":3,"groupname":"C"}]}})")
            << QStringList{"3|C|false|C(3)", "1|A|false|A(1)"} << LeftOut({"第 2 项：不是群条目"});
        QTest::newRow("group number not a number")
            << QByteArray(R"({"data":{"group":[{"groupid":1,"groupname":"A"},{"groupid":"12x","groupname":"B"},)"
                          R"({"groupid":3,"groupname":"C"}]}})")
            << QStringList{"3|C|false|C(3)", "1|A|false|A(1)"} << LeftOut({"“B”：群号“12x”不是整数"});
        QTest::newRow("group number beyond 64 bits")
            << QByteArray(R"({"data":{"group":[{"groupid":1,"groupname":"A"},{"groupid":9223372036854775808,"groupname":"B"}]}})")
            << QStringList{"1|A|false|A(1)"} << LeftOut({"“B”：群号“9223372036854775808”超出范围"});
        QTest::newRow("group number with a fraction")
            << QByteArray(R"({"data":{"group":[{"groupid":1.5,"groupname":"A"}]}})")
            << None << LeftOut({"“A”：群号“1.5”不是整数"});
        QTest::newRow("group number with blanks")
            << QByteArray(R"({"data":{"group":[{"groupid":" 12","groupname":"A"}]}})")
            << None << LeftOut({"“A”：群号“ 12”不是整数"});
        QTest::newRow("group without a number")
            << QByteArray(R"({"data":{"group":[{"groupid":1,"groupname":"A"},{"groupname":"B"}]}})")
            << QStringList{"1|A|false|A(1)"} << LeftOut({"“B”：没有群号（groupid）"});
        QTest::newRow("group without a name")
            << QByteArray(R"({"data":{"group":[{"groupid":1},{"groupid":2,"groupname":"B"}]}})")
            << QStringList{"2|B|false|B(2)"} << LeftOut({"第 1 项：没有群名称（groupname）"});
        QTest::newRow("a name that is no text")
            << QByteArray(R"({"data":{"group":[{"groupid":1,"groupname":{"x":1}},{"groupid":2,"groupname":null}]}})")
            << None << LeftOut({"第 1 项：群名称（groupname）不是文字", "第 2 项：群名称（groupname）不是文字"});
        QTest::newRow("a name that is a number")
            << QByteArray(R"({"data":{"group":[{"groupid":1,"groupname":2015}]}})")
            << QStringList{"1|2015|false|2015(1)"} << QString();
    }

    void answers()
    {
        QFETCH(QByteArray, Answer);
        QFETCH(QStringList, Rows);
        QFETCH(QString, Told);

        TFixture F(Answer);
        QVERIFY(F.ShowWithKeyword());

        QCOMPARE(ErrorOf([&] { F.Load(); }), QString());
        QCOMPARE(F.Boxes.Texts(), Told.isEmpty() ? QStringList() : QStringList{Told});
        if (!Told.isEmpty())
            QCOMPARE(F.Boxes.Requests.first().Kind, TMessageBoxKind::Plain);
        QCOMPARE(F.Site.RequestsFor(GroupListPath).size(), 1);
        QCOMPARE(GroupRows(F.Form->MemTable2), Rows);
        // The table was replaced: its keyword and filter are gone, the cursor on the top row.
        QCOMPARE(F.Form->DBGrid2->SearchPanel()->SearchingText(), QString());
        if (!Rows.isEmpty())
            QCOMPARE(F.Form->MemTable2.RecNo(), 1);
        QVERIFY(F.Form->DBGrid2->hasFocus());
        // What the grid shows follows the table.
        QCOMPARE(F.Form->DBGrid2->model()->rowCount(), Rows.size());
    }

    // Many items left out: the first ten named, the rest counted.
    void manyBadItemsMakeOneMessage()
    {
        QByteArray List = R"({"groupid":1,"groupname":"Good"})";
        for (int I = 0; I < 12; ++I)
            List += ",{\"groupid\":\"x" + QByteArray::number(I) + "\",\"groupname\":\"G" + QByteArray::number(I) + "\"}";
        TFixture F("{\"data\":{\"group\":[" + List + "]}}");
        F.Load();
        QCOMPARE(GroupRows(F.Form->MemTable2), QStringList{QStringLiteral("1|Good|false|Good(1)")});
        QCOMPARE(F.Boxes.Requests.size(), 1);
        const QStringList Lines = F.Boxes.Requests.first().Text.split(QLatin1Char('\n'));
        QCOMPARE(Lines.size(), 12);
        QCOMPARE(Lines.first(), QStringLiteral("群列表中有 12 项无法列出，已跳过："));
        QCOMPARE(Lines.at(1), QStringLiteral("“G0”：群号“x0”不是整数"));
        QCOMPARE(Lines.last(), QStringLiteral("……另有 2 项。"));
    }

    // A group list that does not come is told once, with why, and leaves the table, its ticks,
    // the keyword and the filter as they were; the group grid still takes the focus.
    void aListThatDidNotComeIsToldOnce_data()
    {
        QTest::addColumn<int>("Failure");
        const QList<TListingFailure> Failures = GroupListFailures();
        for (int I = 0; I < Failures.size(); ++I)
            QTest::newRow(Failures[I].Name) << I;
    }

    void aListThatDidNotComeIsToldOnce()
    {
        QFETCH(int, Failure);
        const TListingFailure Failed = GroupListFailures().at(Failure);
        const TShortRequestTimeOut ShortTimeOut;
        TFixture F(Failed.Reply);
        QVERIFY(F.ShowWithKeyword());
        QElapsedTimer Waited;
        Waited.start();
        QCOMPARE(ErrorOf([&] { F.Load(); }), QString());
        QVERIFY(Waited.elapsed() < 10000);

        QCOMPARE(F.Boxes.Texts(), QStringList{QStringLiteral("未能获取群列表：%1。").arg(Failed.Why)
                                              + (Failed.SignInHint ? QStringLiteral("\n登录可能已经过期，请按“登录账号”重新登录。")
                                                                   : QString())
                                              + QStringLiteral("\n原来的群列表保持不变。")});
        QCOMPARE(F.Boxes.Requests.first().Kind, TMessageBoxKind::Plain);
        QCOMPARE(GroupRows(F.Form->MemTable2), QStringList{QStringLiteral("1001|X|true|X(1001)")});
        QCOMPARE(F.Form->DBGrid2->SearchPanel()->SearchingText(), QStringLiteral("X"));
        QVERIFY(F.Form->DBGrid2->hasFocus());
    }

    // A list that does not come keeps the groups of the same account; the groups of another
    // account go, so that they are never asked for with this account's cookies.
    void aListThatDidNotComeForAnotherAccountEmptiesTheTable()
    {
        TFixture F(QByteArray(R"({"data":{"group":[{"groupid":7,"groupname":"Mine"}]}})"));
        F.Load();
        QCOMPARE(GroupRows(F.Form->MemTable2), QStringList{QStringLiteral("7|Mine|false|Mine(7)")});
        F.Site.Set(GroupListPath, R"({"ec":1})");
        const QString Told = QStringLiteral("未能获取群列表：服务器返回错误码 1，没有数据。\n"
                                            "登录可能已经过期，请按“登录账号”重新登录。\n");

        F.Load();
        QCOMPARE(F.Boxes.Texts(), QStringList{Told + QStringLiteral("原来的群列表保持不变。")});
        QCOMPARE(GroupRows(F.Form->MemTable2), QStringList{QStringLiteral("7|Mine|false|Mine(7)")});

        F.Form->APP_QQ = QStringLiteral("20002");
        F.Load();
        QCOMPARE(F.Boxes.Texts().last(), Told + QStringLiteral("原来的群列表属于另一个账号（10001），已清空。"));
        QCOMPARE(F.Form->MemTable2.RecordCount(), 0);
        QCOMPARE(F.Form->DBGrid2->model()->rowCount(), 0);

        // Once emptied, a further failure has nothing of another account left.
        F.Load();
        QCOMPARE(F.Boxes.Texts().last(), Told + QStringLiteral("原来的群列表保持不变。"));
    }

    // The window closed while the list is awaited: the program ends, and nothing is told.
    void closingTheWindowDuringTheWaitTellsNothing()
    {
        ServerReply Late;
        Late.Pause(std::chrono::milliseconds(500)).Send("HTTP/1.1 200 OK\r\nContent-Length: 8\r\nConnection: close\r\n\r\n{\"ec\":1}");
        TFixture F(Late);
        QVERIFY(F.ShowWithKeyword());
        QTimer::singleShot(100, F.Form.get(), [&F] { F.Form->close(); });
        F.Load();
        QVERIFY(!F.Form->isVisible());
        QVERIFY(F.Boxes.Requests.isEmpty());
        QCOMPARE(GroupRows(F.Form->MemTable2), QStringList{QStringLiteral("1001|X|true|X(1001)")});
    }

    void requestAddress_data()
    {
        QTest::addColumn<QLocale>("UserLocale");
        QTest::addColumn<QString>("AppQQ");
        QTest::addColumn<QString>("AppGtk");
        QTest::addColumn<QString>("Expected"); // a pattern for the request target

        // The cache-buster is a number in [0, 1): digits after the decimal separator, or a small
        // one written with an exponent ("5e-05"), or 0 itself.
        const QString Pattern = QStringLiteral(
            "^/cgi-bin/get_group_list\\?uin=%1&ua=&random=(0|0%2[0-9]+|[1-9](%2[0-9]+)?e-[0-9]+)&g_tk=%3$");
        QTest::newRow("point") << QLocale(QLocale::English, QLocale::UnitedStates) << QStringLiteral("10001")
                               << QStringLiteral("5381") << Pattern.arg("10001", "\\.", "5381");
        QTest::newRow("comma") << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("10001")
                               << QStringLiteral("5381") << Pattern.arg("10001", ",", "5381");
        QTest::newRow("empty account and token") << QLocale::c() << QString() << QString()
                                                 << Pattern.arg(QString(), "\\.", QString());
    }

    void requestAddress()
    {
        QFETCH(QLocale, UserLocale);
        QFETCH(QString, AppQQ);
        QFETCH(QString, AppGtk);
        QFETCH(QString, Expected);

        TFixture F(QByteArray(R"({"data":{"group":[]}})"));
        F.Form->APP_QQ = AppQQ;
        F.Form->APP_GTK = AppGtk;
        QLocale::setDefault(UserLocale);
        F.Load();

        const QList<RecordedRequest> Requests = F.Site.RequestsFor(GroupListPath);
        QCOMPARE(Requests.size(), 1);
        const RecordedRequest &Request = Requests.first();
        QCOMPARE(Request.Method, QByteArray("GET"));
        const QString Target = QString::fromLatin1(Request.Target);
        QVERIFY2(QRegularExpression(Expected).match(Target).hasMatch(), qPrintable(Target));
        QCOMPARE(Request.Header("Referer"), (QStringLiteral("http://%1/group").arg(F.Site.Host()).toLatin1()));
        QCOMPARE(Request.Header("Cookie"), QByteArray("uin=o0010001; skey=abc;"));
        QVERIFY(Request.Body.isEmpty());
    }

    void aSignInDuringTheWaitKeepsItsCookiesAndGroups()
    {
        // The list of the first account is held until a second sign-in has listed its own
        // groups; the late answer must neither bring back the first account's cookies nor
        // replace the second account's groups.
        TGate Held;
        LocalHttpServer Server([&Held](const RecordedRequest &Request, int) {
            if (Request.Target.contains("uin=111")) {
                Held.Wait();
                return ServerReply::Answer(200, "OK", {{"Set-Cookie", "skey=A2"}},
                                           R"({"data":{"group":[{"groupid":1,"groupname":"GA"}]}})");
            }
            return ServerReply::Answer(200, "OK", {}, R"({"data":{"group":[{"groupid":2,"groupname":"GB"}]}})");
        });
        TFrmMain Form(QStringLiteral("127.0.0.1:%1").arg(Server.Port()));
        Form.COOKIE = QStringList{QStringLiteral("uin=o111"), QStringLiteral(" skey=A")};
        Form.APP_QQ = QStringLiteral("111");
        QTimer Poll;
        bool SignedInAgain = false;
        QObject::connect(&Poll, &QTimer::timeout, &Form, [&] {
            if (SignedInAgain || !Held.Waiting())
                return;
            SignedInAgain = true;
            // What a sign-in that ends with OK leaves behind, then its group list.
            Form.COOKIE = QStringList{QStringLiteral("uin=o222"), QStringLiteral(" skey=B")};
            Form.APP_QQ = QStringLiteral("222");
            ++Form.FSignIns;
            Form.LoadGroupList();
            Held.Open();
        });
        Poll.start(2);
        Form.LoadGroupList();

        QVERIFY(SignedInAgain);
        QCOMPARE(Form.COOKIE, (QStringList{QStringLiteral("uin=o222"), QStringLiteral(" skey=B")}));
        QCOMPARE(Form.APP_QQ, QStringLiteral("222"));
        QCOMPARE(Form.MemTable2.RecordCount(), 1);
        QCOMPARE(Form.MemTable2.RecordAt(0)->Value(1).toString(), QStringLiteral("GB"));
    }

    // Groups sorted by a click on a title stay sorted when the list is loaded again; the new
    // rows arrive as one change.
    void aReloadKeepsTheSortTheUserClicked()
    {
        TFixture F(QByteArray(
            R"({"data":{"group":[{"groupid":3,"groupname":"GC"},{"groupid":1,"groupname":"GA"},{"groupid":2,"groupname":"gb"}]}})"));
        F.Form->show();
        QVERIFY(QTest::qWaitForWindowActive(F.Form.get()));
        QHeaderView *Header = F.Form->DBGrid2->horizontalHeader();
        const QPoint Title(Header->sectionViewportPosition(1) + Header->sectionSize(1) / 2, Header->height() / 2);
        QTest::mouseClick(Header->viewport(), Qt::LeftButton, {}, Title);
        QTest::mouseClick(Header->viewport(), Qt::LeftButton, {}, Title); // descending
        QCOMPARE(GroupRows(F.Form->MemTable2), QStringList({"1002|Y|false|Y(1002)", "1001|X|true|X(1001)"}));

        QSignalSpy Inserts(F.Form->DBGrid2->model(), &QAbstractItemModel::rowsInserted);
        F.Load();
        QCOMPARE(GroupRows(F.Form->MemTable2),
                 QStringList({"3|GC|false|GC(3)", "2|gb|false|gb(2)", "1|GA|false|GA(1)"}));
        QCOMPARE(Inserts.size(), 0);
        QCOMPARE(F.Form->DBGrid2->model()->rowCount(), 3);
    }

    void theGroupGridTakesTheFocusAsAGridDoes()
    {
        // A group grid left in search-editor mode gives the focus to its search box, as its own
        // focus request does; the rows taking it would leave the mode on with no box to type in.
        TFixture F(QByteArray(R"({"data":{"group":[{"groupid":1,"groupname":"GA"}]}})"));
        F.Form->show();
        QVERIFY(QTest::qWaitForWindowActive(F.Form.get()));
        F.Form->DBGrid2->SetSearchEditorMode(true);
        F.Form->BtnLogin->setFocus();
        F.Load();
        QVERIFY(F.Form->DBGrid2->SearchEditorMode());
        QWidget *Box = F.Form->DBGrid2->SearchPanelControl()->FindEditor();
        QVERIFY(QApplication::focusWidget() == Box || Box->isAncestorOf(QApplication::focusWidget()));
    }

    void cookieListTakesTheMergedCookies()
    {
        // Set-Cookie headers of the answer change COOKIE even when the answer is no group list.
        LocalHttpServer Server([](const RecordedRequest &, int) {
            return ServerReply::Answer(200, "OK", {{"Set-Cookie", "skey=new; path=/"}, {"Set-Cookie", "p_skey=x"}},
                                       "no groups");
        });
        TFrmMain Form(QStringLiteral("127.0.0.1:%1").arg(Server.Port()));
        Form.COOKIE = QStringList{QStringLiteral("uin=o0010001"), QStringLiteral(" skey=abc")};
        const TFrmMain::TListingOutcome Outcome = Form.LoadGroupList();
        QCOMPARE(Form.COOKIE, (QStringList{"uin=o0010001", " skey=new", " p_skey=x"}));
        QVERIFY(Outcome.Failed);
    }
};

int main(int argc, char *argv[])
{
    TApplication Application(argc, argv);
    TestGroupList Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "TestGroupList.moc"
