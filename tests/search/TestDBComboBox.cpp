/*
 * Tests the history edit box: the sorted item list that ignores duplicates, prefix completion
 * while typing, keys routed to the drop-down list, the change, enter and exit callbacks with undo,
 * placeholder drawing, and the button width. Each interactive test builds a Fixture, which shows
 * an active window with the box and a line edit and gives the box focus. Key clicks therefore
 * reach the box, and moving focus to Other drives its exit and list-closing paths. List() reaches
 * the drop-down as the box's QListWidget child.
 */
#include "platform/widgets/TDBComboBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// A window with the edit and a second control to move the focus to.
struct Fixture
{
    QWidget Window;
    // The member initializers run before the constructor body; both widgets are children of
    // Window, which owns and deletes them.
    TDBComboBox *Box = new TDBComboBox(&Window);
    QLineEdit *Other = new QLineEdit(&Window);

    Fixture()
    {
        auto *Layout = new QVBoxLayout(&Window);
        Layout->addWidget(Box);
        Layout->addWidget(Other);
        Window.resize(300, 100);
        Window.show();
        Window.activateWindow();
        (void)QTest::qWaitForWindowActive(&Window);
        // Focus is given only after the window is active, so the box really holds it when the
        // tests start typing.
        Box->setFocus();
    }
    QListWidget *List() const { return Box->findChild<QListWidget *>(); }
};

class TestDBComboBox : public QObject
{
    Q_OBJECT

private slots:
    void historySortedCaseSensitiveWithoutDuplicates()
    {
        TDBComboBox::TItems Items;
        Items.SetDuplicates(TDBComboBox::TItems::dupIgnore);
        Items.SetSorted(true);
        for (const char *S : {"pear", "Apple", "apple", "pear", "banana", ""})
            Items.Add(QString::fromUtf8(S));
        // Sorted by the collation (not by code units: "apple" before "banana" before "pear",
        // with both cases of apple kept), the repeated "pear" dropped, the empty text first.
        QCOMPARE(Items.Count(), 5);
        QCOMPARE(Items[0], QString());
        QVERIFY(Items.IndexOf("Apple") >= 1 && Items.IndexOf("Apple") <= 2);
        QVERIFY(Items.IndexOf("apple") >= 1 && Items.IndexOf("apple") <= 2);
        QCOMPARE(Items[3], QString("banana"));
        QCOMPARE(Items[4], QString("pear"));
        // With dupIgnore, adding existing text returns the index it already has (3) and the count
        // stays at 5.
        QCOMPARE(Items.Add("banana"), 3);
        QCOMPARE(Items.Count(), 5);
    }

    void typingCompletesFromHistory_data()
    {
        QTest::addColumn<QString>("Typed");
        QTest::addColumn<bool>("CaseInsensitive");
        QTest::addColumn<QString>("Text");
        QTest::addColumn<QString>("Selected");
        // Selected is the completed tail left selected, so the next keystroke replaces it. With
        // "ap", "apple" is completed and "ple" is selected.
        QTest::newRow("exact case prefix") << "ap" << false << "apple" << "ple";
        // "banana" and "band" both start with "b"; the sorted list puts banana first, so it is the
        // one completed.
        QTest::newRow("first entry in list order") << "b" << false << "banana" << "anana";
        // Matching is case-sensitive unless switched on, so "AP" completes nothing and stays as
        // typed.
        QTest::newRow("case differs, exact only") << "AP" << false << "AP" << "";
        QTest::newRow("case differs, insensitive") << "AP" << true << "apple" << "ple";
        QTest::newRow("dot never completes") << "." << false << "." << "";
        QTest::newRow("no entry") << "x" << false << "x" << "";
    }
    void typingCompletesFromHistory()
    {
        QFETCH(QString, Typed);
        QFETCH(bool, CaseInsensitive);
        Fixture F;
        // Sorting is switched on before the adds, so the list is ordered when completion searches
        // it.
        F.Box->Items().SetSorted(true);
        for (const char *S : {"apple", "banana", "band", ".hidden"})
            F.Box->Items().Add(S);
        F.Box->SetCaseInsensitiveTextSearch(CaseInsensitive);
        QTest::keyClicks(F.Box, Typed);
        QTEST(F.Box->Text(), "Text");
        QTEST(F.Box->selectedText(), "Selected");
    }

    void completionSkipsBackspaceAndMidTextTyping()
    {
        Fixture F;
        F.Box->Items().Add("apple");
        QTest::keyClicks(F.Box, "ap");
        QCOMPARE(F.Box->Text(), QString("apple"));
        QTest::keyClick(F.Box, Qt::Key_Backspace); // removes the selected tail
        QCOMPARE(F.Box->Text(), QString("ap"));
        // The second Backspace deletes a real character; "a" is then not completed back to
        // "apple", so deleting never completes.
        QTest::keyClick(F.Box, Qt::Key_Backspace);
        QCOMPARE(F.Box->Text(), QString("a"));
        QTest::keyClick(F.Box, Qt::Key_Home);
        QTest::keyClicks(F.Box, "x"); // the caret is not at the end
        QCOMPARE(F.Box->Text(), QString("xa"));
    }

