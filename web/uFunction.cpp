#include "web/uFunction.h"

#include "platform/core/Exception.h"
#include "platform/core/MessageWait.h"
#include "platform/core/TAnonymousThread.h"
#include "platform/net/EHttpError.h"
#include "platform/net/THttpHeaders.h"
#include "platform/json/TJSONReader.h"
#include "platform/core/TickCount.h"

#include <QLocale>
#include <QScopeGuard>

#include <cmath>
#include <exception>
#include <iterator>
#include <utility>

namespace {

// How many times a request whose building raised is tried in all.
constexpr qint32 MaxAttempts = 6;

// The slice in which HTTPAction looks at the worker's done flag.
constexpr qint32 PollSliceMs = 100;

// Counts the calls of AbandonWaitingRequests; a wait that sees it change is abandoned. Read and
// written on the user-interface thread only.
quint64 AbandonCount = 0;

THTTPClientFactory &ClientFactory()
{
    static THTTPClientFactory Factory;
    return Factory;
}

std::unique_ptr<TNuvioHTTP> CreateHTTPClient()
{
    const THTTPClientFactory &Factory = ClientFactory();
    return Factory ? Factory() : std::make_unique<TNuvioHTTP>();
}

QString CurrentExceptionText()
{
    try {
        throw;
    } catch (const Exception &E) {
        return E.Message();
    } catch (const std::exception &E) {
        return QString::fromLocal8Bit(E.what());
    } catch (...) {
        return QStringLiteral("Unknown failure");
    }
}

// Removes characters of code 32 and below at both ends (QString::trimmed would also take
// Unicode blanks such as U+00A0, which belong to a header value).
QString TrimControlAndBlanks(const QString &Text)
{
    qsizetype Begin = 0;
    qsizetype End = Text.size();
    while (Begin < End && Text.at(Begin).unicode() <= 32)
        ++Begin;
    while (End > Begin && Text.at(End - 1).unicode() <= 32)
        --End;
    return Text.mid(Begin, End - Begin);
}

// What the caller of an abandoned request gets: a failed exchange, its cookie string untouched.
void SetAbandoned(THTTPResult &Result)
{
    Result.ErrStr = QStringLiteral("The request was abandoned");
    Result.Failure = TNetFailure::Other;
    Result.StatusCode = -999;
    Result.HTML.clear();
}

} // namespace

TAbandonToken::TAbandonToken()
    : FTripped(std::make_shared<bool>(false))
{
}

void THTTPActionRec::Run()
{
    HTTPActionProc(*this);
}

void SetHTTPClientFactory(THTTPClientFactory Factory)
{
    ClientFactory() = std::move(Factory);
}

void HTTPActionProc(THTTPActionRec &Rec)
{
    // Runs last of all, after the client below is gone: the caller waits for this flag
    // without a time limit, so it is set on every road out of here, failures included.
    const auto SetDone = qScopeGuard([&Rec] { Rec.bDone.store(true, std::memory_order_release); });

    std::unique_ptr<TNuvioHTTP> Client;
    try {
        Client = CreateHTTPClient();
        if (!Client)
            throw Exception(QStringLiteral("The HTTP client could not be created"));
    } catch (...) {
        Rec.sHTML.clear();
        Rec.sErr = CurrentExceptionText();
        Rec.eFailure = TNetFailure::Other;
        throw;
    }

    Client->URL = Rec.sURL;
    Client->Referer = Rec.sReferer;
    Client->Cookie = Rec.sCookie;
    // No User-Agent of our own: the client leaves an empty one out.
    Client->UserAgent.clear();
    Client->AbortFlag = &Rec.bAbandoned;
    Client->Headers->SetRawWideHeaders(TrimControlAndBlanks(Rec.sHeader));

    Rec.sHTML.clear();

    const bool IsPost = !Rec.sPostData.isEmpty();
    const QString ContentType = Rec.sPostData.contains(QLatin1String("\r\n"))
                                    ? QStringLiteral("text/plain")
                                    : QStringLiteral("application/x-www-form-urlencoded");

    // Get and Post report a failed exchange in the result and return; they raise only when
    // the request cannot be built. That does not depend on the network, yet it is tried
    // again at once, up to six times in all.
    THTTPResult Result;
    Rec.iTried = 0;
    do {
        ++Rec.iTried;
        try {
            if (IsPost)
                Client->Post(Rec.sPostData, ContentType, Result);
            else
                Client->Get(Result);
            Rec.sHTML = Result.HTML;
            break;
        } catch (const Exception &E) {
            Rec.sErr = E.Message();
            Rec.eFailure = EHttpError::FailureOf(E);
        }
    } while (Rec.iTried < MaxAttempts && !Rec.bAbandoned.load(std::memory_order_relaxed));

    // The client's Cookie is the merged string after an answered exchange and the string
    // passed in otherwise.
    Rec.sCookie = Client->Cookie;
    Rec.iStatusCode = Result.StatusCode;
    // A raised attempt's message wins over the error text of a later answered one.
    if (Rec.sErr.isEmpty()) {
        Rec.sErr = Result.ErrStr;
        Rec.eFailure = Result.Failure;
    }
}

