// Listing one group's shared files: the request, the rows it makes and where they go, bad
// items, answers without their parts or with parts of the wrong kind.
#include "tests/app_files/FileListFixture.h"

#include "app/uApplication.h"
#include "platform/core/Exception.h"
#include "platform/widgets/TColumn.h"
#include "platform/widgets/TDBGridColumns.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QSignalSpy>

namespace {

// Counts the times a widget is enabled or disabled.
class TEnabledChanges : public QObject
{
public:
    // Installs itself as an event filter on the widget, so every event the widget receives passes
    // through eventFilter while this object lives.
    explicit TEnabledChanges(QWidget *Widget) { Widget->installEventFilter(this); }
    // The number of EnabledChange events seen so far. One disable followed by one enable gives 2.
    int Count = 0;

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        // Qt sends EnabledChange both when the widget is disabled and when it is enabled again, so
        // each step counts once.
        if (Event->type() == QEvent::EnabledChange)
            ++Count;
        // Returning false lets the widget still handle every event. The counter only watches.
        return false;
    }
};

// The group text given to LoadGroupFiles. Its name holds parentheses of its own, so the tests can
// see that rows and messages carry the text unchanged and do not rebuild it from the group number.
const QString Qun = QStringLiteral("ab(c)(123)");

} // namespace

class TestGroupFileList : public QObject
{
    Q_OBJECT

private:
    // Returns the display text of every field of MemTable1's record at Row, in field order. This
    // lets a whole row be compared at once.
    static QStringList Values(TSignedInForm &F, int Row)
    {
        QStringList List;
        for (int I = 0; I < F.Form.MemTable1.FieldCount(); ++I)
            List.append(F.Form.MemTable1.Fields(I)->DisplayTextOf(F.Form.MemTable1.RecordAt(Row)));
        return List;
    }

private Q_SLOTS:
    // Qt Test calls this after each test function. It puts the default locale back to C, because
    // some tests switch to German or Finnish before building their form.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // One listing makes exactly one GET with no body. Its query values appear in a fixed order.
    // The cookies it sent are the ones held before the exchange, and afterwards the form's cookie
    // list holds the ones the server set.
    void requestCarriesEveryValueVerbatimAndTakesTheCookiesBack()
    {
        TSignedInForm F;
        // The answer carries a new skey. The final checks show it replaces the old one in COOKIE,
        // while the request itself still sent the old one.
        F.Server.SetCookie("skey=@new; path=/");
        F.Form.LoadGroupFiles(Qun, QStringLiteral("123"));

        QCOMPARE(F.Server.RequestCount(), 1);
        const RecordedRequest R = F.Server.Server().Requests().first();
        QCOMPARE(R.Method, QByteArray("GET"));
        // The pattern is anchored at both ends, so an extra parameter or a change of order fails.
        // The groupid is the second argument ("123"), not a number taken out of Qun.
        const QRegularExpression Target(QStringLiteral(
                "^/cgi-bin/group_share_list\\?uin=10001&groupid=123&bussinessid=0&r=([^&]*)&charset=utf-8&g_tk=98765$"));
        const QRegularExpressionMatch M = Target.match(QString::fromLatin1(R.Target));
        QVERIFY2(M.hasMatch(), R.Target.constData());
        bool Ok = false;
        // The captured r must parse as a number in [0, 1) for the check below to pass.
        const double Random = M.captured(1).toDouble(&Ok);
        QVERIFY(Ok && Random >= 0 && Random < 1);
        // The Referer is built from the test server's own host, followed by "/group".
        QCOMPARE(R.Header("Referer"), (QStringLiteral("http://") + F.Server.Host() + QStringLiteral("/group")).toLatin1());
        QCOMPARE(R.Header("Cookie"), QByteArray("uin=o0010001; skey=@abc;"));
        QVERIFY(R.Body.isEmpty());

        // The cookie list is what the exchange handed back, one cookie a line.
        QVERIFY(F.Form.COOKIE.contains(QStringLiteral("uin=o0010001")));
        // Joining the list with line breaks lets one check look at every cookie at once.
        const QString All = F.Form.COOKIE.join(QLatin1Char('\n'));
        QVERIFY2(All.contains(QStringLiteral("skey=@new")) && !All.contains(QStringLiteral("skey=@abc")), qPrintable(All));
    }

    void theRandomTextUsesTheUsersDecimalSeparator()
    {
        // The locale is set before the form is built, so the form formats with a comma as its
        // decimal separator.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TSignedInForm F;
        F.Form.LoadGroupFiles(Qun, QStringLiteral("123"));
        const QString Target = QString::fromLatin1(F.Server.Server().Requests().first().Target);
        // This accepts "0" alone, or "0" followed by a comma and digits, and rejects a dot as the
        // separator.
        QVERIFY2(QRegularExpression(QStringLiteral("&r=0(,\\d+)?&")).match(Target).hasMatch(), qPrintable(Target));
    }

