/*
 * Exercises the grid's search panel through a SearchFixture built over four named rows, one group
 * of rules per slot: defaults, how Enabled, PersistentShowing, a searching text and search editor
 * mode decide visibility, how the strip is laid out at each location, how button 0 follows the
 * box's text and applied state, and which picture lists the find buttons use. Slots drive the
 * panel through its setters and the grid through search editor mode and key or mouse clicks. They
 * then read back panel flags, widget visibility, focus and geometry. Each slot builds its own
 * fixture; picturesAndLists turns themes off and back on at its end.
 */
#include "tests/search/SearchFixture.h"

#include "search/TDBGridRes.h"

namespace {
// Four rows whose first value is the name CurrentName and GoTo work with. The find tests count on
// this order: a restart on "TA" lands on beta, the next match is delta and the previous one is
// beta again.
const QList<QStringList> Files = {
    {"alpha", "ann", "", ""}, {"beta", "bob", "x", ""}, {"gamma", "gil", "y", ""}, {"delta", "dan", "z", ""}};
} // namespace

class TestSearchPanel : public QObject
{
    Q_OBJECT

private slots:
    // Pins the defaults the other slots start from: a disabled, hidden panel with filtering on,
    // filtering on typing off, the top location and persistent showing on. The shortcut is
    // compared as its raw number.
    void defaults()
    {
        SearchFixture F(Files);
        QVERIFY(!F.Panel()->Enabled());
        QVERIFY(F.Panel()->FilterEnabled());
        QVERIFY(!F.Panel()->FilterOnTyping());
        QCOMPARE(F.Panel()->Location(), splGridTop);
        QVERIFY(F.Panel()->PersistentShowing());
        QCOMPARE(F.Panel()->ShortCut(), TShortCut(16454));
        QVERIFY(!F.Panel()->Visible());
        QVERIFY(!F.Control()->isVisible());
        // A hidden panel takes no rows from the grid, so the capture size is zero.
        QCOMPARE(F.Panel()->InGridVertCaptureSize(), 0);
        QVERIFY(!F.Box()->MiniHeight());
        QVERIFY(F.Box()->TextAppliedAsFilter());
        QVERIFY(F.Box()->IsEmptyState());
        // A grid nobody configured ignores Ctrl+F.
        QTest::keyClick(F.Grid, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!F.Grid->SearchEditorMode());
    }

