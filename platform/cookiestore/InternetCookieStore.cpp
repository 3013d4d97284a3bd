/*
 * Keeps cookies in one process-wide table keyed by lower-cased host; each call takes the table's
 * mutex, so setting and reading may come from different threads.
 */
#include "platform/cookiestore/InternetCookieStore.h"

#include <QHash>
#include <QUrl>

#include <mutex>

namespace {

struct TStore
{
    std::mutex Lock;
    QHash<QString, QList<TInternetCookie>> ByHost; // key: the host in lower case
};

TStore &Store()
{
    static TStore Instance;
    return Instance;
}

} // namespace

bool InternetSetCookie(const QString &Address, const QString &Name, const QString &Value)
{
    // Lower-casing here and in the lookup makes hosts case-blind; QUrl's host carries no port, so
    // two ports of one host share their cookies.
    const QString Host = QUrl(Address).host().toLower();
    if (Host.isEmpty() || Name.isEmpty())
        return false;
    TStore &S = Store();
    const std::lock_guard<std::mutex> Guard(S.Lock);
    // The host's list is created only after both checks pass; a repeated name is overwritten in
    // place and keeps its first position.
    QList<TInternetCookie> &Cookies = S.ByHost[Host];
    for (TInternetCookie &Cookie : Cookies) {
        if (Cookie.Name == Name) {
            Cookie.Value = Value;
            return true;
        }
    }
    Cookies.append({Name, Value});
    return true;
}

QList<TInternetCookie> InternetCookiesForHost(const QString &Host)
{
    TStore &S = Store();
    const std::lock_guard<std::mutex> Guard(S.Lock);
    return S.ByHost.value(Host.toLower());
}
