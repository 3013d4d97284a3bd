#pragma once

#include "search/TCustomDBGrid.h"

// The data grid that forms place. Its properties let a form description switch the keyword
// search on: searchPanelEnabled and searchPanelFilterOnTyping set SearchPanel's Enabled and
// FilterOnTyping.
class TDBGrid : public TCustomDBGrid
{
    Q_OBJECT
    Q_PROPERTY(bool searchPanelEnabled READ searchPanelEnabled WRITE setSearchPanelEnabled)
    Q_PROPERTY(bool searchPanelFilterOnTyping READ searchPanelFilterOnTyping WRITE setSearchPanelFilterOnTyping)
    Q_PROPERTY(bool searchPanelFilterEnabled READ searchPanelFilterEnabled WRITE setSearchPanelFilterEnabled)
    Q_PROPERTY(bool searchPanelPersistentShowing READ searchPanelPersistentShowing WRITE setSearchPanelPersistentShowing)

public:
    explicit TDBGrid(QWidget *Parent = nullptr);

    bool searchPanelEnabled() const;
    void setSearchPanelEnabled(bool Value);
    bool searchPanelFilterOnTyping() const;
    void setSearchPanelFilterOnTyping(bool Value);
    bool searchPanelFilterEnabled() const;
    void setSearchPanelFilterEnabled(bool Value);
    bool searchPanelPersistentShowing() const;
    void setSearchPanelPersistentShowing(bool Value);
};
