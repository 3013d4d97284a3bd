/*
 * Translates Qt's input state into the program's own codes: modifiers and mouse buttons become a
 * TShiftState, Qt key values become 16-bit virtual-key numbers, and the two pack into one
 * TShortCut. ShortCutOf for an event chains the others: key to virtual key, modifiers to shift
 * state, then both into one number.
 */
#include "platform/widgets/TKeyCode.h"

#include <QKeyEvent>

// Each Qt modifier or button sets one flag; ssDouble is never set here, so a caller that knows of
// a double click adds it itself.
TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, Qt::MouseButtons Buttons)
{
    TShiftState State;
    if (Modifiers & Qt::ShiftModifier)
        State |= ssShift;
    if (Modifiers & Qt::AltModifier)
        State |= ssAlt;
    if (Modifiers & Qt::ControlModifier)
        State |= ssCtrl;
    if (Buttons & Qt::LeftButton)
        State |= ssLeft;
    if (Buttons & Qt::RightButton)
        State |= ssRight;
    if (Buttons & Qt::MiddleButton)
        State |= ssMiddle;
    return State;
}

quint16 VirtualKeyCode(int QtKey)
{
    // Letters and digits carry their ASCII code in both systems.
    if ((QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z) || (QtKey >= Qt::Key_0 && QtKey <= Qt::Key_9))
        return static_cast<quint16>(QtKey);
    // Function keys run consecutively in both numberings: F1 gives 0x70 (112), F5 gives 112 + 4 =
    // 116, F24 gives 135.
    if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24)
        return static_cast<quint16>(0x70 + (QtKey - Qt::Key_F1));
    switch (QtKey) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Meta: return 91;
    case Qt::Key_Menu: return 93;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    // Both characters of one key cap share its code, so ';' and ':' both give 186; which one was
    // typed shows only through the shift state.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 222;
    // Any other key, letters outside A..Z included, gives 0.
    default: return 0;
    }
}

quint16 VirtualKeyCode(const QKeyEvent *Event)
{
    return VirtualKeyCode(Event->key());
}

TShortCut ShortCutOf(quint16 Key, TShiftState Shift)
{
    // Only the key's low byte is kept, since the high bits hold the modifier flags: Ctrl+F is 70 |
    // 0x4000 = 16454. Mouse button flags are dropped.
    TShortCut Result = Key & 0xFF;
    if (Shift & ssShift)
        Result |= scShift;
    if (Shift & ssCtrl)
        Result |= scCtrl;
    if (Shift & ssAlt)
        Result |= scAlt;
    return Result;
}

TShortCut ShortCutOf(const QKeyEvent *Event)
{
    return ShortCutOf(VirtualKeyCode(Event), ShiftStateOf(Event->modifiers()));
}