    // What a form description sets on a promoted grid.
    void formPropertiesReachTheSettings()
    {
        SearchFixture F(Files);
        // QObject::setProperty returns true only for a property the class declares. These checks
        // therefore fail if the grid stops declaring either property and the value would land as a
        // dynamic property instead.
        QVERIFY(F.Grid->setProperty("searchPanelEnabled", true));
        QVERIFY(F.Grid->setProperty("searchPanelFilterOnTyping", true));
        QVERIFY(F.Panel()->Enabled());
        QVERIFY(F.Panel()->FilterOnTyping());
        // Persistent showing is on by default, so enabling alone is enough to show the strip.
        QVERIFY(F.Panel()->Visible());
        QVERIFY(F.Control()->isVisible());
        QCOMPARE(F.Box()->EmptyDataInfo().Text, QString("Search..."));
        // Once the panel is enabled, the same Ctrl+F that defaults shows being ignored moves focus
        // into the box.
        QTest::keyClick(F.Grid, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(F.Box()->hasFocus());
    }

    // An enabled and persistent panel shows, and disabling hides even a persistent one. Search
    // editor mode keeps a shown panel until the mode ends.
    void enabledAndPersistentShowingRules()
    {
        SearchFixture F(Files);
        F.Panel()->SetPersistentShowing(false);
        F.Panel()->SetEnabled(true);
        QVERIFY(!F.Panel()->Visible()); // not persistent, no text
        F.Panel()->SetEnabled(false);
        F.Panel()->SetPersistentShowing(true); // a disabled panel is not shown by this
        QVERIFY(!F.Panel()->Visible());
        F.Panel()->SetEnabled(true);
        QVERIFY(F.Panel()->Visible());
        QVERIFY(F.Control()->isVisible());
        F.Panel()->SetEnabled(false); // hides even a persistent panel
        QVERIFY(!F.Panel()->Visible());
        QVERIFY(!F.Control()->isVisible());

        // In search mode, turning persistence off keeps the panel; leaving the mode hides it.
        F.Panel()->SetEnabled(true);
        // Entering search editor mode puts focus in the box; leaving it hands focus back to the
        // grid.
        F.Grid->SetSearchEditorMode(true);
        QVERIFY(F.Box()->hasFocus());
        F.Panel()->SetPersistentShowing(false);
        QVERIFY(F.Panel()->Visible());
        F.Grid->SetSearchEditorMode(false);
        QVERIFY(!F.Panel()->Visible());
        QVERIFY(F.Grid->hasFocus());
    }

    void searchingTextSetter()
    {
        SearchFixture F(Files);
        F.Panel()->SetPersistentShowing(false);
        // Not enabled, yet a text shows the panel.
        F.Panel()->SetSearchingText("gam");
        QVERIFY(F.Panel()->Visible());
        QCOMPARE(F.Box()->Text(), QString("gam"));
        QVERIFY(!F.Box()->IsEmptyState());
        // A text set from code is not an applied filter, unlike the empty default checked in
        // defaults.
        QVERIFY(!F.Box()->TextAppliedAsFilter());
        QCOMPARE(F.CurrentName(), QString("gamma")); // the change restarted the find
        // The same value again does nothing at all: no box update, no find.
        F.GoTo("alpha");
        F.Box()->SetTextAppliedAsFilter(true);
        F.Panel()->SetSearchingText("gam");
        QCOMPARE(F.CurrentName(), QString("alpha"));
        QVERIFY(F.Box()->TextAppliedAsFilter());
        // Emptying never hides.
        F.Panel()->SetSearchingText(QString());
        QVERIFY(F.Panel()->Visible());
        QVERIFY(F.Box()->IsEmptyState());
    }

    // Runs foundColumnIndex once with dgRowSelect set and once with it cleared.
    void foundColumnIndex_data()
    {
        QTest::addColumn<bool>("RowSelect");
        QTest::newRow("dgRowSelect: only scrolls") << true;
        QTest::newRow("cell select: becomes current") << false;
    }
    void foundColumnIndex()
    {
        QFETCH(bool, RowSelect);
        SearchFixture F(Files);
        // Sets or clears only dgRowSelect, keeping the grid's other options.
        F.Grid->SetOptions(RowSelect ? F.Grid->Options() | dgRowSelect : F.Grid->Options() & ~TDBGridOptions(dgRowSelect));
        F.Grid->SetSelectedIndex(0);
        F.Panel()->SetFoundColumnIndex(2);
        QCOMPARE(F.Panel()->FoundColumnIndex(), 2);
        // With whole-row selection the selected column stays 0; otherwise the found column 2
        // becomes the selected one.
        QCOMPARE(F.Grid->SelectedIndex(), RowSelect ? 0 : 2);
    }

    // At the external location the panel draws nothing in the grid, so SetActive only flips the
    // flag. There is no search editor mode and focus stays on the grid, yet IsFindEditorFocused
    // reports true.
    void activeAtExternalIsTheFlagOnly()
    {
        SearchFixture F(Files);
        F.Panel()->SetEnabled(true);
        F.Panel()->SetLocation(splExternal);
        QVERIFY(!F.Control()->isVisible());
        F.Grid->setFocus();
        F.Panel()->SetActive(true);
        QVERIFY(F.Panel()->Active());
        QVERIFY(!F.Grid->SearchEditorMode());
        QVERIFY(F.Grid->hasFocus());
        QVERIFY(F.Panel()->IsFindEditorFocused());
        F.Panel()->SetActive(false);
        QVERIFY(!F.Panel()->Active());
        QVERIFY(F.Grid->hasFocus());
    }

    // Checks the vertical space the panel takes from the grid at each location: the auto height at
    // the top, none beside the horizontal scroll bar or outside the grid, and none once hidden.
    void verticalCaptureAtEachLocation()
    {
        SearchFixture F(Files);
        F.Panel()->SetEnabled(true);
        const int Auto = F.Control()->CalcAutoHeight();
        // The auto height is the box font's line height plus 12, e.g. 28 for a 16-pixel font.
        QCOMPARE(Auto, QFontMetrics(F.Box()->font()).height() + 12);
        QCOMPARE(F.Panel()->InGridVertCaptureSize(), Auto);
        QCOMPARE(F.Control()->height(), Auto);
        // The titles sit below the strip.
        QVERIFY(F.Grid->viewport()->geometry().top() >= Auto);
        // Beside the horizontal scroll bar the control becomes the grid's navigator control. It
        // gets a mini-height box and a width computed from the navigator's height.
        F.Panel()->SetLocation(splHorzScrollBarExtraPanel);
        QCOMPARE(F.Panel()->InGridVertCaptureSize(), 0);
        QVERIFY(F.Box()->MiniHeight());
        QCOMPARE(F.Grid->NavigatorControl(), F.Control());
        QCOMPARE(F.Control()->width(), F.Control()->CalcAutoWidthForHeight(F.Grid->NavigatorHeight()));
        F.Panel()->SetLocation(splExternal);
        QCOMPARE(F.Panel()->InGridVertCaptureSize(), 0);
        QVERIFY(!F.Control()->isVisible());
        F.Panel()->SetLocation(splGridTop);
        QCOMPARE(F.Panel()->InGridVertCaptureSize(), Auto);
        QVERIFY(!F.Box()->MiniHeight());
        // Hiding the panel at the top frees its rows and collapses the control to an empty
        // rectangle.
        F.Panel()->SetVisible(false);
        QCOMPARE(F.Panel()->InGridVertCaptureSize(), 0);
        QCOMPARE(F.Control()->geometry(), QRect(0, 0, 0, 0));
    }

    // In the first row, W 400 and H 24 give buttons 23 wide (H - 1). They are placed right to left
    // from 400 - 3 - 23 = 374, then 351 and 328. The box runs from x 3 to one pixel short of 328,
    // width 324, at y 3 with height H - 7 = 17. With filtering off, button 0 collapses and the box
    // widens to 347. At W 50 the buttons run past the left edge and the box width stops at 0; at H
    // 7 the box height is 0.
    void layoutOfTheStrip_data()
    {
        QTest::addColumn<int>("W");
        QTest::addColumn<int>("H");
        QTest::addColumn<bool>("FilterEnabled");
        QTest::addColumn<QList<QRect>>("Buttons"); // 0, 1, 2
        QTest::addColumn<QRect>("Box");
        QTest::newRow("the worked example") << 400 << 24 << true
            << QList<QRect>{{328, 0, 23, 23}, {351, 0, 23, 23}, {374, 0, 23, 23}} << QRect(3, 3, 324, 17);
        QTest::newRow("filter off: box grows by a button") << 400 << 24 << false
            << QList<QRect>{{0, 0, 0, 0}, {351, 0, 23, 23}, {374, 0, 23, 23}} << QRect(3, 3, 347, 17);
        QTest::newRow("narrower than the buttons") << 50 << 24 << true
            << QList<QRect>{{-22, 0, 23, 23}, {1, 0, 23, 23}, {24, 0, 23, 23}} << QRect(3, 3, 0, 17);
        QTest::newRow("seven pixels high") << 400 << 7 << true
            << QList<QRect>{{379, 0, 6, 6}, {385, 0, 6, 6}, {391, 0, 6, 6}} << QRect(3, 3, 375, 0);
    }
    void layoutOfTheStrip()
    {
        QFETCH(int, W);
        QFETCH(int, H);
        QFETCH(bool, FilterEnabled);
        QFETCH(QList<QRect>, Buttons);
        SearchFixture F(Files);
        F.Panel()->SetFilterEnabled(FilterEnabled);
        F.Panel()->SetLocation(splExternal); // the grid leaves the control alone there
        // The control still lays itself out as a top strip, so its geometry comes only from W and
        // H below.
        F.Control()->SetLocation(splGridTop);
        F.Control()->ResetVisibleControls();
        F.Control()->resize(W, H);
        F.Control()->UpdateControlsBounds(H);
        // The button width follows the height passed to UpdateControlsBounds, one pixel less.
        QCOMPARE(F.Control()->ButtonWidth, H - 1);
        for (int I = 0; I < 3; ++I)
            QCOMPARE(F.Control()->FindButton(TDBGridNavigatorFindBtn(I))->geometry(), Buttons[I]);
        // The options button stays an empty rectangle in every row.
        QCOMPARE(F.Control()->FindButton(gnfbOptions)->geometry(), QRect(0, 0, 0, 0));
        QTEST(F.Box()->geometry(), "Box");
    }

    // At the navigator location the box keeps its text height C and is centred. At height C + 9
    // its top is (2C + 9) / 2 - C, e.g. 4 for C 16 (41 / 2 = 20 in integer division). When the
    // control is shorter than C, the top stays at 0.
    void navigatorLocationCentresTheBoxAtItsTextHeight()
    {
        SearchFixture F(Files);
        F.Panel()->SetLocation(splExternal);
        F.Control()->SetLocation(splHorzScrollBarExtraPanel);
        QVERIFY(F.Box()->MiniHeight());
        const int C = F.Box()->CalcTextHeight();
        QCOMPARE(C, QFontMetrics(F.Box()->font()).height() + 3);
        F.Control()->resize(200, C + 9);
        F.Control()->UpdateControlsBounds(C + 9);
        QCOMPARE(F.Box()->geometry().top(), (C + 9 + C) / 2 - C);
        QCOMPARE(F.Box()->height(), C);
        F.Control()->resize(200, C - 2);
        F.Control()->UpdateControlsBounds(C - 2);
        QCOMPARE(F.Box()->geometry().top(), 0);
    }

    // Searching state needs both a focused box and a non-empty text; neither alone is enough.
    void isSearchingState()
    {
        SearchFixture F(Files);
        F.Panel()->SetEnabled(true);
        QVERIFY(!F.Control()->IsSearchingState());
        F.Panel()->SetSearchingText("be"); // text, no focus
        QVERIFY(!F.Control()->IsSearchingState());
        F.Panel()->SetSearchingText(QString());
        F.Grid->SetSearchEditorMode(true); // focus, no text
        QVERIFY(F.Box()->hasFocus());
        QVERIFY(!F.Control()->IsSearchingState());
        // Typing into the focused box, unlike the setter, yields the searching state.
        QTest::keyClicks(F.Box(), "be");
        QVERIFY(F.Control()->IsSearchingState());
        QCOMPARE(F.Control()->GetSearchingText(), QString("be"));
    }

    // With filtering on typing switched on, button 0 shows a cross or a funnel. Its hint and
    // enabled state change as the box's text and applied flag change.
    void buttonZeroFollowsTheBox()
    {
        SearchFixture F(Files);
        F.Panel()->SetEnabled(true);
        F.Panel()->SetFilterOnTyping(true);
        TNavFindButton *B0 = F.Control()->FindButton(gnfbCancelSearchFilter);
        // The default empty box counts as applied, so the button starts as the cross.
        QCOMPARE(B0->ImageIndex(), int(TDBGridRes::picCross));
        QVERIFY(B0->isEnabled());
        QCOMPARE(B0->Hint(), QString("Show records where the text is found"));
        // A click with the table open enters search mode, then cancels the "applied" empty text.
        QTest::mouseClick(B0, Qt::LeftButton);
        QVERIFY(!F.Grid->SearchEditorMode());
        QCOMPARE(B0->ImageIndex(), int(TDBGridRes::picCross));
        QVERIFY(!B0->isEnabled());
        QCOMPARE(B0->Hint(), QString("Cancel filter and clear the search text"));

        // Re-enters search editor mode, which the click above left, before typing.
        F.Grid->SetSearchEditorMode(true);
        QTest::keyClicks(F.Box(), "e"); // funnel, then the cross of the applied filter
        QCOMPARE(B0->ImageIndex(), int(TDBGridRes::picCross));
        QVERIFY(B0->isEnabled());
        F.Grid->SetSearchEditorMode(false); // stays enabled until the box's next change
        QVERIFY(B0->isEnabled());
        F.Grid->SetSearchEditorMode(true);
        QTest::keyClick(F.Box(), Qt::Key_Backspace); // empties: filter dropped, box not applied
        QCOMPARE(B0->ImageIndex(), int(TDBGridRes::picFunnel));
        QCOMPARE(B0->Hint(), QString("Show records where the text is found"));
        // Emptying the box drops the grid's filter object altogether.
        QCOMPARE(F.Grid->FilterObj(), nullptr);

        // One typed letter is applied as a filter at once. Clicking the cross then clears the text
        // and brings back all four rows.
        QTest::keyClicks(F.Box(), "a");
        QTest::mouseClick(B0, Qt::LeftButton); // applied: cancel
        QCOMPARE(F.Box()->Text(), QString());
        QCOMPARE(F.Names().size(), 4);
        QVERIFY(!B0->isEnabled());
    }

    // With the table closed, the find buttons do nothing, not even enter search editor mode.
    void findButtonsNeedAnOpenDataSet()
    {
        SearchFixture F(Files);
        F.Panel()->SetEnabled(true);
        F.Table->Close();
        QTest::mouseClick(F.Control()->FindButton(gnfbFindNext), Qt::LeftButton);
        QVERIFY(!F.Grid->SearchEditorMode());
    }

    void findButtonsFindAndEnterSearchMode()
    {
        SearchFixture F(Files);
        F.Panel()->SetEnabled(true);
        F.Panel()->SetSearchingText("TA"); // restart, ignoring case: beta
        QCOMPARE(F.CurrentName(), QString("beta"));
        // Find next enters search editor mode, focuses the box and moves from beta to the next
        // match, delta; find previous goes back to beta.
        QTest::mouseClick(F.Control()->FindButton(gnfbFindNext), Qt::LeftButton);
        QVERIFY(F.Grid->SearchEditorMode());
        QVERIFY(F.Box()->hasFocus());
        QCOMPARE(F.CurrentName(), QString("delta"));
        QTest::mouseClick(F.Control()->FindButton(gnfbFindPrev), Qt::LeftButton);
        QCOMPARE(F.CurrentName(), QString("beta"));
        // Neither the setter nor the button clicks leave the box marked modified.
        QVERIFY(!F.Box()->Modified());
    }

    // The themed list holds 15 pictures and the disabled one 14. In both the themed and bitmap
    // lists, entries 10 to 14 must be 10 by 10 and differ from the first disabled picture, which
    // serves as the blank reference.
    void picturesAndLists()
    {
        QCOMPARE(TDBGridRes::IMList10().size(), 15);
        QCOMPARE(TDBGridRes::IMList10D().size(), 14);
        for (const auto *List : {&TDBGridRes::IMList10(), &TDBGridRes::IMList10Bmp()})
            for (int I = 10; I <= 14; ++I) {
                QCOMPARE(List->at(I).size(), QSize(10, 10));
                QVERIFY(List->at(I).toImage() != TDBGridRes::IMList10D().at(0).toImage()); // not blank
            }
        SearchFixture F(Files);
        TNavFindButton *B1 = F.Control()->FindButton(gnfbFindNext);
        QCOMPARE(B1->Images(), &TDBGridRes::IMList10());
        // With themes off, the buttons switch to the bitmap lists after ResetVisibleControls.
        // Themes are switched back on afterwards, since the setting lives in TDBGridRes, not in
        // the fixture.
        TDBGridRes::SetThemesEnabled(false);
        F.Control()->ResetVisibleControls();
        QCOMPARE(B1->Images(), &TDBGridRes::IMList10Bmp());
        QCOMPARE(B1->DisabledImages(), &TDBGridRes::IMList10DBmp());
        TDBGridRes::SetThemesEnabled(true);
    }
};

QTEST_MAIN(TestSearchPanel)
#include "TestSearchPanel.moc"
