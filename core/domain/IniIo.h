#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

// Typed access to the settings file shared by both programs: Windows INI layout in GBK, keys in file
// order, every write at once. Reads return fixed defaults when a key is missing or unreadable. Any
// operation on a path that is blank or names no file throws IniError. A write that the file cannot
// hold as one line (a line break in a value, INI syntax in a key or section name) is refused with
// IniError. Writers of both programs take turns through a lock file beside the settings file, and
// each applies its change to the file as it is then.
class TIniIo {
public:
    static const QString MissingFileText; // "INI文件不存在,请先指定要访问的INI文件"
    // No real settings file comes near this size; a larger one is refused unread as damaged.
    static constexpr qint64 MaxFileBytes = 1024 * 1024;

    TIniIo() = default;
    explicit TIniIo(const QString &path) : m_path(path) { }

    QString IniFilePath() const { return m_path; }
    void setIniFilePath(const QString &path) { m_path = path; }

    bool ReadBool(const QString &section, const QString &key) const;
    int ReadInteger(const QString &section, const QString &key) const;
    double ReadFloat(const QString &section, const QString &key) const;
    QString ReadString(const QString &section, const QString &key) const;
    QString ReadStringFrom(const QString &path, const QString &section, const QString &key);

    void WriteBool(const QString &section, const QString &key, bool value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteFloat(const QString &section, const QString &key, double value);
    void WriteString(const QString &section, const QString &key, const QString &value);
    // Several keys of one section in one write under the writers' lock, so that the other program
    // never reads half of them: each replaces its key or is added at the section's end.
    void WriteStrings(const QString &section, const QList<std::pair<QString, QString>> &entries);

    QStringList ReadSection(const QString &section) const;
    void RewriteSection(const QString &section, const QStringList &keys);
    // The section's keys with their values as written (trimmed, quotes kept), in file order.
    QList<std::pair<QString, QString>> ReadSectionEntries(const QString &section) const;
    // Replaces the section with these keys and values, in this order; no keys removes it.
    void RewriteSectionEntries(const QString &section, const QList<std::pair<QString, QString>> &entries);

    // Creates an empty settings file (and its folder) when none exists, readable by its owner only;
    // used by first-time set-up.
    static void createEmpty(const QString &path);

    // Removes the temporary files that writes broken off by a crash left beside the settings file.
    void removeLeftovers() const;

    // The file's bytes as they are, read under the writers' lock so that no write of either program
    // is half-way (a backup's settings copy). Throws IniError when the file is missing or unreadable.
    QByteArray snapshot() const;
    // Replaces the file by `replacement` (a settings copy), except that the keys `kept` (section, key)
    // keep what this file holds now, and stay missing where it has none: all under the writers' lock.
    // Throws IniError.
    void replaceKeeping(const QByteArray &replacement, const QList<std::pair<QString, QString>> &kept);

private:
    struct Line {
        QByteArray raw; // bytes as in the file, without the line end
        QString section; // for a header line: the section's name
        QString key; // for a key line: the key
        QString value; // for a key line: the value as read
        enum Kind { Other, Header, Key } kind = Other;
    };
    struct Content {
        QList<Line> lines;
        QByteArray eol = QByteArrayLiteral("\r\n");
    };

    Content load() const;
    // The whole file, refused when over MaxFileBytes. Throws IniError.
    QByteArray readAllOf() const;
    static Content parse(const QByteArray &data);
    void save(const Content &content) const;
    // Reads the file, applies `change` and writes it back, all under the writers' lock.
    void update(const std::function<void(Content &)> &change);
    static Line parseLine(const QByteArray &raw);
    static int findSection(const Content &c, const QString &section);
    static int sectionEnd(const Content &c, int header);
    std::optional<QString> rawValue(const QString &section, const QString &key) const;

    QString m_path;
};