    // A, B, C over X, Y gives C, B, A, X, Y; a later listing goes above; the grid lays itself out
    // once per listing and every new row carries the caller's Qun text unchanged.
    void rowsGoOnTopInReverseOrder()
    {
        TSignedInForm F;
        F.Show();
        F.AddFile(QStringLiteral("x(1)"), QStringLiteral("X"));
        F.AddFile(QStringLiteral("x(1)"), QStringLiteral("Y"));
        // The current row is moved to the bottom first. The checks then show the new rows go to
        // the top wherever the cursor was.
        F.Form.MemTable1.Last();
        F.Server.SetAnswer(QStringLiteral("123"), NamedAnswer({"A", "B", "C"}));
        F.Server.SetAnswer(QStringLiteral("124"), NamedAnswer({"D", "E"}));

        // With these spies, one reset and no row inserts mean the whole listing reaches the view
        // as a single model reset.
        QSignalSpy Resets(F.Form.DBGrid1->model(), &QAbstractItemModel::modelReset);
        QSignalSpy Inserts(F.Form.DBGrid1->model(), &QAbstractItemModel::rowsInserted);
        F.Form.LoadGroupFiles(Qun, QStringLiteral("123"));
        QCOMPARE(F.FileNames(), QStringList({"C", "B", "A", "X", "Y"}));
        QCOMPARE(Resets.size(), 1);
        QCOMPARE(Inserts.size(), 0);
        QCOMPARE(F.Form.DBGrid1->model()->rowCount(), 5);

        // A second listing for another group goes above the first one's rows. Its Qun text
        // ("de(124)") is copied into each new row.
        F.Form.LoadGroupFiles(QStringLiteral("de(124)"), QStringLiteral("124"));
        QCOMPARE(F.FileNames(), QStringList({"E", "D", "C", "B", "A", "X", "Y"}));
        QCOMPARE(F.FileGroups(), QStringList({"de(124)", "de(124)", Qun, Qun, Qun, "x(1)", "x(1)"}));
        QVERIFY(F.Form.DBGrid1->isEnabled());
        // The grid's layout is released again after each listing.
        QVERIFY(!F.Form.DBGrid1->LayoutLocked());
        // LoadGroupFiles itself asks for no message box.
        QVERIFY(F.Messages.Requests.isEmpty());
    }

    // A sort the user chose by clicking a title stays true: the rows of a later listing take
    // their places in that order (in one model reset), and the marker stays; a listing into a
    // table nobody sorted puts its rows on top as before.
    void aListingKeepsTheSortTheUserClicked()
    {
        TSignedInForm F;
        F.Show();
        F.AddFile(QStringLiteral("x(1)"), QStringLiteral("b"));
        F.AddFile(QStringLiteral("x(1)"), QStringLiteral("f"));
        F.Server.SetAnswer(QStringLiteral("123"), NamedAnswer({"e", "a", "G"}));
        F.Server.SetAnswer(QStringLiteral("124"), NamedAnswer({"c", "h"}));
        TDBGrid *Grid = F.Form.DBGrid1;
        QHeaderView *Header = Grid->horizontalHeader();
        // The point at the middle of column 1's title, halfway down the header. A click there
        // sorts by that column and sets its marker.
        const QPoint Title(Header->sectionViewportPosition(1) + Header->sectionSize(1) / 2, Header->height() / 2);
        QTest::mouseClick(Header->viewport(), Qt::LeftButton, {}, Title);
        QCOMPARE(Grid->Columns()[1]->Title().SortMarker(), smAscending);

        QSignalSpy Resets(Grid->model(), &QAbstractItemModel::modelReset);
        F.Form.LoadGroupFiles(Qun, QStringLiteral("123"));
        // The expected order is case-insensitive ("G" after "f"). The three new rows take their
        // sorted places among the two old ones instead of going on top.
        QCOMPARE(F.FileNames(), QStringList({"a", "b", "e", "f", "G"}));
        QCOMPARE(Resets.size(), 1);
        QCOMPARE(Grid->Columns()[1]->Title().SortMarker(), smAscending);
        QVERIFY(!Grid->LayoutLocked());

        // A second click on the same title turns the sort to descending. The next listing then
        // merges in that order: h, G, f, e, c, b, a.
        QTest::mouseClick(Header->viewport(), Qt::LeftButton, {}, Title);
        QCOMPARE(Grid->Columns()[1]->Title().SortMarker(), smDescending);
        F.Form.LoadGroupFiles(QStringLiteral("de(124)"), QStringLiteral("124"));
        QCOMPARE(F.FileNames(), QStringList({"h", "G", "f", "e", "c", "b", "a"}));
        // The current row is still a row of the listing, wherever the sort put it.
        QCOMPARE(F.Form.MemTable1.FieldByName(QStringLiteral("Qun"))->AsString(), QStringLiteral("de(124)"));
    }

