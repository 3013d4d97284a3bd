#include "platform/widgets/TPressedKeys.h"

#include <QKeyEvent>

void TPressedKeys::Press(const QKeyEvent *Event)
{
    // A held key repeats its press; it is still one key down.
    if (!FKeys.contains(Event->key()))
        FKeys.append(Event->key());
}

bool TPressedKeys::Release(const QKeyEvent *Event)
{
    // Only the real release counts: an auto-repeated one is followed by another press.
    if (Event->isAutoRepeat())
        return false;
    return FKeys.removeOne(Event->key());
}