void HTTPAction(const QString &URL, const QString &Referer, QString &Cookie, const QString &PostData,
                const QString &Header, THTTPResult &Result, const TAbandonToken &Abandon)
{
    // Stopped before it went out: nothing to send, nobody to wait for.
    if (Abandon.Tripped()) {
        SetAbandoned(Result);
        return;
    }

    const auto Rec = std::make_shared<THTTPActionRec>();
    Rec->sPostData = PostData;
    Rec->sHeader = Header;
    Rec->sReferer = Referer;
    Rec->sURL = URL;
    Rec->sCookie = Cookie;

    // Starting the thread orders every write above before anything the worker does.
    TAnonymousThread::Start([Rec] { Rec->Run(); });

    const quint64 AbandonsBefore = AbandonCount;
    while (!Rec->bDone.load(std::memory_order_acquire)) {
        if (AbandonCount != AbandonsBefore || Abandon.Tripped()) {
            // The worker goes on alone, holding the record, and lets its exchange go.
            Rec->bAbandoned.store(true, std::memory_order_relaxed);
            SetAbandoned(Result);
            return;
        }
        DelayWithMessages(PollSliceMs);
    }

    Cookie = Rec->sCookie;
    Result.ErrStr = Rec->sErr;
    Result.Failure = Rec->eFailure;
    Result.StatusCode = Rec->iStatusCode;
    Result.HTML = Rec->sHTML;
}

void HTTPGet(const QString &URL, const QString &Referer, const QString &PostData, QString &Cookie,
             THTTPResult &Result, const TAbandonToken &Abandon)
{
    HTTPAction(URL, Referer, Cookie, PostData, QString(), Result, Abandon);
}

void AbandonWaitingRequests()
{
    ++AbandonCount;
}

void DelayWithMessages(qint32 Time)
{
    // Unsigned arithmetic wraps with the tick counter; the signed difference stays right
    // across the wrap.
    const quint32 Deadline = GetTickCount() + static_cast<quint32>(Time);
    qint32 Remaining = Time;
    while (Remaining > 0) {
        if (MsgWaitForInput(static_cast<quint32>(Remaining)) == TMessageWaitResult::Timeout)
            break;
        ProcessMessages();
        Remaining = static_cast<qint32>(Deadline - GetTickCount());
    }
}

QString FormatFileSize(qint64 Size)
{
    static const char *const Units[] = {"B", "KB", "MB", "GB", "TB", "PB"};
    constexpr int LastUnit = int(std::size(Units)) - 1;

    double Value = static_cast<double>(Size);
    int Unit = 0;
    // Counts of 1024 PB and more stay in PB: there is no unit past it.
    while (Value / 1024 >= 1 && Unit < LastUnit) {
        Value /= 1024;
        ++Unit;
    }
    Value = std::floor(Value * 100) / 100;

    return FloatToStr(Value) + QLatin1Char(' ') + QLatin1String(Units[Unit]);
}

QString FloatToStr(double Value)
{
    // Plain digits with a full stop, then the user's decimal separator in its place: a locale's
    // own digits or grouping would not match the rest of the program's texts.
    QString Text = QLocale::c().toString(Value, 'g', 15);
    Text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return Text;
}

QString GetStrBetween(const QString &Text, const QString &StartStr, const QString &EndStr)
{
    // The client class cuts charset names out of pages by the same rule.
    return GetTextBetween(Text, StartStr, EndStr);
}

std::unique_ptr<TJSONObject> ParseJSONObject(const QString &Text)
{
    const qsizetype First = Text.indexOf(QLatin1Char('{'));
    const qsizetype Last = Text.lastIndexOf(QLatin1Char('}'));
    if (First < 0 || Last <= First)
        return nullptr;
    std::unique_ptr<TJSONValue> Value = TJSONReader::Parse(Text.mid(First, Last - First + 1).toUtf8());
    if (!Value || !Value->IsObject())
        return nullptr;
    return std::unique_ptr<TJSONObject>(static_cast<TJSONObject *>(Value.release()));
}

QString TrimUin(const QString &Uin)
{
    qsizetype Start = 0;
    while (Start < Uin.size() && (Uin.at(Start) == QLatin1Char('o') || Uin.at(Start) == QLatin1Char('0')))
        ++Start;
    return Uin.mid(Start);
}
