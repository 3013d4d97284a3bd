#pragma once

#include <QString>

// A group's Qun text is its name, "(", its number, ")" (the name may hold parentheses of its
// own). Where its number in parentheses begins: the last "(" of a text that ends in ")"; -1 for
// a text that does not end in a number in parentheses.
qsizetype QunNumberStart(const QString &Qun);
