#pragma once

#include "platform/widgets/TDataGrid.h"
#include "platform/data/TFilterRecordEvent.h"
#include "search/TSearchFilterMatcher.h"

#include <QString>

#include <memory>

class TDBGridSearchPanel;
class TDBGridSearchPanelControl;
class TDBGridSelection;
class TMemTableFilterItem;

// The data grid with its keyword search: the search settings (SearchPanel), the strip that holds
// the search box, search editor mode (the box has the keyboard) and the record filter that a
// keyword lays on the grid's data set. On a memory table the filter is an extra filter item of the
// table; on any other data set it takes the data set's OnFilterRecord, keeping the data set's own
// handler to ask first and to give back.
class TCustomDBGrid : public TDataGrid
{
    Q_OBJECT

public:
    explicit TCustomDBGrid(QWidget *Parent = nullptr);
    ~TCustomDBGrid() override;

    TDBGridSearchPanel *SearchPanel() const { return FSearchPanel.get(); }
    TDBGridSearchPanelControl *SearchPanelControl() const { return FSearchPanelControl; }

    void SetSearchEditorMode(bool Value);
    bool SearchEditorMode() const { return FSearchEditorMode; }
    void ApplySearchFilter(const QString &Text);
    void SearchFilterRecord(TDataSet &DataSet, bool &Accept);
    void CancelSearchFilter();
    void RestoreDataSetFilter();

    // The filter item registered with the memory table; null when none.
    TMemTableFilterItem *FilterObj() const { return FFilterObj; }
    // The keyword of the last application, as given.
    const QString &SearchFilter() const { return FSearchFilter; }
    const TDBGridSelection &SearchFilterSelection() const { return *FSearchFilterSelection; }
    TDataSet *LastDataSet() const { return FLastDataSet; }

    // The grid's search-panel layout: shows, places or hides the strip as the settings say.
    void LayoutSearchPanel();
    // The grid has a data source with an open data set.
    bool HasActiveDataSource() const;
    // Whether the user's selection narrows a search (the filter's snapshot and the find). A rows
    // selection does so only with two or more rows on view: a plain click or an arrow key leaves
    // the current row selected, and that one row is no choice of the user's.
    bool SelectionNarrowsSearch() const;
    // The grid takes the focus by its rule for clicks; nothing when it or a child has it.
    void FocusByClick();
    // Shows a found column: makes it current, or with dgRowSelect only scrolls it into view.
    void ShowFoundColumn(int Index);
    void InvalidateCurrentRow();
    QColor GridLineDarkColor() const { return GridLineParams().GetDarkColor(); }
    QColor LightenColor(const QColor &AColor, const QColor &GlassColor, bool Ungray) const
    {
        return Style().LightenColor(AColor, GlassColor, Ungray);
    }

protected:
    int TopStripHeight() const override;
    void LayoutTopStrip(const QRect &Rect) override;
    bool KeyPressHook(QKeyEvent *Event) override;
    void MousePressHook(QMouseEvent *Event) override;
    bool FocusRequestHook() override;
    bool IsSearchingState() const override;
    QString GetSearchingText() const override;
    bool IsFoundColumnActive() const override;
    int FoundColumn() const override;
    void SetFoundColumn(int Index) override;
    void LinkActiveChanged(bool Active) override;
    void LinkDataSetLeaving(TDataSet *DataSet, IMemTable *MemTable) override;
    void ColumnsChangedHook() override;

    void showEvent(QShowEvent *Event) override;
    void changeEvent(QEvent *Event) override;

private:
    // Sets the matcher up for FSearchFilter and the columns that are searched now.
    void PrepareSearch();
    QString LookupText(const TColumn *Column) const;
    void RecalcSums();

    std::unique_ptr<TDBGridSearchPanel> FSearchPanel;
    TDBGridSearchPanelControl *FSearchPanelControl = nullptr;

    TMemTableFilterItem *FFilterObj = nullptr;
    IMemTable *FFilterTable = nullptr; // the table that holds FFilterObj
    TDataSet *FLastDataSet = nullptr;
    TFilterRecordEvent FLastFilterPanelEvent;
    bool FSearchEditorMode = false;
    QString FSearchFilter;
    std::unique_ptr<TDBGridSelection> FSearchFilterSelection;

    TSearchFilterMatcher FMatcher;
    bool FSearchPrepared = false;
};
