#pragma once

#include <QString>
#include <QStringView>

// The one rule by which a typed keyword is found in a text, shared by the keyword filter and the
// find that moves to a matching cell, so that both agree on every keyword: letter case is taken
// out code unit by code unit, and the key is searched code unit for code unit. Nothing is paired,
// trimmed or normalised, so a keyword that holds half of a surrogate pair (pasted from a broken
// source) finds that half inside the text as well.

// Upper-cases code unit by code unit with the simple mapping; nothing else changes (a unit whose
// upper case lies outside the basic plane, and every surrogate, stays as it is).
QString UpperCodeUnits(QStringView Text);

// Whether the upper-cased key occurs in the upper-cased text; the empty key occurs only in the
// empty text.
inline bool KeyOccursIn(QStringView UpperKey, QStringView UpperText)
{
    return UpperKey.isEmpty() ? UpperText.isEmpty() : UpperText.contains(UpperKey, Qt::CaseSensitive);
}
