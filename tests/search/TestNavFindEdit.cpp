/*
 * Tests the grid's find box. They cover entering and leaving search mode, and how typed, pasted,
 * deleted and history-picked text drives the find (which moves the current row) and the keyword
 * filter (which hides rows). They also cover stepping with Enter and Shift+Enter, Tab and Escape,
 * repainting after a text change, focus rules, colours and text height. Most tests build a
 * BoxFixture, which turns the panel on, sets its filter options and presses Ctrl+F on the focused
 * grid, so the box already has focus in search mode. PaintRecorder gathers painted regions for the
 * repaint test.
 */
#include "tests/search/SearchFixture.h"

#include <QClipboard>

namespace {

// Names alpha, beta, gamma, delta, "a b". Only alpha has an empty visible cell, and "m" occurs
// only in gamma's row.
const QList<QStringList> Files = {
    {"alpha", "ann", "", ""}, {"beta", "bob", "x", ""}, {"gamma", "gil", "y", ""}, {"delta", "dan", "z", ""},
    {"a b", "eve", "w", ""}};

// The grid of the main window: panel on, filtering on typing, search mode entered with Ctrl+F.
struct BoxFixture : SearchFixture
{
    // With FilterOnTyping false, typing only finds. With FilterEnabled false, Enter steps between
    // matches instead of applying a filter.
    explicit BoxFixture(bool FilterOnTyping = true, bool FilterEnabled = true, const QList<QStringList> &Rows = Files)
        : SearchFixture(Rows)
    {
        Panel()->SetEnabled(true);
        Panel()->SetFilterOnTyping(FilterOnTyping);
        Panel()->SetFilterEnabled(FilterEnabled);
        Grid->setFocus();
        QTest::keyClick(Grid, Qt::Key_F, Qt::ControlModifier);
    }
};

// Collects the regions painted in a widget.
class PaintRecorder : public QObject
{
public:
    // Only a reference to Painted is kept, so Painted must outlive the recorder; the test declares
    // it first.
    PaintRecorder(QWidget *Widget, QRegion &Painted)
        : FPainted(Painted)
    {
        Widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::Paint)
            FPainted += static_cast<QPaintEvent *>(Event)->region();
        // The base filter returns false, so the paint event still reaches the widget.
        return QObject::eventFilter(Watched, Event);
    }

private:
    QRegion &FPainted;
};

} // namespace

class TestNavFindEdit : public QObject
{
    Q_OBJECT

private slots:
    void ctrlFEntersSearchModeAndFocusesTheBox()
    {
        BoxFixture F;
        QVERIFY(F.Grid->SearchEditorMode());
        QVERIFY(F.Box()->hasFocus());
        QVERIFY(F.Panel()->Active());
        QCOMPARE(F.Box()->FontColor(), QApplication::palette().color(QPalette::Text));
        QCOMPARE(F.Box()->Color(), QApplication::palette().color(QPalette::Base));
        // A mouse press in the grid leaves the mode and the grid takes the focus.
        QTest::mouseClick(F.Grid->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!F.Grid->SearchEditorMode());
        QVERIFY(F.Grid->hasFocus());
    }

    void typingALetterFindsFiltersAndRemembers()
    {
        BoxFixture F;
        // "m" matches only gamma's row: the find moves there, the filter keeps it alone, and "m"
        // joins the history. Modified is clear once the text is applied.
        QTest::keyClicks(F.Box(), "m");
        QCOMPARE(F.Panel()->SearchingText(), QString("m"));
        QCOMPARE(F.Names(), (QStringList{"gamma"}));
        QCOMPARE(F.CurrentName(), QString("gamma"));
        QCOMPARE(F.Box()->Items().Strings(), QStringList{"m"});
        QVERIFY(F.Box()->TextAppliedAsFilter());
        QVERIFY(!F.Box()->Modified());
    }

