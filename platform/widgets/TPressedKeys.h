#pragma once

#include <QList>

class QKeyEvent;

// The keys whose press a widget has seen and whose release has not come yet. A widget that acts
// on a key's release asks Release() first: a release whose press went elsewhere (a message box
// that closed on the press of Enter, say, leaving the release to whatever has the focus next)
// must not act. Clear() when the widget loses the focus, since the releases then go elsewhere.
class TPressedKeys
{
public:
    void Press(const QKeyEvent *Event);
    // True when the press of this key was seen (and forgets it); false for a stray release.
    bool Release(const QKeyEvent *Event);
    void Clear() { FKeys.clear(); }

private:
    QList<int> FKeys;
};
