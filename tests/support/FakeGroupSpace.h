#pragma once

#include "tests/support/LocalHttpServer.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <mutex>

// A stand-in for the group space, on 127.0.0.1 on a free port, for tests that walk the whole
// journey: the home page with its sign-in form, the group list, the file lists, the download
// addresses and the file host. It serves one account with a fixed set of groups and files that
// holds the awkward corners a real group space has (names in Chinese and with emoji, parentheses
// in a group name, a group without files, backslashes, "#", "?" and "../" in file names, a file
// of 3 GiB, a file without its uploader's number).
//
// It checks what a real group space checks and records everything it saw, so that a test can
// assert on the account, token, cookies and referers each request carried:
// - "/" (and "/group"): the sign-in form, or, for a request that carries the signed-in cookies,
//   the signed-in page whose script defines QWT.getACSRFToken (the token is Token(skey)).
// - POST "/login" with the form's fields u and p: for the right account and password, sets the
//   cookies uin ("o" and zeros before the number) and skey, readable by the page's script, and
//   redirects to "/"; otherwise shows the form again with a complaint.
// - "/cgi-bin/get_group_list", "/cgi-bin/group_share_list", "/cgi-bin/group_share_get_downurl":
//   answered only for a request that carries the signed-in cookies, the account as uin, the token
//   as g_tk and the "/group" page as referer; any other request gets an answer without data.
// - "/ftn_handler/<token>/<name>": the file's bytes, only with that file's FTN5K cookie and the
//   "/group" page as referer (403 otherwise, 404 for an unknown token or a file without content).
// Page and endpoint answers set a cookie of their own every other time, so that a client that
// does not keep its cookies up to date shows it (Visit::CarriedLatestCookie).
//
// Handlers run on the server's connection threads; the recorded visits and the pacing are guarded
// by a mutex, everything else is fixed at construction. Safe to read from the test's thread at
// any time.
class FakeGroupSpace
{
public:
    struct Group
    {
        qint64 Id = 0;
        QString Name;
        bool IdAsText = false; // the group list gives its groupid as a JSON string, not a number
        // The text the client keeps for the group: the name followed by the id in parentheses.
        QString Qun() const;
    };

    struct File
    {
        qint64 GroupId = 0;
        QString FileName;     // as the service sends it
        qint64 Size = 0;      // as listed; the bytes have this length when the file has content
        QString UploadNick;
        QString UploadUin;    // empty: the member "uploaduin" is missing from the answer
        qint64 CreateTime = 0;
        int BusId = 104;      // 102: never expires
        int DownloadTimes = 0;
        QString FilePath;     // the service's path of the file ("/104/...")
        QString Token;        // its path on the file host: "/ftn_handler/<Token>"
        QString Key;          // the value of its FTN5K cookie
        QByteArray Bytes;     // its content; empty for a file that is listed only

        // The name as the file grid shows it: without backslashes.
        QString ListedName() const;
        // Whether a client can list it at all: its size fits a signed 32-bit number and its
        // uploader's number is there.
        bool Listable() const;
    };

    enum class Kind { Page, SignIn, GroupList, FileList, DownloadAddress, FileHost, Other };

    // One request as the fake saw it.
    struct Visit
    {
        Kind What = Kind::Other;
        QByteArray Method;
        QByteArray Target;                        // as sent
        QString Path;                             // the target before "?"
        QList<QPair<QString, QString>> Query;     // percent-decoded, in order
        QByteArray CookieHeader;
        QList<QPair<QString, QString>> Cookies;   // the Cookie header's pairs, names trimmed
        QByteArray Referer;
        int Status = 0;
        QString Refusal;                          // empty when the fake served it in full
        // Whether the request carried the latest value of the cookie that the fake's answers of
        // this kind (pages, or endpoints) set; true while none has been set yet. Not kept for
        // the file host.
        bool CarriedLatestCookie = true;

        // The first query value or cookie of that name; empty when absent.
        QString QueryValue(const QString &Name) const;
        QString Cookie(const QString &Name) const;
    };