    void listTakesItsKeysWhileShowing()
    {
        Fixture F;
        F.Box->Items().SetSorted(true);
        for (const char *S : {"one", "three", "two"})
            F.Box->Items().Add(S);
        F.Box->SetListVisible(true);
        QVERIFY(F.Box->ListVisible());
        // The sorted list is one, three, two, and two Downs leave row 1, which is "three".
        QTest::keyClick(F.Box, Qt::Key_Down);
        QTest::keyClick(F.Box, Qt::Key_Down);
        QCOMPARE(F.List()->currentRow(), 1);
        QCOMPARE(F.Box->Text(), QString()); // moving in the list leaves the text alone
        QTest::keyClick(F.Box, Qt::Key_Return);
        QVERIFY(!F.Box->ListVisible());
        QCOMPARE(F.Box->Text(), QString("three"));
        QVERIFY(F.Box->Modified());

        F.Box->SetListVisible(true);
        QTest::keyClick(F.Box, Qt::Key_Down);
        QTest::keyClick(F.Box, Qt::Key_Escape);
        QVERIFY(!F.Box->ListVisible());
        QCOMPARE(F.Box->Text(), QString("three"));

        // Closed, Up and Down step through the history; Alt+Down opens the list.
        QTest::keyClick(F.Box, Qt::Key_Down);
        // With the list closed, Down steps from "three" to the next history entry, "two".
        QCOMPARE(F.Box->Text(), QString("two"));
        QTest::keyClick(F.Box, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(F.Box->ListVisible());
        F.Other->setFocus(); // losing the focus closes the list
        QVERIFY(!F.Box->ListVisible());
    }

    void changeEnterExitAndUndo()
    {
        Fixture F;
        int Changes = 0, Enters = 0, Exits = 0;
        // Each keystroke of "ab" fires OnChange once, with the box as sender, giving 2.
        F.Box->OnChange = [&](QObject *Sender) { QCOMPARE(Sender, F.Box); ++Changes; };
        F.Box->OnEnter = [&](QObject *) { ++Enters; };
        F.Box->OnExit = [&](QObject *) { ++Exits; };
        QTest::keyClicks(F.Box, "ab");
        QCOMPARE(Changes, 2);
        QVERIFY(F.Box->isUndoAvailable());
        // ClearUndo drops only the undo history; the text and the Modified flag stay.
        F.Box->ClearUndo();
        QVERIFY(!F.Box->isUndoAvailable());
        QVERIFY(F.Box->Modified());
        QCOMPARE(F.Box->Text(), QString("ab"));
        // Focusing away and back counts one exit and one enter.
        F.Other->setFocus();
        F.Box->setFocus();
        QCOMPARE(Exits, 1);
        QCOMPARE(Enters, 1);
        // SetText with the current text fires no change.
        F.Box->SetText("ab"); // the same text is no change
        QCOMPARE(Changes, 2);
        // A programmatic SetText fires a change but clears Modified.
        F.Box->SetText("x");
        QVERIFY(!F.Box->Modified());
        QCOMPARE(Changes, 3);
    }

    void placeholderOnlyWhileEmptyAndUnfocused()
    {
        // With the caret not blinking, two grabs taken in a row differ only in what the test
        // changed.
        QApplication::setCursorFlashTime(0); // a steady caret, so that two grabs compare
        Fixture F;
        F.Box->SetColor(Qt::white);
        F.Box->resize(200, 24);
        // Whether the placeholder shows: the control drawn with it and without it differ.
        const auto PlaceholderShown = [&] {
            F.Box->EmptyDataInfo().Text = "Search...";
            const QImage With = F.Box->grab().toImage();
            F.Box->EmptyDataInfo().Text.clear();
            const QImage Without = F.Box->grab().toImage();
            return With != Without;
        };
        // It scans the grab for a pixel of exactly (192, 192, 192), the ink this test expects the
        // placeholder to use.
        const auto SilverInk = [&] {
            F.Box->EmptyDataInfo().Text = "Search...";
            const QImage Image = F.Box->grab().toImage();
            for (int Y = 0; Y < Image.height(); ++Y)
                for (int X = 0; X < Image.width(); ++X)
                    if (Image.pixelColor(X, Y) == QColor(192, 192, 192))
                        return true;
            return false;
        };
        // The box has focus from the Fixture, so the placeholder text draws nothing.
        QVERIFY(!PlaceholderShown()); // focused
        F.Other->setFocus();
        QVERIFY(PlaceholderShown());
        QVERIFY(SilverInk());
        F.Box->SetText("x");
        QVERIFY(!PlaceholderShown());
    }

    void hiddenDropDownButtonWidensTheTextRectangle()
    {
        Fixture F;
        F.Box->resize(200, 24);
        QVERIFY(F.Box->EditButtonsWidth() > 0);
        // Hiding the drop-down button brings the width reserved for buttons down to 0.
        F.Box->SetDropDownButtonVisible(false);
        QCOMPARE(F.Box->EditButtonsWidth(), 0);
    }
};

QTEST_MAIN(TestDBComboBox)
#include "TestDBComboBox.moc"