    void keysThatDoNotFilter_data()
    {
        QTest::addColumn<int>("Key");
        QTest::addColumn<int>("Modifiers");
        QTest::addColumn<QString>("Text");
        // Each case edits the text without re-filtering. Space gives "a ", Ctrl+V pastes the
        // clipboard "b" to give "ab", Delete at Home removes the "a", and Ctrl+X after selectAll
        // cuts everything.
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << "a ";
        QTest::newRow("Ctrl+V paste") << int(Qt::Key_V) << int(Qt::ControlModifier) << "ab";
        QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << "";
        QTest::newRow("Ctrl+X cut") << int(Qt::Key_X) << int(Qt::ControlModifier) << "";
    }
    void keysThatDoNotFilter()
    {
        QFETCH(int, Key);
        QFETCH(int, Modifiers);
        BoxFixture F;
        QGuiApplication::clipboard()->setText("b");
        QTest::keyClicks(F.Box(), "a"); // alpha, gamma, delta, a b, ... filtered by "a"
        const QStringList Filtered = F.Names();
        // Home puts the caret before the "a", so Delete removes the character after it.
        if (Key == Qt::Key_Delete)
            QTest::keyClick(F.Box(), Qt::Key_Home);
        if (Key == Qt::Key_X)
            F.Box()->selectAll();
        QTest::keyClick(F.Box(), Qt::Key(Key), Qt::KeyboardModifiers(Modifiers));
        QTEST(F.Box()->Text(), "Text");
        QCOMPARE(F.Panel()->SearchingText(), F.Box()->Text()); // the find followed the text
        QCOMPARE(F.Names(), Filtered);
        QCOMPARE(F.Grid->SearchFilter(), QString("a"));
        // Once the text differs from the applied filter "a", the box no longer reports it as
        // applied.
        if (F.Box()->Text() != "a")
            QVERIFY(!F.Box()->TextAppliedAsFilter());
    }

    // Whatever the keyword (halves of surrogate pairs as pasted from a broken source, emoji,
    // letters in another case), the find goes to the first of the rows that the filter keeps:
    // pasted into the box, the keyword moves the current row from the last row; Enter then
    // applies it as the filter.
    void findAndFilterAgreeOnEveryKeyword_data()
    {
        const QString Smile = QStringLiteral("\U0001F600"); // D83D DE00
        const QChar High(0xD83D);
        const QChar Low(0xDE00);
        QTest::addColumn<QString>("Keyword");
        QTest::addColumn<QStringList>("Kept");
        // A cell shows a lone half as "_": the keyword finds it by that mark, never by the half.
        QTest::newRow("low half, then text") << Low + QStringLiteral("abc") << QStringList{"smile", "upper"};
        QTest::newRow("low half alone") << QString(Low) << QStringList{"smile", "upper"};
        QTest::newRow("the mark of a lone half") << QStringLiteral("_abc") << QStringList{"lone"};
        QTest::newRow("high half alone") << QString(High) << QStringList{"smile", "upper", "frown"};
        QTest::newRow("whole emoji") << Smile << QStringList{"smile", "upper"};
        QTest::newRow("emoji and text") << Smile + QStringLiteral("ABC") << QStringList{"smile", "upper"};
        QTest::newRow("other case") << QStringLiteral("aBc") << QStringList{"smile", "upper", "frown", "lone", "plain"};
        // Only "sharp" is kept, not the "ss" row with STRASSE, so ß is never matched as SS.
        QTest::newRow("sharp s stays") << QStringLiteral("STRAßE") << QStringList{"sharp"};
        QTest::newRow("nothing") << QStringLiteral("q") << QStringList{};
    }

