#pragma once

#include "platform/net/NetFailure.h"

#include <QList>
#include <QString>

struct THTTPResult;
class TJSONObject;

// What the user is told when a listing of the group space (the group list, or one group's
// files) brings nothing, or brings a list with items that could not be listed. No widgets:
// the main window shows the texts.

// Why a listing brought no list, and whether signing in again may help.
struct TListingProblem
{
    QString Why;               // empty: no problem
    bool MaySignInAgain = false;

    bool IsNull() const { return Why.isEmpty(); }
};

// Why an exchange or a transfer failed, as the user is told it: the common network causes in the
// program's words, each of its own, then Detail (the library's text, in English) in parentheses;
// Generic names a failure of no known cause ("网络请求失败", "传输失败"). StallSeconds: how long a
// transfer may receive nothing, for a Stalled one.
QString NetworkFailureText(TNetFailure Failure, const QString &Detail, const QString &Generic,
                           long StallSeconds = 0);

// The problem of an exchange that failed, or of an answer whose HTTP status says that the
// service failed (anything but 2xx, whatever the body holds); null when the exchange was
// answered with a 2xx status.
TListingProblem ExchangeProblem(const THTTPResult &Result);

// Why an answered page holds no list: Page is its text, Answer the JSON object found in it (or
// null), ListName the member that should have held the list ("group", "item"). An answer without
// the list is what the group space gives a request whose sign-in has expired, so the user is
// pointed to "登录账号".
TListingProblem MissingListProblem(const QString &Page, const TJSONObject *Answer, const QString &ListName);

// The one message for a listing that brought no list: What names what was asked for ("群列表",
// "群“name(number)”的文件列表").
QString ListingFailureText(const QString &What, const TListingProblem &Problem);

// A text of the server (a file name, a member's value, an error code) as a message quotes it:
// the characters that hide or reorder text, controls and broken surrogates show as "_", as in the
// file grid, and a text of more than 60 code units is cut to at most 59 and "…", so that the box
// stays narrower than the screen. The cut falls between two characters as the reader sees them
// (grapheme clusters): never inside a surrogate pair, an emoji sequence or a flag, never between
// a letter and its combining marks.
QString ShortForMessage(const QString &Text);

// Why an answer whose list or its holder is of another kind ("item" an object, "data" a number)
// holds no list: Member is the member's name, Kind what it should have been ("对象", "数组").
// Signing in again would not change the answer's shape.
TListingProblem OddShapeProblem(const QString &Member, const QString &Kind);

// A group's Qun text ("name(number)") as a message names it: a very long name is cut as a server
// text is, its number in parentheses always kept, so that the user can tell which group it was.
QString GroupForMessage(const QString &Qun);

// What names the file list of the group with the given Qun text in a message.
QString FileListName(const QString &Qun);

// The items of one listing that were left out, and why: gathered while the good items go in,
// told in one message once the listing is done.
class TSkippedItems
{
public:
    // How many items the message names one by one; the rest are only counted.
    static constexpr int NamedLimit = 10;

    // Position: the item's place in the answer, from 0; FileName: its name (a file's, or a
    // group's in the group list), empty when it has none; Reason: why it was left out.
    void Add(int Position, const QString &FileName, const QString &Reason);

    int Count() const { return FCount; }
    bool IsEmpty() const { return FCount == 0; }
    // The message for the file list of the group Qun: how many were left out, then one line for
    // each of the first NamedLimit, and how many more there were.
    QString Text(const QString &Qun) const;
    // The same message for the list named ListName ("群列表").
    QString TextFor(const QString &ListName) const;

private:
    struct TEntry
    {
        int Position;
        QString FileName;
        QString Reason;
    };
    QList<TEntry> FNamed;
    int FCount = 0;
};

// The hint to sign in again that ListingFailureText adds, for a message that gathers several
// failures and gives it once.
QString SignInAgainAdvice();
