#pragma once

#include <QList>
#include <QString>

// The process's internet cookie store: cookies kept per host, in memory only, for the requests
// that the downloader makes. Any thread may set and read it (the downloader reads it on its
// transfer thread).

struct TInternetCookie
{
    QString Name;
    QString Value;
};

// Keeps the cookie Name=Value for the host of Address (an absolute address such as
// "http://host:port/path"), replacing a cookie of that name that the host had. The value is kept
// as it comes: whoever sends it checks that it fits into a request. False, with nothing kept,
// when Address has no host or Name is empty.
bool InternetSetCookie(const QString &Address, const QString &Name, const QString &Value);

// The cookies kept for Host (compared without regard to letter case; ports play no part), in the
// order they were first set; none for a host that has none.
QList<TInternetCookie> InternetCookiesForHost(const QString &Host);
