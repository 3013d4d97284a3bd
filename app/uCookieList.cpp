/*
 * Converts between the cookie string sent with requests and a list of "name=value" lines, and
 * looks up a cookie's value in that list.
 */
#include "app/uCookieList.h"

QString CookieListToString(const QStringList &Cookies)
{
    QString Result;
    for (const QString &Line : Cookies) {
        Result += Line;
        Result += QLatin1Char(';');
    }
    return Result;
}

QStringList CookieStringToList(const QString &CookieString)
{
    QStringList Lines;
    const qsizetype Length = CookieString.size();
    qsizetype Start = 0;
    qsizetype I = 0;
    while (I < Length) {
        const QChar C = CookieString.at(I);
        if (C == QLatin1Char(';') || C == QLatin1Char('\n') || C == QLatin1Char('\r')) {
            // Each separator ends a line, so adjacent separators give an empty line: "a=1;;b"
            // gives "a=1", "" and "b".
            Lines.append(CookieString.mid(Start, I - Start));
            // A CR LF pair is one line break.
            if (C == QLatin1Char('\r') && I + 1 < Length && CookieString.at(I + 1) == QLatin1Char('\n'))
                ++I;
            Start = I + 1;
        }
        ++I;
    }
    // After a trailing separator Start equals Length, so nothing more is added.
    if (Start < Length)
        Lines.append(CookieString.mid(Start));
    return Lines;
}

QString CookieValue(const QStringList &Cookies, const QString &Name)
{
    for (const QString &Line : Cookies) {
        const qsizetype Equals = Line.indexOf(QLatin1Char('='));
        if (Equals < 0)
            continue;
        // The name is compared as it stands, without trimming blanks.
        if (QStringView(Line).left(Equals).compare(Name, Qt::CaseInsensitive) == 0)
            return Line.mid(Equals + 1);
    }
    return QString();
}
