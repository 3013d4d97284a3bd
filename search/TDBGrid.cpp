/*
 * Forwards the four search properties of TDBGrid to the grid's SearchPanel so that a form
 * description can set them; each getter reads and each setter writes the setting of the same name
 * there, with nothing stored in TDBGrid itself.
 */
#include "search/TDBGrid.h"

#include "search/TDBGridSearchPanel.h"

TDBGrid::TDBGrid(QWidget *Parent)
    : TCustomDBGrid(Parent)
{
}

bool TDBGrid::searchPanelEnabled() const
{
    return SearchPanel()->Enabled();
}

void TDBGrid::setSearchPanelEnabled(bool Value)
{
    SearchPanel()->SetEnabled(Value);
}

bool TDBGrid::searchPanelFilterOnTyping() const
{
    return SearchPanel()->FilterOnTyping();
}

void TDBGrid::setSearchPanelFilterOnTyping(bool Value)
{
    SearchPanel()->SetFilterOnTyping(Value);
}

bool TDBGrid::searchPanelFilterEnabled() const
{
    return SearchPanel()->FilterEnabled();
}

void TDBGrid::setSearchPanelFilterEnabled(bool Value)
{
    SearchPanel()->SetFilterEnabled(Value);
}

bool TDBGrid::searchPanelPersistentShowing() const
{
    return SearchPanel()->PersistentShowing();
}

void TDBGrid::setSearchPanelPersistentShowing(bool Value)
{
    SearchPanel()->SetPersistentShowing(Value);
}