    void oneRowHoldsTheItemsValues()
    {
        TSignedInForm F;
        TItem Item;
        // Text members are given as JSON text, with their quotes. FileSize is a bare JSON number
        // above the 32-bit range.
        Item.FileName = "\"会议纪要 v2.docx\"";
        Item.FileSize = "5000000000";
        Item.UploadNick = "\"小明\"";
        Item.UploadUin = "\"20002\"";
        Item.DownloadTimes = "17";
        Item.FilePath = "\"/104/6a0b-77\"";
        F.Server.SetAnswer(QStringLiteral("123"), Answer({Item}));
        F.Form.LoadGroupFiles(Qun, QStringLiteral("123"));
        // Expected field order: Qun, file name, size, uploader as nick(uin), upload time,
        // downloads, expiry, path. The two times come from the item's default CreateTime, and the
        // expiry is one week after the upload.
        QCOMPARE(Values(F, 0), QStringList({Qun, "会议纪要 v2.docx", "5000000000", "小明(20002)", "2015-03-01 00:00:00",
                                            "17", "2015-03-08 00:00:00", "/104/6a0b-77"}));
    }

    // Only a BusId of exactly 102, given as a string or as a number, gets the never-expires text.
    // "1020", 10, an empty string and " 102" with a blank all get the usual one-week expiry.
    void expiryByBusId_data()
    {
        QTest::addColumn<QByteArray>("BusId");
        QTest::addColumn<QString>("ExpireTime");
        const QString Week = QStringLiteral("2015-03-08 00:00:00");
        QTest::newRow("\"102\"") << QByteArray("\"102\"") << QStringLiteral("永不过期");
        QTest::newRow("number 102") << QByteArray("102") << QStringLiteral("永不过期");
        QTest::newRow("\"1020\"") << QByteArray("\"1020\"") << Week;
        QTest::newRow("10") << QByteArray("10") << Week;
        QTest::newRow("empty") << QByteArray("\"\"") << Week;
        QTest::newRow("\" 102\"") << QByteArray("\" 102\"") << Week;
    }

    void expiryByBusId()
    {
        QFETCH(QByteArray, BusId);
        QFETCH(QString, ExpireTime);
        TSignedInForm F;
        TItem Item;
        Item.BusId = BusId;
        F.Server.SetAnswer(QStringLiteral("123"), Answer({Item}));
        F.Form.LoadGroupFiles(Qun, QStringLiteral("123"));
        // Column gives the field's text for every row. The one item makes a one-element list.
        QCOMPARE(TSignedInForm::Column(F.Form.MemTable1, QStringLiteral("ExpireTime")), QStringList{ExpireTime});
    }

    void backslashesLeaveTheName()
    {
        TSignedInForm F;
        TItem Escaped;
        // The C++ literal holds the JSON string "a\\b\\\\c.txt", which decodes to a\b\\c.txt.
        // Every backslash is dropped from the name, which leaves abc.txt.
        Escaped.FileName = "\"a\\\\b\\\\\\\\c.txt\""; // the JSON text of a\b\\c.txt
        TItem Plain = TItem::Named("plain name.txt");
        F.Server.SetAnswer(QStringLiteral("123"), Answer({Escaped, Plain}));
        F.Form.LoadGroupFiles(Qun, QStringLiteral("123"));
        // The expected names are in reverse answer order, so the plain item comes first.
        QCOMPARE(F.FileNames(), QStringList({"plain name.txt", "abc.txt"}));
    }

