#pragma once

#include "platform/widgets/TShiftState.h"

#include <QtGlobal>

#include <functional>

class QKeyEvent;
class QObject;

// Key codes as the program's handlers compare them: 16-bit virtual-key numbers (Enter 13,
// Space 32, 'A'..'Z' 65..90, F1 112 ...). Keys without such a number give 0.
quint16 VirtualKeyCode(int QtKey);
quint16 VirtualKeyCode(const QKeyEvent *Event);

// A key combination in one 16-bit number: the key code in the low byte, Shift, Ctrl and Alt as the
// flags 8192, 16384 and 32768 (Ctrl+F is 16454).
using TShortCut = quint16;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
TShortCut ShortCutOf(quint16 Key, TShiftState Shift);
TShortCut ShortCutOf(const QKeyEvent *Event);

// A key event handler: the sender, the key code (a handler may change it; 0 swallows the key
// where the caller says so) and the shift state.
using TKeyEvent = std::function<void(QObject *Sender, quint16 &Key, TShiftState Shift)>;
