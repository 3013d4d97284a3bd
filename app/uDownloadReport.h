#pragma once

#include <QString>
#include <QStringList>

struct TDownloadError;
struct TListingProblem;

// What the user is told of a download run: why a row's file was not stored, and the closing
// message that counts the files stored and names those that were not. No widgets: the main
// window runs the passes and shows the texts.

// Why a row's file was not stored.
QString CancelledReason();     // a stop cut its pass short
QString NotReachedReason();    // a stop, or a folder that takes no file, came before its pass
QString GoneReason();          // the row left the file list during the run ("清空", a sign-in)
QString NoPathReason();        // the file list gave the row no path to ask its address by
// The address answer gave no address to fetch: Problem says why, in the listing messages' words.
QString NoAddressReason(const TListingProblem &Problem);
// Why an address answer that came with data holds no address to fetch.
TListingProblem NoAddressInAnswer();            // no "url" or no "cookie"
TListingProblem EmptyAddressInAnswer();         // an empty "url"
TListingProblem NotHttpAddress(const QString &Url);
// Why a fetch stored nothing: the file host's refusal, the network's cause, the disk's.
QString FetchFailureReason(const TDownloadError &Error);

// How a closing message names a row: its file name as the file list shows it, or, for a row
// the list gives without a name, its group and its place in the list (Place from 1), so that the
// user can find it.
QString RowForMessage(const QString &FileName, const QString &Qun, int Place);

// What a run did, gathered pass by pass, and its closing message.
class TDownloadRunReport
{
public:
    // RowCount: the rows the run sets out to fetch.
    explicit TDownloadRunReport(qsizetype RowCount);

    // A row's file is on disk (also one whose storing a stop overtook).
    void AddStored() { ++FStored; }
    // A row's file is not: Row names it (RowForMessage), Reason says why.
    void AddUnstored(const QString &Row, const QString &Reason);
    // The folder took no file: Row was the pass it failed in, Why what the disk said. The run
    // ends there.
    void EndForFolder(const QString &Row, const QString &Folder, const QString &Why);
    // An address answer pointed to an expired sign-in: the message gives the hint once.
    void AdviseSignInAgain() { FMaySignInAgain = true; }
    // The stop flag was set when the run ended.
    void SetStopped(bool Stopped) { FStopped = Stopped; }

    // The closing message: a run that stored every file says so for several rows and nothing
    // for one; any other run says why it ended, how many files were stored ("已下载 N 个文件",
    // N may be 0) and names each file that was not, with its reason. Empty: no message.
    QString Message() const;

private:
    // The first line: how the run ended. Empty for a run that went through.
    QString Head() const;

    qsizetype FRowCount;
    qsizetype FStored = 0;
    bool FStopped = false;
    bool FMaySignInAgain = false;
    QString FFolderFailure; // what made the folder unusable; empty: nothing did
    QStringList FUnstored;  // "row：reason" of every file not stored, in the run's order
};