    // One item between two good ones: it is listed, or left out with its name and reason in the
    // listing's one message while the items around it are listed.
    void itemsThatListAndItemsThatFail_data()
    {
        QTest::addColumn<QByteArray>("Member");
        QTest::addColumn<QByteArray>("Value");
        // An empty Reason means the item is expected in the list, and Shown then holds its field
        // text.
        QTest::addColumn<QString>("Reason"); // empty: listed
        QTest::addColumn<QString>("Shown");  // the member's field text when listed

        QTest::newRow("size 2147483647") << QByteArray("filesize") << QByteArray("2147483647") << QString() << "2147483647";
        // File sizes past 32 bits are kept. 5000000000 is listed as it came.
        QTest::newRow("size 2147483648") << QByteArray("filesize") << QByteArray("2147483648") << QString() << "2147483648";
        QTest::newRow("size 5000000000") << QByteArray("filesize") << QByteArray("5000000000") << QString() << "5000000000";
        // A size given as a JSON string of digits is accepted like a number.
        QTest::newRow("size as text") << QByteArray("filesize") << QByteArray("\"4096\"") << QString() << "4096";
        QTest::newRow("size 12x") << QByteArray("filesize") << QByteArray("\"12x\"")
                                  << QStringLiteral("文件大小“12x”不是整数") << QString();
        // 9223372036854775808 is 2^63, one more than the largest signed 64-bit value, so it is out
        // of range and not treated as a non-integer.
        QTest::newRow("size beyond 64 bits") << QByteArray("filesize") << QByteArray("9223372036854775808")
                                             << QStringLiteral("文件大小“9223372036854775808”超出范围") << QString();
        // A leading blank makes the text no integer. It is not trimmed.
        QTest::newRow("size with a blank") << QByteArray("filesize") << QByteArray("\" 12\"")
                                           << QStringLiteral("文件大小“ 12”不是整数") << QString();
        QTest::newRow("size fraction") << QByteArray("filesize") << QByteArray("1.5")
                                       << QStringLiteral("文件大小“1.5”不是整数") << QString();
        // A long value of the server is cut in the message, as a long file name is.
        QTest::newRow("size as a long text") << QByteArray("filesize") << ('"' + QByteArray(100, 'y') + '"')
                                             << QStringLiteral("文件大小“%1%2”不是整数").arg(QString(59, QLatin1Char('y')), QChar(0x2026))
                                             << QString();
        QTest::newRow("size of 100 digits") << QByteArray("filesize") << QByteArray(100, '9')
                                            << QStringLiteral("文件大小“%1%2”超出范围").arg(QString(59, QLatin1Char('9')), QChar(0x2026))
                                            << QString();
        QTest::newRow("createtime empty") << QByteArray("createtime") << QByteArray("\"\"")
                                          << QStringLiteral("上传时间“”不是整数") << QString();
        // 253402300800 is the first second of the year 10000 in UTC, one past what can be shown.
        QTest::newRow("createtime past year 9999") << QByteArray("createtime") << QByteArray("253402300800")
                                                   << QStringLiteral("上传时间“253402300800”超出可以显示的范围") << QString();
        // 253402000000 is still within 9999. Its expiry one week later, 253402000000 + 604800 =
        // 253402604800, passes 253402300800, and the message still names the upload time.
        QTest::newRow("expiry past year 9999") << QByteArray("createtime") << QByteArray("253402000000")
                                               << QStringLiteral("上传时间“253402000000”超出可以显示的范围") << QString();
        QTest::newRow("downloads 2147483647") << QByteArray("downloadtimes") << QByteArray("2147483647") << QString() << "2147483647";
        // Download counts must fit 32 bits: 2147483647 is listed, 2147483648 is not.
        QTest::newRow("downloads 2147483648") << QByteArray("downloadtimes") << QByteArray("2147483648")
                                              << QStringLiteral("下载次数“2147483648”超出范围") << QString();
        // The value is empty because the member is left out of the item's JSON entirely.
        QTest::newRow("no uploaduin") << QByteArray("uploaduin") << QByteArray()
                                      << QStringLiteral("没有上传者号码（uploaduin）") << QString();
    }

    void itemsThatListAndItemsThatFail()
    {
        QFETCH(QByteArray, Member);
        QFETCH(QByteArray, Value);
        QFETCH(QString, Reason);
        QFETCH(QString, Shown);
        TSignedInForm F;
        // The tested item sits between two good ones, so the checks show that a bad item does not
        // stop the listing of those around it.
        TItem Tested = TItem::Named("tested");
        if (Member == "filesize")
            Tested.FileSize = Value;
        else if (Member == "createtime")
            Tested.CreateTime = Value;
        else if (Member == "downloadtimes")
            Tested.DownloadTimes = Value;
        else if (Member == "uploaduin")
            Tested.WithoutUploadUin = true;
        F.Server.SetAnswer(QStringLiteral("123"), Answer({TItem::Named("first"), Tested, TItem::Named("last")}));
        const TFrmMain::TListingOutcome Outcome = F.Form.LoadGroupFiles(Qun, QStringLiteral("123"));
        // A skipped item does not make the listing fail.
        QVERIFY(!Outcome.Failed);
        QVERIFY(F.Messages.Requests.isEmpty()); // the caller tells it

        if (Reason.isEmpty()) {
            QCOMPARE(F.FileNames(), QStringList({"last", "tested", "first"}));
            // Only the filesize and downloadtimes rows have an empty Reason, so these two field
            // names cover every listed case. Row 1 is the tested item, the middle of the reversed
            // three.
            const QString Field = Member == "filesize" ? QStringLiteral("FileSize") : QStringLiteral("DownTimes");
            QCOMPARE(TSignedInForm::Column(F.Form.MemTable1, Field).at(1), Shown);
            QCOMPARE(Outcome.Message, QString());
        } else {
            QCOMPARE(F.FileNames(), QStringList({"last", "first"}));
            // The message names the group by its Qun text and the item by its file name, followed
            // by the reason.
            QCOMPARE(Outcome.Message, QStringLiteral("群“ab(c)(123)”的文件列表中有 1 项无法列出，已跳过：\n“tested”：") + Reason);
        }
    }

