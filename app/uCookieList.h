#pragma once

#include <QString>
#include <QStringList>

// The signed-in user's cookies are kept as a list of lines, one cookie a line ("name=value"),
// and sent as one cookie string. The list is made from a cookie string whose pairs are
// separated by "; ", so every line but the first begins with the blank that followed the ";":
// that blank is part of the line and of the cookie's name, and the lookup below keeps it.

// The cookie string to send: every line followed by ";", so the pairs come out separated by
// "; " and the string ends in ";". An empty list gives an empty string.
QString CookieListToString(const QStringList &Cookies);

// The list made from the cookie string that a request hands back: every ";" becomes a line
// break and the text is split into lines at every line break (CR LF, CR or LF); a final line
// break adds no empty line, an empty string gives an empty list.
QStringList CookieStringToList(const QString &CookieString);

// The value of a cookie: the text after the first "=" of the first line whose text before
// that "=" equals Name without regard to letter case; empty when no line has that name.
// Lines without "=" have no name and are never found.
QString CookieValue(const QStringList &Cookies, const QString &Name);
