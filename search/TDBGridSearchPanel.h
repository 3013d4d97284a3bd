#pragma once

#include "platform/widgets/TKeyCode.h"

#include <QString>
#include <QtGlobal>

class TCustomDBGrid;

// Where a grid shows its search strip.
enum TSearchPanelLocation : quint8 {
    splGridTop,                  // across the top of the grid's client area, above the rows
    splHorzScrollBarExtraPanel,  // in the grid's navigator strip beside the horizontal scroll bar
    splExternal,                 // nowhere: the application places its own search box
};

// The settings and the state of a grid's keyword search: the switches that a form sets, the
// current search text, whether the search box has the keyboard, whether the strip is shown and
// the column of the last find hit. The grid creates it in its constructor and frees it in its
// destructor; the panel reaches the box only through the grid's strip.
class TDBGridSearchPanel
{
public:
    explicit TDBGridSearchPanel(TCustomDBGrid *AGrid);
    virtual ~TDBGridSearchPanel();

    TDBGridSearchPanel(const TDBGridSearchPanel &) = delete;
    TDBGridSearchPanel &operator=(const TDBGridSearchPanel &) = delete;

    // Switches a form sets.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool FilterEnabled() const { return FFilterEnabled; }
    void SetFilterEnabled(bool Value);
    bool FilterOnTyping() const { return FFilterOnTyping; }
    void SetFilterOnTyping(bool Value) { FFilterOnTyping = Value; }
    TSearchPanelLocation Location() const { return FLocation; }
    void SetLocation(TSearchPanelLocation Value);
    bool PersistentShowing() const { return FPersistentShowing; }
    void SetPersistentShowing(bool Value);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value) { FShortCut = Value; }

    // State.
    bool Active() const;
    void SetActive(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    const QString &SearchingText() const { return FSearchingText; }
    void SetSearchingText(const QString &Value);
    int FoundColumnIndex() const { return FFoundColumnIndex; }
    void SetFoundColumnIndex(int Value);
    TCustomDBGrid *Grid() const { return FGrid; }

    // The height that the grid keeps free at its top for the strip.
    int InGridVertCaptureSize() const;

    void FindNext();
    void FindPrev();
    // Moves the grid to the first record that holds the search text; TimeOut in milliseconds,
    // 0 for no limit.
    void RestartFind(quint32 TimeOut);
    void ApplySearchFilter();
    void CancelSearchFilter();

    // For the grid, the search box and the strip.
    void SetSearchingTextInternal(const QString &Value);
    bool IsFindEditorFocused() const;
    void SetEditorActive(bool Value);

private:
    friend class TCustomDBGrid;

    enum TFindDirection { fdDown, fdUp, fdAll };
    void Find(TFindDirection Direction, quint32 TimeOut);
    void SetFlagAndRelayout(bool &Field, bool Value);

    bool FVisible = false;
    TCustomDBGrid *FGrid;
    TShortCut FShortCut = scCtrl | 'F';
    bool FEnabled = false;
    bool FPersistentShowing = true;
    TSearchPanelLocation FLocation = splGridTop;
    QString FSearchingText;
    bool FActive = false;
    bool FFilterOnTyping = false;
    bool FFilterEnabled = true;
    int FFoundColumnIndex = 0;
};