    // Bad items of every kind among good ones, more than the message names: every good item is
    // listed, then one box says how many were left out and names the first ten by file name (by
    // position for an item without one) with the reason, once the grid is back.
    void manyBadItemsMakeOneMessage()
    {
        TSignedInForm F;
        F.AddGroup(123, QStringLiteral("ab(c)"));
        QList<TItem> Items;
        QStringList Good;
        // Thirty good items alternate with thirty bad ones. I % 5 picks the fault, so each kind
        // appears six times.
        for (int I = 0; I < 30; ++I) {
            TItem Bad = TItem::Named("bad-" + QByteArray::number(I));
            switch (I % 5) {
            case 0: Bad.WithoutUploadUin = true; break;
            case 1: Bad.FileSize = "\"1 KB\""; break;
            // Kind 2 has a name with backslashes, shown as "ab.txt", and a download count one
            // below the smallest 32-bit value.
            case 2: Bad.FileName = "\"a\\\\b.txt\""; Bad.DownloadTimes = "-2147483649"; break;
            case 3: Bad.CreateTime = "1.5"; break;
            // With no file name the item is named by its 1-based position. bad-I sits at position
            // 2I + 2, so bad-4 is item 10 and bad-9 is item 20.
            case 4: Bad.FileName.clear(); break;
            }
            // bad-6 is of kind 1 and gets a 100-character name, which the message cuts to 59
            // characters and an ellipsis.
            if (I == 6)
                Bad.FileName = '"' + QByteArray(100, 'x') + '"';
            Items.append(TItem::Named("good-" + QByteArray::number(I)));
            Items.append(Bad);
            // Prepending builds the expected reversed order of the good items.
            Good.prepend(QStringLiteral("good-%1").arg(I));
        }
        F.Server.SetAnswer(QStringLiteral("123"), Answer(Items));
        F.Show();
        QStringList SeenRows;
        bool GridBack = false;
        // This runs when the box is requested, so the recorded rows and grid state are those the
        // user sees behind the message.
        F.Messages.OnBox = [&](const TMessageBoxRequest &) {
            SeenRows = F.FileNames();
            GridBack = F.Form.DBGrid1->isEnabled() && !F.Form.DBGrid1->LayoutLocked();
        };
        // Ticking group row 0 runs the listing through the form's own path, which shows the one
        // message. The tick stays set despite the skipped items.
        F.ClickTick(0);

        QCOMPARE(F.FileNames(), Good);
        QCOMPARE(SeenRows, Good);
        QVERIFY(GridBack);
        QCOMPARE(F.Ticks(), QStringList{"True"});
        QCOMPARE(F.Messages.Requests.size(), 1);
        QCOMPARE(F.Messages.Requests.first().Kind, TMessageBoxKind::Plain);
        // Only the first ten bad items are named. The last line says 20 more were skipped (30 −
        // 10).
        QCOMPARE(F.Messages.Requests.first().Text,
                 QStringLiteral("群“ab(c)(123)”的文件列表中有 30 项无法列出，已跳过：\n"
                                "“bad-0”：没有上传者号码（uploaduin）\n"
                                "“bad-1”：文件大小“1 KB”不是整数\n"
                                "“ab.txt”：下载次数“-2147483649”超出范围\n"
                                "“bad-3”：上传时间“1.5”不是整数\n"
                                "第 10 项：没有文件名（filename）\n"
                                "“bad-5”：没有上传者号码（uploaduin）\n")
                         // a long name is cut
                         + QStringLiteral("“") + QString(59, QLatin1Char('x')) + QChar(0x2026)
                         + QStringLiteral("”：文件大小“1 KB”不是整数\n"
                                "“ab.txt”：下载次数“-2147483649”超出范围\n"
                                "“bad-8”：上传时间“1.5”不是整数\n"
                                "第 20 项：没有文件名（filename）\n"
                                "……另有 20 项。"));
    }

