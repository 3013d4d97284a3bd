/*
 * Names each file of a download run: its own name made safe, unless a file of the run already took
 * that name's key; then the first numbered name, from 2 upward, whose key neither the run took nor
 * the folder held when the object was built, and which is not in the folder now.
 */
#include "platform/downloader/TDownloadNames.h"

#include "platform/downloader/DownloadText.h"

#include <QDir>
#include <QFileInfo>

TDownloadNames::TDownloadNames(const QString &Folder)
    : FFolder(Folder)
{
    // Hidden and system entries too: a numbered name must not land on any of them.
    const QStringList Entries = QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                       | QDir::NoDotAndDotDot);
    for (const QString &Entry : Entries)
        FInFolder.insert(DownloadNameKey(Entry));
}

QString TDownloadNames::Propose(const QString &FileName) const
{
    const QString Safe = SafeDownloadFileName(FileName);
    // Only names kept in this run block the plain name, so a folder file of that name gets
    // replaced.
    if (!FTaken.contains(DownloadNameKey(Safe)))
        return Safe;
    for (int Number = 2;; ++Number) {
        const QString Name = NumberedDownloadFileName(Safe, Number);
        const QString Key = DownloadNameKey(Name);
        if (!FTaken.contains(Key) && !FInFolder.contains(Key) && !InFolderNow(Name))
            return Name;
    }
}

void TDownloadNames::Keep(const QString &StoredName)
{
    FTaken.insert(DownloadNameKey(StoredName));
}

bool TDownloadNames::InFolderNow(const QString &Name) const
{
    // With no folder, only kept names count.
    if (FFolder.isEmpty())
        return false;
    // A link that leads nowhere is there too.
    const QFileInfo Entry(QDir(FFolder).filePath(Name));
    return Entry.exists() || Entry.isSymLink();
}