    // The account and password the sign-in form accepts.
    static const QString Account;
    static const QString Password;
    // The page titles of the signed-out and the signed-in home page.
    static const QString SignInTitle;
    static const QString SignedInTitle;
    // The cookie names that the fake's answers set now and then.
    static const QString PageCookieName;
    static const QString EndpointCookieName;

    // Starts serving at once. The skey differs from instance to instance, so cookies that a
    // browser kept from an earlier fake do not sign anyone in.
    FakeGroupSpace();
    ~FakeGroupSpace();
    FakeGroupSpace(const FakeGroupSpace &) = delete;
    FakeGroupSpace &operator=(const FakeGroupSpace &) = delete;

    // "127.0.0.1:<port>": the web host to give the main window.
    QString Host() const;
    QString HomeAddress() const;  // "http://<host>/"
    QString GroupPage() const;    // "http://<host>/group", the referer every request must carry

    QString UinCookie() const;    // the value of the cookie uin: "o00" and the account
    QString Skey() const;
    // The anti-forgery token of the signed-in page: Token(Skey()) in decimal.
    QString GTk() const;
    // The page's token of a skey: hash := 5381, then for every UTF-16 unit c of it
    // hash += (hash << 5) + c, and the result is hash & 0x7fffffff.
    static qint32 Token(const QString &Skey);
    // What the signed-in page's document.cookie holds after the client stored g_tk in it:
    // "uin=...; skey=...; g_tk=...". Sets up a client's cookies without a browser.
    QString SignedInCookieString() const;
    // A script that fills the sign-in form with the account and password and submits it, as a
    // user would; run it in the browser on the signed-out home page.
    QString SignInScript() const;

    const QList<Group> &Groups() const { return FGroups; }
    const QList<File> &Files() const { return FFiles; }
    QList<File> FilesOf(qint64 GroupId) const;
    const Group *GroupNamed(const QString &Name) const;
    // The file that the file grid lists under that name; nullptr when there is none.
    const File *FileListedAs(const QString &ListedName) const;

    // Every request so far, in order of arrival; or only those of one kind.
    QList<Visit> Visits() const;
    QList<Visit> Visits(Kind What) const;
    // Whether some sign-in through the form succeeded.
    bool SignedIn() const;

    // Sends the file host's bodies in pieces of ChunkBytes with a pause after each, so that a
    // download stays in progress for a while; a zero ChunkBytes sends them whole (the default).
    void SetDownloadPace(qsizetype ChunkBytes, std::chrono::milliseconds Pause);

    LocalHttpServer &Server() { return FServer; }

private:
    struct Pace
    {
        qsizetype ChunkBytes = 0;
        std::chrono::milliseconds Pause{0};
    };

    ServerReply Answer(const RecordedRequest &Request);
    ServerReply ServePage(Visit &V, const QByteArray &Body);
    ServerReply ServeSignIn(Visit &V, const RecordedRequest &Request);
    ServerReply ServeEndpoint(Visit &V);
    ServerReply ServeFile(Visit &V);
    // Empty when the request carries everything a signed-in endpoint request must.
    QString EndpointRefusal(const Visit &V) const;
    bool CarriesSignInCookies(const Visit &V) const;
    // The answer's body; names the refusal in V when the request asks for a group or file that
    // does not exist.
    QByteArray EndpointBody(Visit &V) const;
    // The Set-Cookie header that every other answer of a kind carries, and whether the request
    // carried the value set last; Counter and Latest are the kind's.
    void TakeCookieTurn(Visit &V, const QString &Name, int &Counter, QString &Latest,
                        ServerReply::HeaderList &Headers);

    const File *FileWithToken(const QString &Token) const;
    void Record(const Visit &V);

    QString FSkey;
    QList<Group> FGroups;
    QList<File> FFiles;

    mutable std::mutex FMutex;
    QList<Visit> FVisits;
    bool FSignedIn = false;
    int FPageAnswers = 0;
    int FEndpointAnswers = 0;
    QString FLatestPageCookie;
    QString FLatestEndpointCookie;
    Pace FPace;

    // Last, so that it starts once everything the handler reads is in place and stops first.
    LocalHttpServer FServer;
};