    // An element of "item" that is no object is a malformed item like any other: the good items
    // around it are listed, the tick is kept and the one message names it by its position.
    void elementsThatAreNoObjectsAreSkipped_data()
    {
        QTest::addColumn<QByteArray>("Element");
        QTest::newRow("number") << QByteArray("5");
        QTest::newRow("string") << QByteArray("\"file.txt\"");
        QTest::newRow("null") << QByteArray("null");
        // An array holding a well-formed item is still not an item.
        QTest::newRow("array") << QByteArray("[" + TItem::Named("inner").Json() + "]");
    }

    void elementsThatAreNoObjectsAreSkipped()
    {
        QFETCH(QByteArray, Element);
        TSignedInForm F;
        F.AddGroup(123, QStringLiteral("ab(c)"));
        // The element under test is placed second, between two good items. That is why the message
        // names it as item 2.
        F.Server.SetAnswer(QStringLiteral("123"),
                           "{\"ec\":0,\"data\":{\"item\":[" + TItem::Named("first").Json() + "," + Element + ","
                                   + TItem::Named("last").Json() + "]}}");
        F.Show();
        F.ClickTick(0);

        QCOMPARE(F.FileNames(), QStringList({"last", "first"}));
        QCOMPARE(F.Ticks(), QStringList{"True"});
        QVERIFY(F.Form.DBGrid1->isEnabled() && !F.Form.DBGrid1->LayoutLocked());
        QCOMPARE(F.Messages.Requests.size(), 1);
        QCOMPARE(F.Messages.Requests.first().Kind, TMessageBoxKind::Plain);
        QCOMPARE(F.Messages.Requests.first().Text,
                 QStringLiteral("群“ab(c)(123)”的文件列表中有 1 项无法列出，已跳过：\n第 2 项：不是文件条目"));
    }

    void timesInUtcWithTheUsersTimeSeparator_data()
    {
        QTest::addColumn<QString>("Locale");
        QTest::addColumn<QByteArray>("CreateTime");
        QTest::addColumn<QString>("Uploaded");
        QTest::addColumn<QString>("Expires");
        // Times are shown in UTC whatever the machine's zone, as year-month-day and 24-hour time.
        // The expiry is always seven days later.
        QTest::newRow("0") << "C" << QByteArray("0") << "1970-01-01 00:00:00" << "1970-01-08 00:00:00";
        QTest::newRow("0 as text") << "C" << QByteArray("\"0\"") << "1970-01-01 00:00:00" << "1970-01-08 00:00:00";
        QTest::newRow("last second of 2038's 32 bits") << "C" << QByteArray("2147483647") << "2038-01-19 03:14:07" << "2038-01-26 03:14:07";
        // 2147483648 is one second past the largest signed 32-bit time and still converts.
        QTest::newRow("after 2038") << "C" << QByteArray("2147483648") << "2038-01-19 03:14:08" << "2038-01-26 03:14:08";
        QTest::newRow("year 2100") << "C" << QByteArray("4102444799") << "2099-12-31 23:59:59" << "2100-01-07 23:59:59";
        // A negative time counts back from 1970: -1 is the last second of 1969.
        QTest::newRow("before 1970") << "C" << QByteArray("-1") << "1969-12-31 23:59:59" << "1970-01-07 23:59:59";
        QTest::newRow("leap day") << "C" << QByteArray("951782400") << "2000-02-29 00:00:00" << "2000-03-07 00:00:00";
        // Finnish uses dots as its time separator, while the date keeps dashes. German keeps
        // colons.
        QTest::newRow("Finnish separator") << "fi_FI" << QByteArray("1425213296") << "2015-03-01 12.34.56" << "2015-03-08 12.34.56";
        QTest::newRow("German separator") << "de_DE" << QByteArray("1425213296") << "2015-03-01 12:34:56" << "2015-03-08 12:34:56";
    }

    void timesInUtcWithTheUsersTimeSeparator()
    {
        QFETCH(QString, Locale);
        QFETCH(QByteArray, CreateTime);
        QFETCH(QString, Uploaded);
        QFETCH(QString, Expires);
        // The default locale is set before the form exists. cleanup restores C afterwards.
        QLocale::setDefault(QLocale(Locale));
        TSignedInForm F;
        TItem Item;
        Item.CreateTime = CreateTime;
        F.Server.SetAnswer(QStringLiteral("123"), Answer({Item}));
        F.Form.LoadGroupFiles(Qun, QStringLiteral("123"));
        QCOMPARE(TSignedInForm::Column(F.Form.MemTable1, QStringLiteral("CreateTime")), QStringList{Uploaded});
        QCOMPARE(TSignedInForm::Column(F.Form.MemTable1, QStringLiteral("ExpireTime")), QStringList{Expires});
    }

