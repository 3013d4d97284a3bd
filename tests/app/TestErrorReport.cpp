// The general error report and the message boxes of the program.
#include "platform/core/Exception.h"
#include "app/TRzButton.h"
#include "app/uApplication.h"
#include "app/uMessageBox.h"
#include "tests/support/MessageBoxRecorder.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

namespace {

// The first real message box that opens is answered with the given button.
void AnswerNextBox(QMessageBox::StandardButton Button, QMessageBox::Icon *Icon, QString *Caption,
                   QString *Text, QList<QMessageBox::StandardButton> *Buttons, Qt::TextFormat *Format = nullptr)
{
    // The box opens inside a call that blocks the test until it is answered, so this timer keeps
    // checking every 10 ms from the event loop that runs while that call waits, and answers the
    // box once it finds it.
    auto *Poll = new QTimer;
    Poll->setInterval(10);
    QObject::connect(Poll, &QTimer::timeout, [=] {
        // Any other modal widget, or none at all, is passed over, and polling goes on until a
        // QMessageBox is the active modal widget.
        auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!Box)
            return;
        // Polling stops before the click so that a box opened later is not answered by this timer.
        // The timer is deleted with deleteLater because this code runs inside its own timeout
        // slot.
        Poll->stop();
        Poll->deleteLater();
        *Icon = Box->icon();
        *Caption = Box->windowTitle();
        *Text = Box->text();
        if (Format)
            *Format = Box->textFormat();
        // Each button is recorded by its standard-button value, so the caller can OR the values
        // into a mask and compare it.
        for (QAbstractButton *B : Box->buttons())
            Buttons->append(Box->standardButton(B));
        Box->button(Button)->click();
    });
    Poll->start();
}

// An edit whose key handler fails on every key after counting it.
class TThrowingEdit : public QLineEdit
{
public:
    // Keys counts the calls, and the count goes into the error text, so the two key presses give
    // two reports that can be told apart: "key 1" and "key 2".
    int Keys = 0;

protected:
    void keyPressEvent(QKeyEvent *) override
    {
        ++Keys;
        throw Exception(QStringLiteral("key %1").arg(Keys));
    }
};

} // namespace

class TestErrorReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The error and plain boxes are expected to take this display name as their caption, while the
    // hint boxes use the fixed caption "提示".
    void initTestCase() { QApplication::setApplicationDisplayName(QStringLiteral("Tolvane test")); }

    void errorInTimerIsReportedAndLoopGoesOn()
    {
        // While Boxes exists, the reports are expected to be recorded in its Requests instead of
        // opening a box, so these tests need no one to answer.
        TMessageBoxRecorder Boxes;
        bool LaterRan = false;
        QTimer::singleShot(0, [] { throw Exception(QStringLiteral("下载失败: disk full")); });
        // This timer fires 5 ms after the throwing one. It can only set LaterRan if the event loop
        // survived the exception, and QTRY_VERIFY waits for that.
        QTimer::singleShot(5, [&] { LaterRan = true; });
        QTRY_VERIFY(LaterRan);
        QCOMPARE(Boxes.Texts(), QStringList{QStringLiteral("下载失败: disk full")});
        QCOMPARE(Boxes.Requests.at(0).Kind, TMessageBoxKind::Error);
        QCOMPARE(Boxes.Requests.at(0).Caption, QStringLiteral("Tolvane test"));
    }

    // An event handler of a widget that raises: notify() is the net.
    void errorInEventHandlerIsReportedAndNextEventArrives()
    {
        TMessageBoxRecorder Boxes;
        TThrowingEdit Edit;
        Edit.show();
        QTest::keyClick(&Edit, Qt::Key_X);
        QTest::keyClick(&Edit, Qt::Key_Y);
        // Both presses reached the handler, so the first exception did not cut off event delivery
        // to the widget.
        QCOMPARE(Edit.Keys, 2);
        QCOMPARE(Boxes.Texts(), (QStringList{QStringLiteral("key 1"), QStringLiteral("key 2")}));
    }

    // A handler connected through Guarded: the error ends that handler only, and is reported
    // before it reaches the button's own code.
    void guardedHandlerReportsAtTheHandler()
    {
        TMessageBoxRecorder Boxes;
        TRzButton Button;
        Button.resize(75, 20);
        Button.show();
        int Failing = 0;
        int Other = 0;
        // The second slot still counts on every click, so the error stops only the Guarded lambda
        // and not the rest of the clicked emission.
        connect(&Button, &QPushButton::clicked, Guarded([&](bool) {
                    ++Failing;
                    throw std::runtime_error("bad item");
                }));
        connect(&Button, &QPushButton::clicked, [&] { ++Other; });
        QTest::mouseClick(&Button, Qt::LeftButton);
        QTest::mouseClick(&Button, Qt::LeftButton);
        QCOMPARE(Failing, 2);
        QCOMPARE(Other, 2);
        QCOMPARE(Boxes.Texts(), (QStringList{QStringLiteral("bad item"), QStringLiteral("bad item")}));
        // The button must not be left pressed after the two clicks, even though a slot raised
        // during each click.
        QVERIFY(!Button.isDown());
    }

    void errorsDuringTheReportFollowItOncePerText()
    {
        TMessageBoxRecorder Boxes;
        bool Nested = false;
        // OnBox runs for every recorded report, and Nested makes only the first report queue the
        // three extra errors.
        Boxes.OnBox = [&](const TMessageBoxRequest &) {
            if (Nested)
                return;
            Nested = true;
            // While the first report is up, three more errors come in, two of one text.
            for (const char *Text : {"second", "second", "third"}) {
                QTimer::singleShot(0, [Text] { throw Exception(QString::fromLatin1(Text)); });
            }
            // This wait turns the event loop while the first report is still in progress, so all
            // three throws happen during it.
            QTest::qWait(30);
        };
        QTimer::singleShot(0, [] { throw Exception(QStringLiteral("first")); });
        // Three reports, not four, are expected, because the repeated "second" is reported only
        // once. The extra 20 ms wait gives a stray fourth report time to show up and fail the
        // comparison.
        QTRY_COMPARE(Boxes.Requests.size(), 3);
        QTest::qWait(20);
        QCOMPARE(Boxes.Texts(), (QStringList{QStringLiteral("first"), QStringLiteral("second"),
                                             QStringLiteral("third")}));
    }

    void unknownExceptionStillReported()
    {
        TMessageBoxRecorder Boxes;
        // An int is not an exception class, yet the report must still carry some non-empty text.
        QTimer::singleShot(0, [] { throw 42; });
        QTRY_COMPARE(Boxes.Requests.size(), 1);
        QVERIFY(!Boxes.Requests.at(0).Text.isEmpty());
    }

    // The real boxes, answered by a timer: caption, icon, buttons and the answer they give.
    void realBoxes_data()
    {
        // The enum values travel as ints through the data columns and are cast back before the
        // switch and the comparisons.
        QTest::addColumn<int>("Kind");
        QTest::addColumn<int>("Answer");
        QTest::addColumn<int>("ExpectedIcon");
        QTest::addColumn<QString>("ExpectedCaption");
        QTest::addColumn<int>("ExpectedButtons");
        QTest::addColumn<bool>("ExpectedResult");
        const int Ok = QMessageBox::Ok;
        const int OkCancel = QMessageBox::Ok | QMessageBox::Cancel;
        QTest::newRow("hint") << int(TMessageBoxKind::Hint) << Ok << int(QMessageBox::Information)
                              << QStringLiteral("提示") << Ok << true;
        QTest::newRow("confirm ok") << int(TMessageBoxKind::HintOkCancel) << Ok
                                    << int(QMessageBox::Information) << QStringLiteral("提示")
                                    << OkCancel << true;
        QTest::newRow("confirm cancel") << int(TMessageBoxKind::HintOkCancel) << int(QMessageBox::Cancel)
                                        << int(QMessageBox::Information) << QStringLiteral("提示")
                                        << OkCancel << false;
        QTest::newRow("plain") << int(TMessageBoxKind::Plain) << Ok << int(QMessageBox::NoIcon)
                               << QStringLiteral("Tolvane test") << Ok << true;
        QTest::newRow("error") << int(TMessageBoxKind::Error) << Ok << int(QMessageBox::Critical)
                               << QStringLiteral("Tolvane test") << Ok << true;
    }

    void realBoxes()
    {
        QFETCH(int, Kind);
        QFETCH(int, Answer);
        QMessageBox::Icon Icon = QMessageBox::NoIcon;
        QString Caption;
        QString Text;
        QList<QMessageBox::StandardButton> Buttons;
        // Format starts as RichText, so the PlainText check passes only if the box really set
        // plain text.
        Qt::TextFormat Format = Qt::RichText;
        // The answer is armed before the box is opened, because the box call below blocks until
        // the timer clicks.
        AnswerNextBox(QMessageBox::StandardButton(Answer), &Icon, &Caption, &Text, &Buttons, &Format);
        // Texts quote names and answers from the server: markup in them is shown as it stands, and
        // every line reads left to right, also one that begins with a Hebrew name.
        const QString Message = QStringLiteral("下载结束：x<b>y <img src=\"/dev/zero\">：服务器拒绝下载\nשלום.txt：未开始下载");
        // Result starts as true, so the kinds that return nothing meet the "true" expectation.
        bool Result = true;
        switch (TMessageBoxKind(Kind)) {
        case TMessageBoxKind::Hint:
            ShowHint(nullptr, Message);
            break;
        case TMessageBoxKind::HintOkCancel:
            Result = ConfirmHint(nullptr, Message);
            break;
        case TMessageBoxKind::Plain:
            ShowPlainMessage(nullptr, Message);
            break;
        case TMessageBoxKind::Error:
            ShowErrorMessage(nullptr, Message);
            break;
        }
        QTEST(int(Icon), "ExpectedIcon");
        QTEST(Caption, "ExpectedCaption");
        // Every line, including the one after the newline, is expected to gain a leading U+200E
        // left-to-right mark. The markup is expected to stay as literal characters.
        QCOMPARE(Text, QStringLiteral("\u200E下载结束：x<b>y <img src=\"/dev/zero\">：服务器拒绝下载\n\u200Eשלום.txt：未开始下载"));
        QCOMPARE(Format, Qt::PlainText);
        // The mask is built from the recorded buttons, e.g. for "confirm cancel" Ok and Cancel are
        // ORed, which must equal OkCancel, and the Cancel answer makes ConfirmHint give false.
        int Mask = 0;
        for (auto B : Buttons)
            Mask |= B;
        QTEST(Mask, "ExpectedButtons");
        QTEST(Result, "ExpectedResult");
    }

    void confirmClosedByEscapeDoesNotGoOn()
    {
        // After 50 ms the box is expected to be open, and Escape is sent to whatever modal widget
        // is active then.
        QTimer::singleShot(50, [] {
            if (QWidget *Box = QApplication::activeModalWidget())
                QTest::keyClick(Box, Qt::Key_Escape);
        });
        QVERIFY(!ConfirmHint(nullptr, QStringLiteral("多文件下载时，所有已存在文件都会被覆盖！")));
    }

    // Without a handler the report shows a real box and the program goes on after it.
    void realReportBoxThenLoopGoesOn()
    {
        QMessageBox::Icon Icon = QMessageBox::NoIcon;
        QString Caption;
        QString Text;
        QList<QMessageBox::StandardButton> Buttons;
        // No recorder exists here, so the report opens a real box, which this call answers with
        // Ok. No format pointer is passed, so the format is not recorded.
        AnswerNextBox(QMessageBox::Ok, &Icon, &Caption, &Text, &Buttons);
        bool LaterRan = false;
        QTimer::singleShot(0, [] { throw Exception(QStringLiteral("'abc' is not a valid integer value")); });
        QTimer::singleShot(10, [&] { LaterRan = true; });
        QTRY_VERIFY(LaterRan);
        // The error report's text gets the same left-to-right mark as the boxes in realBoxes.
        QCOMPARE(Text, QStringLiteral("\u200E'abc' is not a valid integer value"));
        QCOMPARE(Icon, QMessageBox::Critical);
    }
};

int main(int argc, char *argv[])
{
    // The application is a TApplication, not a plain QApplication, because the reporting of errors
    // from timers and event handlers tested above goes through it.
    TApplication Application(argc, argv);
    TestErrorReport Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "TestErrorReport.moc"
