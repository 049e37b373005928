/*
 * Makes a hidden, uniquely named temporary file beside a target. Its descriptor stays open,
 * close-on-exec and under an exclusive lock for the object's life. The caller checks for an empty
 * path after construction, writes, syncs, then renames the file over the target. Failures keep the
 * error text for the caller. On destruction, a file that was not renamed is removed, along with
 * any SQLite journal beside it.
 */
#include "TempFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
const QByteArray TempMark = ".hotel-partial-";
} // namespace

QString systemErrorText(int error)
{
    char buffer[256] = {};
    // The GNU strerror_r returns its text, which need not be the buffer.
    return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

bool TempFile::isTempName(const QString &name)
{
    // The six characters after the mark are the ones mkstemp puts in place of XXXXXX.
    static const QRegularExpression pattern(u"^\\..+\\.hotel-partial-[A-Za-z0-9]{6}(-journal)?$"_s);
    return pattern.match(name).hasMatch();
}

TempFile::TempFile(const QString &target)
{
    const QFileInfo info(target);
    // Example: target /data/food.db gives /data/.food.db followed by the mark and six characters.
    const QByteArray pattern
        = QFile::encodeName(info.absoluteDir().filePath(u'.' + info.fileName())) + TempMark + "XXXXXX";
    // Up to five names are tried. After that the error is EAGAIN's text and the path is empty.
    for (int attempt = 0; attempt < 5; ++attempt) {
        m_path = pattern;
        m_fd = ::mkstemp(m_path.data());
        if (m_fd < 0) {
            m_error = systemErrorText(errno);
            m_path.clear();
            return;
        }
        ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
        // A cleaner may have taken the file between its creation and the lock: then it is gone.
        struct stat st = {};
        // A link count of zero means the file was unlinked before the lock was taken, so the
        // descriptor is dropped and another name is tried.
        if (::flock(m_fd, LOCK_EX) == 0 && ::fstat(m_fd, &st) == 0 && st.st_nlink > 0)
            return;
        ::close(m_fd);
        m_fd = -1;
    }
    m_error = systemErrorText(EAGAIN);
    m_path.clear();
}

TempFile::~TempFile()
{
    // An empty path means construction failed or renameOver succeeded, so nothing is unlinked.
    if (!m_path.isEmpty()) {
        ::unlink(m_path.constData());
        // What SQLite may leave of a backup broken off.
        ::unlink(QByteArray(m_path + "-journal").constData());
    }
    if (m_fd >= 0)
        ::close(m_fd);
}

bool TempFile::write(const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes is reported as ENOSPC.
        if (n <= 0) {
            m_error = systemErrorText(n < 0 ? errno : ENOSPC);
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

bool TempFile::sync()
{
    if (::fsync(m_fd) != 0)
        return fail();
    return true;
}

bool TempFile::renameOver(const QString &target)
{
    if (::rename(m_path.constData(), QFile::encodeName(target).constData()) != 0)
        return fail();
    // The file now belongs to the target. The descriptor stays open until destruction.
    m_path.clear();
    return true;
}

bool TempFile::fail()
{
    m_error = systemErrorText(errno);
    return false;
}