    void anEmptyItemArrayOnlyDisablesTheGridOnce()
    {
        TSignedInForm F;
        F.AddFile(QStringLiteral("x(1)"), QStringLiteral("X"));
        // A well-formed answer whose item array is empty.
        F.Server.SetAnswer(QStringLiteral("123"), Answer({}));
        TEnabledChanges Changes(F.Form.DBGrid1);
        F.Form.LoadGroupFiles(Qun, QStringLiteral("123"));
        QCOMPARE(F.FileNames(), QStringList{"X"});
        // Two changes: the grid is disabled once for the listing and enabled once afterwards, with
        // no extra toggling.
        QCOMPARE(Changes.Count, 2);
        QVERIFY(F.Form.DBGrid1->isEnabled() && !F.Form.DBGrid1->LayoutLocked());
    }

    // Pages without an object, "data" or "item", and a failed exchange: nothing is added and
    // the grid is not touched; the outcome says the listing failed and why, for the caller to
    // tell; the cookie list still takes what the exchange handed back.
    void answersWithoutTheirPartsFail_data()
    {
        QTest::addColumn<QByteArray>("Page");
        QTest::addColumn<QString>("Why");
        // A blank page of spaces and a line break counts as empty, just like no bytes at all.
        QTest::newRow("empty page") << QByteArray() << QStringLiteral("服务器的回答是空的");
        QTest::newRow("blank page") << QByteArray(" \r\n") << QStringLiteral("服务器的回答是空的");
        QTest::newRow("no object") << QByteArray("<html>busy</html>") << QStringLiteral("服务器的回答不是预期的 JSON 数据");
        // A cut-off JSON text gets the same reason as a page that is not JSON at all.
        QTest::newRow("broken object") << QByteArray("{\"data\":{\"item\":[") << QStringLiteral("服务器的回答不是预期的 JSON 数据");
        QTest::newRow("no data") << QByteArray("{\"ec\":0}") << QStringLiteral("服务器的回答中没有数据（data）");
        QTest::newRow("error code") << QByteArray("{\"ec\":1}") << QStringLiteral("服务器返回错误码 1，没有数据");
        // An ec given as a string of digits is reported with its number, like a numeric ec.
        QTest::newRow("error code as text") << QByteArray("{\"ec\":\"4\"}") << QStringLiteral("服务器返回错误码 4，没有数据");
        QTest::newRow("data without item") << QByteArray("{\"data\":{\"items\":[]}}") << QStringLiteral("服务器的回答中没有列表（item）");
        // A non-zero ec wins over a present but empty data object.
        QTest::newRow("error code beside an empty data")
                << QByteArray("{\"ec\":1,\"data\":{}}") << QStringLiteral("服务器返回错误码 1，没有数据");
    }

    void answersWithoutTheirPartsFail()
    {
        QFETCH(QByteArray, Page);
        QFETCH(QString, Why);
        TSignedInForm F;
        F.AddFile(QStringLiteral("x(1)"), QStringLiteral("X"));
        F.Server.SetAnswer(QStringLiteral("123"), Page);
        // The failed answer still sets a cookie. The last check shows the cookie list takes it
        // anyway.
        F.Server.SetCookie("p_skey=zz");
        TEnabledChanges Changes(F.Form.DBGrid1);
        QSignalSpy Resets(F.Form.DBGrid1->model(), &QAbstractItemModel::modelReset);
        const TFrmMain::TListingOutcome Outcome = F.Form.LoadGroupFiles(Qun, QStringLiteral("123"));
        QVERIFY(Outcome.Failed);
        // Every reason here ends with the hint to sign in again.
        QCOMPARE(Outcome.Message, QStringLiteral("未能获取群“ab(c)(123)”的文件列表：%1。\n"
                                                 "登录可能已经过期，请按“登录账号”重新登录。").arg(Why));
        QCOMPARE(F.FileNames(), QStringList{"X"});
        // No enabled change and no model reset: a failed page leaves the grid exactly as it was.
        QCOMPARE(Changes.Count, 0);
        QCOMPARE(Resets.size(), 0);
        QVERIFY(F.Messages.Requests.isEmpty());
        // The cookie list is joined with ';' so one substring check searches all its entries.
        QVERIFY(F.Form.COOKIE.join(QLatin1Char(';')).contains(QStringLiteral("p_skey=zz")));
    }

