/*
 * Writes a byte array to a path through a temporary file beside it: mkstemp creates it, it gets
 * its mode, the data and an fsync, then rename puts it over the target. On any failure the
 * temporary file is unlinked and false returned.
 */
#include "AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool writeAll(int fd, const char *data, qsizetype size)
{
    // Retries after EINTR and after short writes; a write of zero bytes counts as failure, so the
    // loop cannot spin.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

mode_t toMode(QFileDevice::Permissions p)
{
    mode_t m = 0;
    if (p & QFileDevice::ReadOwner)
        m |= S_IRUSR;
    if (p & QFileDevice::WriteOwner)
        m |= S_IWUSR;
    if (p & QFileDevice::ReadGroup)
        m |= S_IRGRP;
    if (p & QFileDevice::WriteGroup)
        m |= S_IWGRP;
    if (p & QFileDevice::ReadOther)
        m |= S_IROTH;
    if (p & QFileDevice::WriteOther)
        m |= S_IWOTH;
    return m;
}
} // namespace

bool writeFileAtomically(const QString &path, const QByteArray &data, QFileDevice::Permissions newFilePermissions)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray temp = target + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    // Keep the old file's permissions; a new file gets the ones asked for, or the usual ones.
    struct stat old { };
    mode_t mode = 0;
    if (::stat(target.constData(), &old) == 0)
        mode = old.st_mode & 07777;
    else if (newFilePermissions)
        mode = toMode(newFilePermissions);
    else {
        // The umask can only be read by setting it, so it is set to 0 and put back at once; with
        // mask 022 the mode is 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, data.constData(), data.size()) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(temp.constData(), target.constData()) == 0;
    if (!ok)
        ::unlink(temp.constData());
    return ok;
}
