#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The system's text for an errno value.
QString systemErrorText(int error);

// A temporary file beside a target, removed unless it was renamed over it. Its writer holds an
// exclusive flock on it as long as it lives, which tells a cleaner that it is still in use.
// Temporaries are hidden ("." first, so no file dialog lists them) and end in ".hotel-partial-" and
// six random characters: nothing else carries that, so a leftover is never mistaken for a user's file.
class TempFile {
public:
    // Creates ".<target's name>.hotel-partial-XXXXXX", empty and readable by its owner only.
    explicit TempFile(const QString &target);
    ~TempFile();
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    // Whether a file name is one of these temporaries (or what SQLite left beside one).
    static bool isTempName(const QString &name);

    bool valid() const { return !m_path.isEmpty(); }
    const QString &error() const { return m_error; }
    QString path() const { return QFile::decodeName(m_path); }

    bool write(const QByteArray &data);
    // Flushes the content to the disk, so that the rename never publishes a file still in the cache.
    bool sync();
    bool renameOver(const QString &target);

private:
    bool fail();
    QByteArray m_path;
    int m_fd = -1;
    QString m_error;
};
