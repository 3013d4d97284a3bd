#include "app/uListingReport.h"

#include "app/uQun.h"
#include "platform/core/HiddenText.h"
#include "platform/core/TextUtils.h"
#include "platform/json/TJSONObject.h"
#include "web/uNuvioHTTP.h"


namespace {

const char *const SignInAgainHint = "登录可能已经过期，请按“登录账号”重新登录。";

// The error code that the group space puts into an answer without data ("ec"); empty when the
// answer has none or it is 0.
QString ErrorCode(const TJSONObject &Answer)
{
    const TJSONValue *Code = Answer.Get(QStringLiteral("ec"));
    if (!Code || Code->Value() == QLatin1String("0"))
        return {};
    return Code->Value();
}

} // namespace

QString ShortForMessage(const QString &Text)
{
    constexpr qsizetype Longest = 60;
    // Quoted as the file grid shows it: a direction override in a file name would otherwise turn
    // the name, and the rest of the message line with it, into another text.
    const QString Shown = WithHiddenTextShown(Text, QLatin1Char('_'));
    if (Shown.size() <= Longest)
        return Shown;
    // Cut where a character as the reader sees it ends, so that no emoji, flag or joined sequence
    // is broken and no letter loses its accents.
    return Shown.left(GraphemeCutAt(Shown, Longest - 1)) + QChar(0x2026);
}

QString NetworkFailureText(TNetFailure Failure, const QString &Detail, const QString &Generic, long StallSeconds)
{
    QString Words;
    switch (Failure) {
    case TNetFailure::HostNotFound:
        Words = QStringLiteral("找不到服务器，它的域名无法解析");
        break;
    case TNetFailure::NoConnection:
        Words = QStringLiteral("无法连接到服务器，请检查网络连接");
        break;
    case TNetFailure::TimedOut:
        Words = QStringLiteral("服务器没有及时回应，请求超时");
        break;
    case TNetFailure::Stalled:
        Words = StallSeconds >= 60 && StallSeconds % 60 == 0
                ? QStringLiteral("%1 分钟内没有收到任何数据").arg(StallSeconds / 60)
                : QStringLiteral("%1 秒内没有收到任何数据").arg(StallSeconds);
        break;
    case TNetFailure::ConnectionCut:
        Words = QStringLiteral("与服务器的连接被中断");
        break;
    case TNetFailure::Incomplete:
        Words = QStringLiteral("服务器的回答不完整，数据没有全部收到");
        break;
    case TNetFailure::None:
    case TNetFailure::Other:
        Words = Generic;
        break;
    }
    // The library's text says what it saw, for whoever looks into it; never alone.
    return Detail.isEmpty() ? Words : QStringLiteral("%1（%2）").arg(Words, Detail);
}

TListingProblem ExchangeProblem(const THTTPResult &Result)
{
    if (!Result.ErrStr.isEmpty())
        return {NetworkFailureText(Result.Failure, Result.ErrStr, QStringLiteral("网络请求失败")), false};
    if (Result.StatusCode < 200 || Result.StatusCode > 299)
        return {QStringLiteral("群空间服务出错（HTTP 状态 %1）").arg(Result.StatusCode), false};
    return {};
}

TListingProblem MissingListProblem(const QString &Page, const TJSONObject *Answer, const QString &ListName)
{
    QString Why;
    if (Page.trimmed().isEmpty())
        Why = QStringLiteral("服务器的回答是空的");
    else if (!Answer)
        Why = QStringLiteral("服务器的回答不是预期的 JSON 数据");
    else if (const QString Code = ErrorCode(*Answer); !Code.isEmpty())
        Why = QStringLiteral("服务器返回错误码 %1，没有数据").arg(ShortForMessage(Code));
    else if (!Answer->Get(QStringLiteral("data")))
        Why = QStringLiteral("服务器的回答中没有数据（data）");
    else
        Why = QStringLiteral("服务器的回答中没有列表（%1）").arg(ListName);
    return {Why, true};
}

QString ListingFailureText(const QString &What, const TListingProblem &Problem)
{
    QString Text = QStringLiteral("未能获取%1：%2。").arg(What, Problem.Why);
    if (Problem.MaySignInAgain)
        Text += QLatin1Char('\n') + QString::fromUtf8(SignInAgainHint);
    return Text;
}

TListingProblem OddShapeProblem(const QString &Member, const QString &Kind)
{
    return {QStringLiteral("服务器的回答中的%1不是%2").arg(Member, Kind), false};
}

QString GroupForMessage(const QString &Qun)
{
    const qsizetype Open = QunNumberStart(Qun);
    if (Open < 0)
        return ShortForMessage(Qun);
    return ShortForMessage(Qun.left(Open)) + Qun.mid(Open);
}

QString FileListName(const QString &Qun)
{
    return QStringLiteral("群“%1”的文件列表").arg(GroupForMessage(Qun));
}

void TSkippedItems::Add(int Position, const QString &FileName, const QString &Reason)
{
    ++FCount;
    if (FNamed.size() < NamedLimit)
        FNamed.append({Position, FileName, Reason});
}

QString TSkippedItems::Text(const QString &Qun) const
{
    return TextFor(FileListName(Qun));
}

QString TSkippedItems::TextFor(const QString &ListName) const
{
    QString Text = QStringLiteral("%1中有 %2 项无法列出，已跳过：").arg(ListName).arg(FCount);
    for (const TEntry &Entry : FNamed) {
        Text += QLatin1Char('\n');
        Text += Entry.FileName.isEmpty() ? QStringLiteral("第 %1 项").arg(Entry.Position + 1)
                                         : QStringLiteral("“%1”").arg(ShortForMessage(Entry.FileName));
        Text += QStringLiteral("：") + Entry.Reason;
    }
    if (FCount > FNamed.size())
        Text += QStringLiteral("\n……另有 %1 项。").arg(FCount - FNamed.size());
    return Text;
}

QString SignInAgainAdvice()
{
    return QString::fromUtf8(SignInAgainHint);
}
