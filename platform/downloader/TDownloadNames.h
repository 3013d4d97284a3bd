#pragma once

#include <QSet>
#include <QString>

// The names the files of one download run are stored under: each file's own name made safe
// (SafeDownloadFileName), and when a file stored earlier in the run took that name already, the
// first "name (n).ext" from n = 2 on that none took. Names are compared without regard to letter
// case or Unicode normalisation, so two files that a case-insensitive disk or another program
// would take for one never replace each other. Files that were in the folder before the run do
// not count: the run replaces them.
class TDownloadNames
{
public:
    // The name for a file called FileName, given the names kept so far.
    QString Propose(const QString &FileName) const;
    // A file was stored under StoredName.
    void Keep(const QString &StoredName);

private:
    QSet<QString> FTaken; // DownloadNameKey of every kept name
};
