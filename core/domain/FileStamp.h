#pragma once

#include <QString>

#include <optional>

// What shows that a file changed since it was last looked at: its identity (a file replaced by a
// rename is another one), its size and its times.
struct FileStamp {
    quint64 device = 0, inode = 0;
    qint64 size = 0, modifiedNs = 0, changedNs = 0;

    // The file's stamp; nothing when it is missing or cannot be looked at.
    static std::optional<FileStamp> of(const QString &path);
    // File times move in clock ticks, so an edit within the tick of the last one can keep the stamp:
    // only the stamp of a file left alone for a second shows every later change.
    bool settled() const;

    bool operator==(const FileStamp &) const = default;
};
