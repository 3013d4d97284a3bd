#include "app/uDownloadReport.h"

#include "app/uListingReport.h"
#include "platform/downloader/TBSCB.h"
#include "platform/downloader/TIEDownload.h"

#include <cerrno>

namespace {

// The closing message names at most this many files; the rest are counted.
constexpr qsizetype ListedFailures = 20;

// What the disk said when a file could not be written, in the user's words; the system's own
// text follows in parentheses.
QString DiskFailureText(const TDownloadError &Error)
{
    QString What;
    switch (Error.Code) {
    case ENOSPC:
    case EDQUOT:
        What = QStringLiteral("磁盘空间不足");
        break;
    case EACCES:
    case EPERM:
        What = QStringLiteral("没有写入权限");
        break;
    case EROFS:
        What = QStringLiteral("磁盘只读");
        break;
    case ENAMETOOLONG:
        What = QStringLiteral("文件名过长");
        break;
    case EISDIR:
        // The file's name is taken by a folder, which a download must never replace.
        What = QStringLiteral("文件夹中已有同名的子文件夹");
        break;
    default:
        What = QStringLiteral("无法写入文件");
        break;
    }
    return QStringLiteral("%1（%2）").arg(What, Error.Text);
}

} // namespace

QString CancelledReason()
{
    return QStringLiteral("下载被取消");
}

QString NotReachedReason()
{
    return QStringLiteral("未开始下载");
}

QString GoneReason()
{
    return QStringLiteral("已不在文件列表中");
}

QString NoPathReason()
{
    return QStringLiteral("文件列表中没有它的文件路径");
}

QString NoAddressReason(const TListingProblem &Problem)
{
    return QStringLiteral("未能取得下载地址，") + Problem.Why;
}

TListingProblem NoAddressInAnswer()
{
    return {QStringLiteral("服务器的回答中没有下载地址和它的 cookie"), false};
}

TListingProblem EmptyAddressInAnswer()
{
    return {QStringLiteral("服务器的回答中下载地址是空的"), false};
}

TListingProblem NotHttpAddress(const QString &Url)
{
    return {QStringLiteral("服务器给出的不是 HTTP 地址（%1）").arg(ShortForMessage(Url)), false};
}

QString FetchFailureReason(const TDownloadError &Error)
{
    switch (Error.Kind) {
    case TDownloadFailure::None:
    case TDownloadFailure::Cancelled:
        return CancelledReason();
    case TDownloadFailure::HttpStatus:
        return QStringLiteral("服务器拒绝下载（HTTP %1）").arg(Error.Code);
    case TDownloadFailure::Transfer:
        return NetworkFailureText(Error.Net, Error.Text, QStringLiteral("传输失败"), TIEDownload::StallSeconds());
    case TDownloadFailure::File:
    case TDownloadFailure::Folder:
        break;
    }
    return DiskFailureText(Error);
}

QString RowForMessage(const QString &FileName, const QString &Qun, int Place)
{
    if (!FileName.isEmpty())
        return ShortForMessage(FileName);
    return QStringLiteral("文件列表第 %1 行（群“%2”中没有文件名的文件）").arg(Place).arg(GroupForMessage(Qun));
}

TDownloadRunReport::TDownloadRunReport(qsizetype RowCount)
    : FRowCount(RowCount)
{
}

void TDownloadRunReport::AddUnstored(const QString &Row, const QString &Reason)
{
    FUnstored.append(Row + QStringLiteral("：") + Reason);
}

void TDownloadRunReport::EndForFolder(const QString &Row, const QString &Folder, const QString &Why)
{
    FFolderFailure = QStringLiteral("无法在文件夹“%1”中保存文件：").arg(Folder) + Why;
    AddUnstored(Row, QStringLiteral("无法保存到所选文件夹"));
}

QString TDownloadRunReport::Head() const
{
    const bool Several = FRowCount >= 2;
    if (!FFolderFailure.isEmpty())
        return QStringLiteral("下载已中止，") + FFolderFailure;
    if (!FStopped)
        return FUnstored.isEmpty() ? QString() : QStringLiteral("下载结束。");
    // A stop that came as the last file was being stored stopped nothing: that file is on disk
    // (and replaced a file of its name), which the user must not be told otherwise.
    if (FUnstored.isEmpty())
        return Several ? QStringLiteral("下载过程中被用户终止，但 %1 个文件在终止前已经全部下载完毕！").arg(FStored)
                       : QStringLiteral("下载过程中被用户终止，但文件在终止前已经下载完毕！");
    if (FStored > 0)
        return QStringLiteral("下载过程中被用户终止，部分文件已下载！");
    return Several ? QStringLiteral("下载过程中被用户终止，没有下载任何文件！")
                   : QStringLiteral("下载过程中被用户终止，文件没有下载！");
}

QString TDownloadRunReport::Message() const
{
    QString Message = Head();
    if (Message.isEmpty())
        return FRowCount >= 2 ? QStringLiteral("文件已经被全部下载完毕！") : QString();
    if (!FUnstored.isEmpty()) {
        // How many arrived, whatever ended the run, so that the user knows what is on disk; then
        // each file that did not, once, with its reason, a long list cut short.
        Message += QStringLiteral("\n已下载 %1 个文件，以下 %2 个文件没有下载：").arg(FStored).arg(FUnstored.size());
        for (qsizetype I = 0; I < FUnstored.size() && I < ListedFailures; ++I)
            Message += QLatin1Char('\n') + FUnstored[I];
        if (FUnstored.size() > ListedFailures)
            Message += QStringLiteral("\n……另有 %1 个文件").arg(FUnstored.size() - ListedFailures);
    }
    // Once for the whole run, however many rows met an expired sign-in.
    if (FMaySignInAgain)
        Message += QLatin1Char('\n') + SignInAgainAdvice();
    return Message;
}
