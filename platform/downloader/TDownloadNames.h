#pragma once

#include <QSet>
#include <QString>

// The names the files of one download run are stored under: each file's own name made safe
// (SafeDownloadFileName), and when a file stored earlier in the run took that name already, the
// first "name (n).ext" from n = 2 on that neither a file of the run took nor a file that was in
// the folder before the run holds, nor one that has appeared there since. Names are compared
// after case folding and normalisation (DownloadNameKey), so two files that a case-insensitive
// disk or another program would take for one never replace each other. A file of the folder
// that has a file's own name is replaced (the user was warned of that); one that merely has a
// numbered name a later file would take is not.
class TDownloadNames
{
public:
    // No folder: only the names kept during the run count.
    TDownloadNames() = default;
    // Folder: where the run stores its files; the names it holds now are never given as a
    // numbered name. A folder that does not exist (yet) or cannot be read holds none.
    explicit TDownloadNames(const QString &Folder);

    // The name for a file called FileName, given the names kept so far.
    QString Propose(const QString &FileName) const;
    // A file was stored under StoredName.
    void Keep(const QString &StoredName);

private:
    // Whether a file of this name is in the folder now (a file the user put there during the run).
    bool InFolderNow(const QString &Name) const;

    QString FFolder;            // empty: none
    QSet<QString> FTaken;       // DownloadNameKey of every kept name
    QSet<QString> FInFolder;    // DownloadNameKey of every name in the folder before the run
};
