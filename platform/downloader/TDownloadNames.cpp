#include "platform/downloader/TDownloadNames.h"

#include "platform/downloader/DownloadText.h"

QString TDownloadNames::Propose(const QString &FileName) const
{
    const QString Safe = SafeDownloadFileName(FileName);
    QString Name = Safe;
    for (int Number = 2; FTaken.contains(DownloadNameKey(Name)); ++Number)
        Name = NumberedDownloadFileName(Safe, Number);
    return Name;
}

void TDownloadNames::Keep(const QString &StoredName)
{
    FTaken.insert(DownloadNameKey(StoredName));
}
