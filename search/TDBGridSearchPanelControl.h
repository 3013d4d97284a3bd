#pragma once

#include "search/TDBGridSearchPanel.h"
#include "search/TNavFindButton.h"

#include <QPoint>
#include <QWidget>

#include <array>

class TCustomDBGrid;
class TNavFindEdit;

// The strip that a grid shows for its keyword search: the search box and the find buttons. It
// lays them out, paints the strip and turns a click on a find button into the matching search
// operation; button 0 follows the box between applying the filter and cancelling it. It makes no
// search decision of its own.
//
// The classic moments and their places here: WM_NCPAINT (DrawBorder) and the client Paint are
// both drawn in paintEvent, border first; the Resize notification and WM_SIZE fall together in
// resizeEvent. Qt draws every widget off screen and shows it in one step, which is the double
// buffering the strip asks for.
class TDBGridSearchPanelControl : public QWidget
{
    Q_OBJECT

public:
    explicit TDBGridSearchPanelControl(TCustomDBGrid *AGrid);
    ~TDBGridSearchPanelControl() override;

    void InitItems();
    void ResetVisibleControls();
    int CalcAutoHeight() const;
    int CalcAutoWidthForHeight(int ANewHeight) const { return 4 * ANewHeight + 100; }
    QString GetSearchingText() const;
    bool IsSearchingState() const;

    TNavFindEdit *FindEditor() const { return FFindEditor; }
    TNavFindButton *FindButton(TDBGridNavigatorFindBtn Index) const { return FindButtons[Index]; }
    TSearchPanelLocation Location() const { return FLocation; }
    void SetLocation(TSearchPanelLocation Value);
    // The strip follows its grid's colour.
    QColor Color() const;

    // Lays out the buttons and the box for the strip height H.
    void UpdateControlsBounds(int H);
    // The find steps of the find buttons and of the box's find keys.
    void FindNext();
    void FindPrev();
    void UpdateFindButtons(QObject *Sender);

    int ButtonWidth = 0;

protected:
    virtual void DrawBorder(QPainter &Painter);
    virtual void ExecuteFindButton(TDBGridNavigatorFindBtn Index);
    virtual void Paint(QPainter &Painter);

    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void FindButtonClick(QObject *Sender);
    void FindButtonMouseDown(QObject *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                             int X, int Y);
    void AfterFind();

    TNavFindEdit *FFindEditor = nullptr;
    TCustomDBGrid *FGrid;
    std::array<TNavFindButton *, 4> FindButtons{};
    TSearchPanelLocation FLocation = splGridTop;
    QPoint MinBtnSize;
};
