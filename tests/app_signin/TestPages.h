#pragma once

#include "tests/support/LocalHttpServer.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <mutex>

// A small group space on 127.0.0.1 for the sign-in tests: pages by path, each an HTML page
// with a title and a script, and answers by path that a test may change while it runs.
// Any other path gets "404 Not Found".
class TTestSite
{
    // First, so that they exist before the server answers and after it stops.
    struct TAnswer
    {
        QByteArray Body;
        QByteArray ContentType;
    };
    mutable std::mutex FMutex;
    QMap<QByteArray, TAnswer> FAnswers;

public:
    TTestSite();

    // An HTML page with the given title (none when empty) and inline script.
    static QByteArray Page(const QByteArray &Title, const QByteArray &Script);

    // Serves Body (with the content type given) for requests whose path, without the query, is Path.
    void Set(const QByteArray &Path, const QByteArray &Body,
             const QByteArray &ContentType = "text/html; charset=utf-8");

    // Requests whose path, without the query, is Path.
    QList<RecordedRequest> RequestsFor(const QByteArray &Path) const;

    // "127.0.0.1:<port>", the host the windows are given.
    QString Host() const;
    QString Url(const QString &Path) const { return Server.Url(Path); }

    LocalHttpServer Server;
};

// The home page of a signed-in user: it sets the cookies uin and skey, uin first, and offers
// QWT.getACSRFToken(), whose token is 98765.
QByteArray SignedInPage(bool UinFirst = true);