    // A well-formed answer with an empty list is no failure and has nothing to tell.
    void anEmptyListIsNoFailure()
    {
        TSignedInForm F;
        F.Server.SetAnswer(QStringLiteral("123"), "{\"ec\":0,\"data\":{\"item\":[]}}");
        const TFrmMain::TListingOutcome Outcome = F.Form.LoadGroupFiles(Qun, QStringLiteral("123"));
        // Failed is false and the message is empty, so a caller has nothing to show.
        QVERIFY(!Outcome.Failed);
        QCOMPARE(Outcome.Message, QString());
    }

    // A closed port: the cause in the user's words, the library's text after it.
    void aFailedExchangeFailsWithItsCause()
    {
        TMessageBoxRecorder Messages;
        // The form is built directly against a local port with nothing listening, so the
        // connection itself fails and no page arrives.
        TFrmMain Form(QStringLiteral("127.0.0.1:%1").arg(LocalHttpServer::ClosedPort()));
        // Cookies are set by hand, including the leading blank of the second one. The last check
        // shows the list is left exactly as given when no exchange hands any back.
        Form.COOKIE = QStringList{QStringLiteral("uin=o0010001"), QStringLiteral(" skey=@abc")};
        TEnabledChanges Changes(Form.DBGrid1);
        const TFrmMain::TListingOutcome Outcome = Form.LoadGroupFiles(Qun, QStringLiteral("123"));
        QVERIFY(Outcome.Failed);
        QVERIFY2(Outcome.Message.startsWith(QStringLiteral("未能获取群“ab(c)(123)”的文件列表：无法连接到服务器，请检查网络连接（")),
                 qPrintable(Outcome.Message));
        // A connection failure does not carry the sign-in hint that the page failures carry.
        QVERIFY2(!Outcome.Message.contains(QStringLiteral("登录账号")), qPrintable(Outcome.Message));
        QCOMPARE(Form.MemTable1.RecordCount(), 0);
        QCOMPARE(Changes.Count, 0);
        QVERIFY(Messages.Requests.isEmpty());
        QCOMPARE(Form.COOKIE, QStringList({"uin=o0010001", " skey=@abc"}));
    }

    // "data" or "item" of the wrong kind hold no list: the listing fails with one message naming
    // the group and the member, before any row goes in; the grid is not touched.
    void partsOfTheWrongKindFail_data()
    {
        QTest::addColumn<QByteArray>("Page");
        QTest::addColumn<QString>("Why");
        const QString NoObject = QStringLiteral("服务器的回答中的data不是对象");
        const QString NoArray = QStringLiteral("服务器的回答中的item不是数组");
        // A data that is an array, a string or null gets the same reason: it is not an object.
        QTest::newRow("data an array") << QByteArray("{\"data\":[]}") << NoObject;
        QTest::newRow("data a string") << QByteArray("{\"data\":\"none\"}") << NoObject;
        QTest::newRow("data null") << QByteArray("{\"ec\":0,\"data\":null}") << NoObject;
        QTest::newRow("item an object") << QByteArray("{\"data\":{\"item\":{}}}") << NoArray;
        QTest::newRow("item null") << QByteArray("{\"data\":{\"item\":null}}") << NoArray;
        QTest::newRow("item a number") << QByteArray("{\"data\":{\"item\":3}}") << NoArray;
    }

    void partsOfTheWrongKindFail()
    {
        QFETCH(QByteArray, Page);
        QFETCH(QString, Why);
        TSignedInForm F;
        F.AddFile(QStringLiteral("x(1)"), QStringLiteral("X"));
        F.Server.SetAnswer(QStringLiteral("123"), Page);
        TEnabledChanges Changes(F.Form.DBGrid1);
        const TFrmMain::TListingOutcome Outcome = F.Form.LoadGroupFiles(Qun, QStringLiteral("123"));
        QVERIFY(Outcome.Failed);
        // Unlike a page without its parts, a part of the wrong kind gets no sign-in hint.
        QCOMPARE(Outcome.Message, QStringLiteral("未能获取群“ab(c)(123)”的文件列表：%1。").arg(Why));
        QCOMPARE(F.FileNames(), QStringList{"X"});
        // No enabled change means the failure is found before the grid is disabled or any row goes
        // in.
        QCOMPARE(Changes.Count, 0);
        QVERIFY(F.Form.DBGrid1->isEnabled() && !F.Form.DBGrid1->LayoutLocked());
        QVERIFY(F.Messages.Requests.isEmpty());
    }
};

int main(int argc, char *argv[])
{
    // The application object is built before the test object, so the forms the tests create have
    // it in place.
    TApplication Application(argc, argv);
    TestGroupFileList Test;
    // qExec runs each private slot in turn, feeding _data rows to their test and calling cleanup
    // after each one.
    return QTest::qExec(&Test, argc, argv);
}

#include "TestGroupFileList.moc"