    void findAndFilterAgreeOnEveryKeyword()
    {
        QFETCH(QString, Keyword);
        QFETCH(QStringList, Kept);
        const QString Smile = QStringLiteral("\U0001F600");
        const QList<QStringList> Rows = {
            {"smile", "x" + Smile + "abc"}, {"upper", Smile + "ABC"}, {"frown", QStringLiteral("\U0001F61F") + "abc"},
            {"lone", QChar(0xDE00) + QStringLiteral("abc")}, {"plain", "abc"}, {"sharp", "straße"},
            {"ss", "STRASSE"}, {"last", "z"}};
        // Filtering on typing is on, yet a paste only finds; every row is still shown afterwards.
        BoxFixture F(true, true, Rows);
        // Starting on the last row makes the find move, so landing on Kept's first row shows it
        // searched from the top.
        F.GoTo("last");
        QGuiApplication::clipboard()->setText(Keyword);
        QTest::keyClick(F.Box(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(F.Box()->Text(), Keyword);
        QCOMPARE(F.Names().size(), Rows.size());
        QCOMPARE(F.CurrentName(), Kept.isEmpty() ? QStringLiteral("last") : Kept.first());

        // Enter applies the pasted keyword, and the kept rows must be exactly those the find
        // ranked.
        QTest::keyClick(F.Box(), Qt::Key_Return);
        QCOMPARE(F.Grid->SearchFilter(), Keyword);
        QCOMPARE(F.Names(), Kept);
    }

    void backspace()
    {
        BoxFixture F;
        // "am" is only in "gamma". Backspace to "a" re-applies the filter with the shorter key.
        QTest::keyClicks(F.Box(), "am");
        QCOMPARE(F.Names(), QStringList{"gamma"});
        QTest::keyClick(F.Box(), Qt::Key_Backspace); // "a": applied again
        QCOMPARE(F.Grid->SearchFilter(), QString("a"));
        QVERIFY(F.Box()->TextAppliedAsFilter());
        QTest::keyClick(F.Box(), Qt::Key_Backspace); // empty: the filter goes, nothing else
        QCOMPARE(F.Names().size(), Files.size());
        QCOMPARE(F.Grid->FilterObj(), nullptr);
        QVERIFY(!F.Box()->TextAppliedAsFilter());
        QVERIFY(F.Grid->SearchEditorMode());
        QVERIFY(F.Box()->hasFocus());
    }

    void charactersWithCtrlOrAltNeverFilter()
    {
        BoxFixture F;
        // Letters typed with Alt or Ctrl held apply no filter and hide no row.
        QTest::keyClick(F.Box(), Qt::Key_B, Qt::AltModifier);
        QTest::keyClick(F.Box(), Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(F.Grid->FilterObj(), nullptr);
        QCOMPARE(F.Names().size(), Files.size());
    }

    void escape()
    {
        BoxFixture F;
        QTest::keyClicks(F.Box(), "et");
        // The list is opened by hand while "et" is in the box.
        F.Box()->SetListVisible(true);
        QTest::keyClick(F.Box(), Qt::Key_Escape); // the list only closes
        QVERIFY(!F.Box()->ListVisible());
        QCOMPARE(F.Box()->Text(), QString("et"));
        QVERIFY(F.Grid->SearchEditorMode());

        // The second Escape clears the text, drops the filter, leaves the mode and hands focus to
        // the grid. The empty text then counts as applied and not modified.
        QTest::keyClick(F.Box(), Qt::Key_Escape);
        QCOMPARE(F.Box()->Text(), QString());
        QCOMPARE(F.Panel()->SearchingText(), QString());
        QVERIFY(!F.Grid->SearchEditorMode());
        QVERIFY(F.Grid->hasFocus());
        QCOMPARE(F.Grid->FilterObj(), nullptr);
        QCOMPARE(F.Names().size(), Files.size());
        QVERIFY(F.Box()->TextAppliedAsFilter());
        QVERIFY(!F.Box()->Modified());
    }

    void enterAppliesOrFinds_data()
    {
        QTest::addColumn<bool>("FilterEnabled");
        QTest::addColumn<int>("Modifiers");
        QTest::addColumn<QStringList>("Names");
        QTest::addColumn<QString>("Current");
        // "ta" is in beta and delta. Applying keeps both with beta current. With the filter off,
        // next from beta gives delta, and previous from beta wraps round to the last match, also
        // delta.
        QTest::newRow("filter enabled: applies") << true << int(Qt::NoModifier) << QStringList{"beta", "delta"} << "beta";
        QTest::newRow("filter off: next") << false << int(Qt::NoModifier) << QStringList() << "delta";
        QTest::newRow("filter off: Shift for previous") << false << int(Qt::ShiftModifier) << QStringList() << "delta";
    }
    void enterAppliesOrFinds()
    {
        QFETCH(bool, FilterEnabled);
        QFETCH(int, Modifiers);
        QFETCH(QStringList, Names);
        BoxFixture F(false, FilterEnabled);
        QTest::keyClicks(F.Box(), "ta"); // typing only finds
        QCOMPARE(F.Names().size(), Files.size());
        QCOMPARE(F.CurrentName(), QString("beta"));
        QCOMPARE(F.Control()->FindButton(gnfbCancelSearchFilter)->Visible(), FilterEnabled);
        QTest::keyClick(F.Box(), Qt::Key_Return, Qt::KeyboardModifiers(Modifiers));
        // An empty Names list in the data means the shown rows must be left as they were.
        QCOMPARE(F.Names(), Names.isEmpty() ? F.Names() : Names);
        QTEST(F.CurrentName(), "Current");
        // Only an Enter that applies the filter puts the text into the history.
        QCOMPARE(F.Box()->Items().Count(), FilterEnabled ? 1 : 0);
        QVERIFY(F.Grid->SearchEditorMode());
    }

    // "e" is in three rows (beta, delta, and eve's row): next and previous go different ways.
    void enterAndShiftEnterStepThroughThreeMatches()
    {
        BoxFixture F(false, false);
        QTest::keyClicks(F.Box(), "e");
        QCOMPARE(F.CurrentName(), QString("beta"));
        // Each step presses Enter with its modifiers, then checks the row the find lands on.
        const struct
        {
            Qt::KeyboardModifiers Modifiers;
            const char *Current;
        } Steps[] = {
            {Qt::NoModifier, "delta"},
            {Qt::ShiftModifier, "beta"},
            {Qt::ShiftModifier, "a b"}, // round from the first match to the last
            {Qt::NoModifier, "beta"},   // and from the last to the first
            {Qt::NoModifier, "delta"},
        };
        for (const auto &Step : Steps) {
            QTest::keyClick(F.Box(), Qt::Key_Return, Step.Modifiers);
            QCOMPARE(F.CurrentName(), QString(Step.Current));
        }
        // The filter is disabled, so stepping never installs one.
        QCOMPARE(F.Grid->FilterObj(), nullptr);
    }

    // The cells highlight the searching text, so a change of it that filters nothing and moves
    // no row still repaints them all.
    void textChangeThatDoesNotFilterRepaintsTheCells()
    {
        BoxFixture F;
        QTest::keyClicks(F.Box(), "alpha");
        QCOMPARE(F.Names(), QStringList{"alpha"});
        QRegion Painted;
        PaintRecorder Recorder(F.Grid->viewport(), Painted);
        // Paints are only recorded once the viewport is visible. Pending events are then flushed
        // and the region reset, so only the repaint after Space counts.
        QTRY_VERIFY(!F.Grid->viewport()->visibleRegion().isEmpty());
        QCoreApplication::processEvents();
        Painted = QRegion();
        QTest::keyClick(F.Box(), Qt::Key_Space); // finds nothing, filters nothing, moves no row
        QCOMPARE(F.Box()->Text(), QString("alpha "));
        QCOMPARE(F.Names(), QStringList{"alpha"});
        // The grid's empty area below its one row is part of what shows the cells.
        const QRect Whole = F.Grid->viewport()->rect();
        QTRY_VERIFY(Painted.contains(Whole.center()));
        // The lower right corner lies in the empty area below the one row, which must be repainted
        // as well.
        QVERIFY(Painted.contains(QPoint(Whole.right() - 1, Whole.bottom() - 1)));
    }

    void enterOnAnEmptyBoxAppliesTheEmptyKey()
    {
        BoxFixture F(false);
        // With an empty key, only rows with an empty visible cell are kept. That is alpha, whose
        // Note is empty; the Hidden column does not count.
        QTest::keyClick(F.Box(), Qt::Key_Return);
        QCOMPARE(F.Names(), QStringList{"alpha"});
        QCOMPARE(F.Box()->Items().Strings(), QStringList{QString()});
        // A second apply of the empty key adds no duplicate to the history.
        QTest::keyClick(F.Box(), Qt::Key_Return);
        QCOMPARE(F.Box()->Items().Count(), 1);
    }

    void historyPickFindsWithoutApplying()
    {
        BoxFixture F(false);
        F.Box()->Items().Add("gam");
        // The history is case-sensitive, so "gam" and "Gam" are both kept. Their sorted order is
        // not fixed, so the pick is compared without case.
        F.Box()->Items().Add("Gam");
        QCOMPARE(F.Box()->Items().Count(), 2);
        F.Box()->SetListVisible(true);
        // While the list shows, Down only moves in the list, leaving the text and the current row
        // alone.
        QTest::keyClick(F.Box(), Qt::Key_Down); // moves in the list, finds nothing
        QTest::keyClick(F.Box(), Qt::Key_Down);
        QCOMPARE(F.Box()->Text(), QString());
        // Return takes the picked entry and finds gamma, but no filter is applied until the next
        // Return.
        QTest::keyClick(F.Box(), Qt::Key_Return);
        QVERIFY(!F.Box()->ListVisible());
        QVERIFY(F.Box()->Text().compare("gam", Qt::CaseInsensitive) == 0);
        QCOMPARE(F.CurrentName(), QString("gamma"));
        QCOMPARE(F.Grid->FilterObj(), nullptr);
        QTest::keyClick(F.Box(), Qt::Key_Return);
        QCOMPARE(F.Names(), QStringList{"gamma"});
        QCOMPARE(F.Box()->Items().Count(), 2); // already there
    }

    void downUpAndTab()
    {
        BoxFixture F(false);
        QTest::keyClicks(F.Box(), "ta");
        QCOMPARE(F.CurrentName(), QString("beta"));
        // With the list closed, Down finds the next match (delta) and Up the previous one (beta).
        QTest::keyClick(F.Box(), Qt::Key_Down);
        QCOMPARE(F.CurrentName(), QString("delta"));
        QTest::keyClick(F.Box(), Qt::Key_Up);
        QCOMPARE(F.CurrentName(), QString("beta"));
        QTest::keyClick(F.Box(), Qt::Key_Down, Qt::ShiftModifier); // to the edit base: no find
        QCOMPARE(F.CurrentName(), QString("beta"));
        QTest::keyClick(F.Box(), Qt::Key_Tab, Qt::ShiftModifier); // claimed, nothing done
        QVERIFY(F.Box()->hasFocus());
        QVERIFY(F.Grid->SearchEditorMode());
        F.Box()->Items().Add("x");
        F.Box()->SetListVisible(true);
        // Tab leaves search mode even while the list shows, handing focus to the grid and keeping
        // the text.
        QTest::keyClick(F.Box(), Qt::Key_Tab); // with the list showing too
        QVERIFY(!F.Grid->SearchEditorMode());
        QVERIFY(F.Grid->hasFocus());
        QCOMPARE(F.Box()->Text(), QString("ta"));
    }

    void focusOnlyInSearchMode()
    {
        // Built without BoxFixture, so search mode starts off.
        SearchFixture F(Files);
        F.Panel()->SetEnabled(true);
        F.Grid->setFocus();
        F.Box()->setFocus(); // any other way while the mode is off goes on to the grid
        QVERIFY(F.Grid->hasFocus());
        QVERIFY(F.Box()->IsEmptyState());
        QTest::mouseClick(F.Box(), Qt::LeftButton, {}, QPoint(5, 5)); // a click turns it on
        QVERIFY(F.Grid->SearchEditorMode());
        QVERIFY(F.Box()->hasFocus());
        QTest::keyClicks(F.Box(), "q");
        QTest::keyClick(F.Box(), Qt::Key_Tab);
        // The mode was left with text in the box, so it is not in the empty state and takes the
        // resting colour.
        QVERIFY(!F.Box()->IsEmptyState()); // left with a text
        QCOMPARE(F.Box()->Color(), TNavFindEdit::RestingColor(F.Grid->Color(), QApplication::palette().color(QPalette::Base)));
    }

    void hoverColours()
    {
        SearchFixture F(Files);
        F.Panel()->SetEnabled(true);
        F.Grid->SetColor(QColor(240, 200, 100));
        const QColor Window = QApplication::palette().color(QPalette::Base);
        const QColor Resting = TNavFindEdit::RestingColor(F.Grid->Color(), Window);
        // An enter event is sent straight to the box, so the test does not depend on where the
        // real cursor is.
        QEnterEvent Enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(F.Box(), &Enter);
        QCOMPARE(F.Box()->Color(), Window);
        QEvent Leave(QEvent::Leave);
        QCoreApplication::sendEvent(F.Box(), &Leave);
        QCOMPARE(F.Box()->Color(), Resting);
        // Focused, leaving keeps the window colour.
        F.Grid->SetSearchEditorMode(true);
        QCoreApplication::sendEvent(F.Box(), &Leave);
        QCOMPARE(F.Box()->Color(), Window);
    }

    void restingColour_data()
    {
        QTest::addColumn<QColor>("Parent");
        QTest::addColumn<QColor>("Window");
        QTest::addColumn<QColor>("Resting");
        // The values fit parent + (window − parent)·2/3 per channel. For red that is 240 + 15·2/3
        // = 250, and for green 0 + 255·2/3 = 170.
        QTest::newRow("two thirds toward the window") << QColor(240, 0, 255) << QColor(255, 255, 255) << QColor(250, 170, 255);
        QTest::newRow("equal colours") << QColor(12, 34, 56) << QColor(12, 34, 56) << QColor(12, 34, 56);
        // Each step is truncated toward zero. Red is 255 − 170 = 85; for green, −1·2/3 truncates
        // to 0, so it stays 255; blue stays 1.
        QTest::newRow("truncated toward zero") << QColor(255, 255, 1) << QColor(0, 254, 0) << QColor(85, 255, 1);
    }
    void restingColour()
    {
        QFETCH(QColor, Parent);
        QFETCH(QColor, Window);
        QTEST(TNavFindEdit::RestingColor(Parent, Window), "Resting");
    }

    void textFromOutsideRunsTheChangeRuleOnly()
    {
        SearchFixture F(Files);
        F.Panel()->SetEnabled(true);
        F.Panel()->SetFilterOnTyping(true);
        int Updates = 0;
        F.Box()->OnUpdateModified = [&](QObject *) { ++Updates; };
        // Text set through the panel finds delta but applies no filter, even with filter-on-typing
        // on, and it reports a modified update once.
        F.Panel()->SetSearchingText("del");
        QCOMPARE(F.CurrentName(), QString("delta"));
        QVERIFY(!F.Box()->TextAppliedAsFilter());
        QCOMPARE(Updates, 1);
        QCOMPARE(F.Grid->FilterObj(), nullptr);
    }

    void textRectangleAndHeight()
    {
        SearchFixture F(Files);
        F.Panel()->SetEnabled(true);
        const int Tm = QFontMetrics(F.Box()->font()).height();
        // The expected text height is the font's line height plus 5, or plus 3 in mini height.
        QCOMPARE(F.Box()->CalcTextHeight(), Tm + 5);
        F.Box()->SetMiniHeight(true);
        QCOMPARE(F.Box()->CalcTextHeight(), Tm + 3);
    }
};

QTEST_MAIN(TestNavFindEdit)
#include "TestNavFindEdit.moc"
