#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <sys/mount.h>

// A folder on a file system of its own that holds only a few kilobytes, for tests of what a
// download does when the disk fills up. It takes a tmpfs mount, which only root (or a user with
// the right to mount) may make: Path() is empty where it cannot be had, and the test has nothing
// to try. Unmounted when it goes, so its parent can be removed.
class TSmallDisk
{
public:
    TSmallDisk(const QString &Path, int KiB)
    {
        if (!QDir().mkpath(Path))
            return;
        const QByteArray Options = "size=" + QByteArray::number(KiB) + "k,mode=0755";
        if (::mount("tolvane-test", QFile::encodeName(Path).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    Options.constData())
            == 0)
            FPath = Path;
    }
    ~TSmallDisk()
    {
        if (!FPath.isEmpty())
            ::umount2(QFile::encodeName(FPath).constData(), MNT_DETACH);
    }
    TSmallDisk(const TSmallDisk &) = delete;
    TSmallDisk &operator=(const TSmallDisk &) = delete;

    const QString &Path() const { return FPath; }

private:
    QString FPath;
};
