#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// A folder in which no file can be created, for tests of what a download does with it. Without
// write permission it is locked for an ordinary user; root ignores permissions, so for root it
// is also made immutable where the file system allows it. Path() is empty when neither works
// (the test then has nothing to try). Unlocked when it goes, so its parent can be removed.
class TLockedFolder
{
public:
    explicit TLockedFolder(const QString &Path)
        : FPath(Path)
    {
        if (!QDir().mkpath(Path))
            return;
        ::chmod(QFile::encodeName(Path).constData(), 0555);
        if (!Writable())
            return;
        SetImmutable(true);
        if (Writable()) {
            Unlock();
            FPath.clear();
        }
    }
    ~TLockedFolder() { Unlock(); }
    TLockedFolder(const TLockedFolder &) = delete;
    TLockedFolder &operator=(const TLockedFolder &) = delete;

    const QString &Path() const { return FPath; }

private:
    bool Writable() const
    {
        const QByteArray Probe = QFile::encodeName(FPath + QStringLiteral("/probe"));
        const int Fd = ::open(Probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (Fd < 0)
            return false;
        ::close(Fd);
        ::unlink(Probe.constData());
        return true;
    }

    void SetImmutable(bool On) const
    {
        const int Fd = ::open(QFile::encodeName(FPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (Fd < 0)
            return;
        int Flags = 0;
        if (::ioctl(Fd, FS_IOC_GETFLAGS, &Flags) == 0) {
            Flags = On ? Flags | FS_IMMUTABLE_FL : Flags & ~FS_IMMUTABLE_FL;
            ::ioctl(Fd, FS_IOC_SETFLAGS, &Flags);
        }
        ::close(Fd);
    }

    void Unlock() const
    {
        if (FPath.isEmpty())
            return;
        SetImmutable(false);
        ::chmod(QFile::encodeName(FPath).constData(), 0755);
    }

    QString FPath;
};
