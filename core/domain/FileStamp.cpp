/*
 * Reads a file's identity, size and nanosecond modify and change times through stat() into a
 * FileStamp, and tells whether it was last modified over a second ago.
 */
#include "FileStamp.h"

#include <QDateTime>
#include <QFile>

#include <sys/stat.h>

namespace {
constexpr qint64 NsPerSecond = 1000000000;
}

std::optional<FileStamp> FileStamp::of(const QString &path)
{
    struct stat st { };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileStamp{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                     qint64(st.st_mtim.tv_sec) * NsPerSecond + st.st_mtim.tv_nsec,
                     qint64(st.st_ctim.tv_sec) * NsPerSecond + st.st_ctim.tv_nsec};
}

bool FileStamp::settled() const
{
    // Milliseconds times one million give nanoseconds; a file modified at 10.5 s counts as settled
    // only once the clock passes 11.5 s.
    return modifiedNs < QDateTime::currentMSecsSinceEpoch() * 1000000 - NsPerSecond;
}
