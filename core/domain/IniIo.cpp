/*
 * Reads and writes a GBK settings file in INI layout, keeping each line's raw bytes so that
 * untouched lines, comments and line endings survive a rewrite. Every read loads and parses the
 * whole file again. Every write goes through update(), which takes a writers' lock, loads the file
 * again, lets a change edit the parsed lines and saves them whole. Section and key names match
 * without regard to case, and every name and value is checked before writing so that it cannot
 * form lines of its own. replaceKeeping() puts another file's content in place while keeping
 * chosen keys of this one.
 */
#include "IniIo.h"

#include "AtomicFile.h"
#include "CancelToken.h"
#include "Errors.h"
#include "Gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Thrown both for an empty path and for a path that is not a regular file.
const QString TIniIo::MissingFileText = u"INI文件不存在,请先指定要访问的INI文件"_s;

namespace {
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Windows strips one pair of matching quotes around a value.
QString unquote(const QString &v)
{
    // 'abc' becomes abc, while "abc' and a lone " stay as they are: the quotes must match and
    // there must be at least two characters.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

QString cannotWrite(const QString &path)
{
    return u"设置文件无法写入："_s + QDir::toNativeSeparators(path);
}

// The writers' lock of one settings file, held while the object lives. The settings file itself is
// replaced on every write, so the lock lives in a file of its own that stays. flock() belongs to the
// open file: two programs, or two objects in one program, exclude each other, and the lock goes
// with a program that ends in any way.
class WriterLock {
public:
    // The lock file is the settings path with ".lock" appended, next to the settings file.
    explicit WriterLock(const QString &settingsPath)
    {
        const QByteArray name = QFile::encodeName(settingsPath + u".lock"_s);
        // O_CREAT makes the lock file on first use; a read-only descriptor is enough for flock(),
        // and O_CLOEXEC keeps it out of child programs.
        m_fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0)
            throw IniError(cannotWrite(settingsPath));
        // Cancellable work polls for the lock; all other work blocks in flock() until the other
        // writer is done.
        if (CancelToken::activeHere()) {
            waitCancellably(settingsPath);
            return;
        }
        // A signal can interrupt the blocking flock(); EINTR retries. Any other error closes the
        // descriptor before throwing, since no destructor runs for a constructor that throws.
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(m_fd);
                throw IniError(cannotWrite(settingsPath));
            }
        }
    }
    // Closing the descriptor also releases the flock().
    ~WriterLock() { ::close(m_fd); }
    WriterLock(const WriterLock &) = delete;
    WriterLock &operator=(const WriterLock &) = delete;

private:
    // Work that can be cancelled (a backup waiting for another program's write) looks now and then
    // instead of blocking, so that a cancel is not held up by the other program.
    void waitCancellably(const QString &settingsPath)
    {
        // EWOULDBLOCK means someone else holds the lock; each round sleeps 20 ms, so a cancel is
        // noticed within about that time.
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                ::close(m_fd);
                throw IniError(cannotWrite(settingsPath));
            }
            if (CancelToken::requestedHere()) {
                ::close(m_fd);
                throw IniError(CancelToken::CancelledText);
            }
            ::usleep(20 * 1000);
        }
    }

    int m_fd = -1;
};

bool breaksLine(const QString &text)
{
    // A NUL counts as a break too, besides CR and LF.
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(0));
}

// A name as it can be shown in one line of a message.
QString shown(const QString &text)
{
    QString t = text;
    // Each break becomes a space rather than being dropped, so the name keeps its length in the
    // message.
    for (QChar &c : t)
        if (c == u'\n' || c == u'\r' || c == QChar(0))
            c = u' ';
    return t;
}

// Everything written must stay one line of its kind, or it would add keys and sections of its own.
void checkSection(const QString &section)
{
    // trimmed() makes a name of spaces count as empty; a bracket would end the header early or
    // start another one.
    if (section.trimmed().isEmpty() || breaksLine(section) || section.contains(u'[') || section.contains(u']'))
        throw IniError(u"设置节名“%1”不能为空，也不能含有方括号或换行，无法写入设置文件。"_s.arg(shown(section)));
}

void checkKey(const QString &key)
{
    const QString t = key.trimmed();
    // A key that begins with [ or ; would read back as a header or a comment, and an = would split
    // it into another key and value. Leading spaces are ignored for the first two because parsing
    // trims them.
    if (t.isEmpty() || breaksLine(key) || key.contains(u'=') || t.startsWith(u'[') || t.startsWith(u';'))
        throw IniError(
            u"设置项名“%1”不能为空，不能含有等号或换行，也不能以“[”或“;”开头，无法写入设置文件。"_s.arg(shown(key)));
}

void checkValue(const QString &section, const QString &key, const QString &value)
{
    if (breaksLine(value))
        throw IniError(u"设置 %1.%2 的值含有换行，无法写入设置文件。"_s.arg(shown(section), shown(key)));
}

std::optional<long long> parseInteger(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    long long v = 0;
    // 0x1F and $1F are hexadecimal, anything else is decimal: " 0x10 " gives 16, while "12abc"
    // gives nothing.
    if (t.startsWith(u"0x"_s, Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else if (t.startsWith(u'$'))
        v = t.mid(1).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    // An overflow of long long also fails the conversion, so such a value reads as no number at
    // all.
    if (!ok)
        return std::nullopt;
    return v;
}
} // namespace

// Classifies one line without its line ending: [name] is a header even with text after the ], a
// line with = at position 1 or later is a key, and anything else is kept as raw bytes only.
TIniIo::Line TIniIo::parseLine(const QByteArray &raw)
{
    Line line;
    line.raw = raw;
    const QByteArray t = raw.trimmed();
    if (t.startsWith('[')) {
        // An [ with no ] makes indexOf give -1, so such a line is kept as plain text.
        const int close = t.indexOf(']');
        if (close > 0) {
            line.kind = Line::Header;
            line.section = Gbk::decodeLossy(t.mid(1, close - 1)).trimmed();
        }
        return line;
    }
    if (t.isEmpty() || t.startsWith(';'))
        return line;
    const int eq = t.indexOf('=');
    if (eq <= 0)
        return line;
    line.kind = Line::Key;
    line.key = Gbk::decodeLossy(t.left(eq)).trimmed();
    line.value = Gbk::decodeLossy(t.mid(eq + 1)).trimmed();
    return line;
}

TIniIo::Content TIniIo::load() const
{
    if (m_path.trimmed().isEmpty() || !QFileInfo(m_path).isFile())
        throw IniError(MissingFileText);
    return parse(readAllOf());
}

QByteArray TIniIo::readAllOf() const
{
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        throw IniError(u"设置文件无法读取："_s + QDir::toNativeSeparators(m_path));
    // Read one byte past the limit rather than trust the size: the file may grow meanwhile.
    QByteArray data = f.read(MaxFileBytes + 1);
    if (f.error() != QFileDevice::NoError)
        throw IniError(u"设置文件无法读取："_s + QDir::toNativeSeparators(m_path));
    if (data.size() > MaxFileBytes)
        throw IniError(u"设置文件已损坏，大小超过1 MiB："_s + QDir::toNativeSeparators(m_path)
                       + u"。请从备份中恢复设置文件，或重新配置数据库。"_s);
    return data;
}

TIniIo::Content TIniIo::parse(const QByteArray &data)
{
    Content c;
    // A file with any CRLF, or an empty one, is saved with CRLF, otherwise with LF; a mixed file
    // therefore becomes all CRLF when saved.
    c.eol = data.contains("\r\n") || data.isEmpty() ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    qsizetype start = 0;
    while (start < data.size()) {
        // Splitting on LF and chopping one CR handles both endings; a final LF adds no empty line,
        // so a file in one style that ends in a line break saves back to the same bytes.
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        QByteArray raw = data.mid(start, end - start);
        if (raw.endsWith('\r'))
            raw.chop(1);
        c.lines.append(parseLine(raw));
        start = end + 1;
    }
    return c;
}

void TIniIo::save(const Content &c) const
{
    QByteArray data;
    // Every line gets the ending, the last one too, so a saved file always ends in a line break.
    for (const Line &line : c.lines)
        data += line.raw + c.eol;
    // Write beside the file and rename over it, so a crash never leaves half a settings file.
    if (!writeFileAtomically(m_path, data))
        throw IniError(cannotWrite(m_path));
}

void TIniIo::update(const std::function<void(Content &)> &change)
{
    if (m_path.trimmed().isEmpty() || !QFileInfo(m_path).isFile())
        throw IniError(MissingFileText);
    // Read again under the lock: what the other program wrote meanwhile stays.
    const WriterLock lock(m_path);
    Content c = load();
    change(c);
    save(c);
}

int TIniIo::findSection(const Content &c, const QString &section)
{
    // Only the first header with the name counts: a section repeated later in the file is never
    // read or written.
    for (int i = 0; i < c.lines.size(); ++i)
        if (c.lines[i].kind == Line::Header && sameName(c.lines[i].section, section))
            return i;
    return -1;
}

// One past the section's last key line (blank lines before the next header stay after it).
int TIniIo::sectionEnd(const Content &c, int header)
{
    // For example, with the header at 3, keys at 4 and 5, a blank line at 6 and the next header at
    // 7, the result is 6, so a new key goes before the blank line.
    int end = header + 1;
    for (int i = header + 1; i < c.lines.size() && c.lines[i].kind != Line::Header; ++i)
        if (!c.lines[i].raw.trimmed().isEmpty())
            end = i + 1;
    return end;
}

std::optional<QString> TIniIo::rawValue(const QString &section, const QString &key) const
{
    const Content c = load();
    const int header = findSection(c, section);
    if (header < 0)
        return std::nullopt;
    // The first matching key wins; later keys of the same name in the section are never seen.
    for (int i = header + 1; i < c.lines.size() && c.lines[i].kind != Line::Header; ++i)
        if (c.lines[i].kind == Line::Key && sameName(c.lines[i].key, key))
            return unquote(c.lines[i].value);
    return std::nullopt;
}

bool TIniIo::ReadBool(const QString &section, const QString &key) const
{
    const auto v = rawValue(section, key);
    // A missing key or a value that is no integer reads as false; any nonzero value, such as 0x2
    // or -1, reads as true.
    if (!v)
        return false;
    const auto n = parseInteger(*v);
    return n && *n != 0;
}

int TIniIo::ReadInteger(const QString &section, const QString &key) const
{
    const auto v = rawValue(section, key);
    if (!v)
        return -1;
    const auto n = parseInteger(*v);
    // A missing key, a value that is no integer and one outside int's range all give -1, so a
    // caller cannot tell them from a stored -1.
    if (!n || *n < INT_MIN || *n > INT_MAX)
        return -1;
    return int(*n);
}

double TIniIo::ReadFloat(const QString &section, const QString &key) const
{
    const auto v = rawValue(section, key);
    if (!v)
        return -1.0;
    bool ok = false;
    const double d = v->trimmed().toDouble(&ok);
    return ok ? d : -1.0;
}

QString TIniIo::ReadString(const QString &section, const QString &key) const
{
    // A missing key reads as the text NULL, while a key with an empty value reads as an empty
    // string.
    return rawValue(section, key).value_or(u"NULL"_s);
}

QString TIniIo::ReadStringFrom(const QString &path, const QString &section, const QString &key)
{
    // The path stays changed, so every later call on this object uses the new file.
    setIniFilePath(path);
    return ReadString(section, key);
}

void TIniIo::WriteString(const QString &section, const QString &key, const QString &value)
{
    checkSection(section);
    checkKey(key);
    checkValue(section, key, value);
    // Built through parseLine() from its GBK bytes, so its key and value fields are what a later
    // load would parse from the same line.
    const Line line = parseLine(Gbk::encode(key) + '=' + Gbk::encode(value));
    update([&](Content &c) {
        const int header = findSection(c, section);
        if (header < 0) {
            // A new section at the end gets a blank line before its header, unless the file is
            // empty or already ends in a blank line.
            if (!c.lines.isEmpty() && !c.lines.back().raw.trimmed().isEmpty())
                c.lines.append(parseLine({}));
            c.lines.append(parseLine('[' + Gbk::encode(section) + ']'));
            c.lines.append(line);
            return;
        }
        for (int i = header + 1; i < c.lines.size() && c.lines[i].kind != Line::Header; ++i) {
            if (c.lines[i].kind == Line::Key && sameName(c.lines[i].key, key)) {
                // The whole line is replaced and the key is spelled as given now, so the old
                // line's spelling and case do not stay.
                c.lines[i] = line;
                return;
            }
        }
        // A new key goes after the section's last non-blank line.
        c.lines.insert(sectionEnd(c, header), line);
    });
}

void TIniIo::WriteStrings(const QString &section, const QList<std::pair<QString, QString>> &entries)
{
    // Every name and value is checked before anything is written, so one bad entry leaves the file
    // unchanged; an empty list does not even take the lock.
    checkSection(section);
    QList<Line> lines;
    for (const auto &[key, value] : entries) {
        checkKey(key);
        checkValue(section, key, value);
        lines.append(parseLine(Gbk::encode(key) + '=' + Gbk::encode(value)));
    }
    if (lines.isEmpty())
        return;
    update([&](Content &c) {
        int header = findSection(c, section);
        if (header < 0) {
            if (!c.lines.isEmpty() && !c.lines.back().raw.trimmed().isEmpty())
                c.lines.append(parseLine({}));
            c.lines.append(parseLine('[' + Gbk::encode(section) + ']'));
            // Points at the new header, so every entry below is appended after it.
            header = int(c.lines.size()) - 1;
        }
        for (const Line &line : lines) {
            bool replaced = false;
            // When `entries` names a key twice, the second replaces the line the first one wrote,
            // so the last value wins.
            for (int i = header + 1; i < c.lines.size() && c.lines[i].kind != Line::Header && !replaced; ++i) {
                if (c.lines[i].kind == Line::Key && sameName(c.lines[i].key, line.key)) {
                    c.lines[i] = line;
                    replaced = true;
                }
            }
            if (!replaced)
                c.lines.insert(sectionEnd(c, header), line);
        }
    });
}

void TIniIo::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? u"1"_s : u"0"_s);
}

void TIniIo::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniIo::WriteFloat(const QString &section, const QString &key, double value)
{
    // The shortest text that reads back as the same double: 0.1 is written as 0.1, not
    // 0.10000000000000001.
    WriteString(section, key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

QStringList TIniIo::ReadSection(const QString &section) const
{
    QStringList keys;
    // Keys come in file order, repeated names included.
    for (const auto &entry : ReadSectionEntries(section))
        keys << entry.first;
    return keys;
}

QList<std::pair<QString, QString>> TIniIo::ReadSectionEntries(const QString &section) const
{
    const Content c = load();
    QList<std::pair<QString, QString>> entries;
    const int header = findSection(c, section);
    if (header < 0)
        return entries;
    for (int i = header + 1; i < c.lines.size() && c.lines[i].kind != Line::Header; ++i)
        if (c.lines[i].kind == Line::Key)
            entries.append({c.lines[i].key, c.lines[i].value});
    return entries;
}

void TIniIo::RewriteSection(const QString &section, const QStringList &keys)
{
    QList<std::pair<QString, QString>> entries;
    // Each key is written with an empty value.
    for (const QString &k : keys)
        entries.append({k, QString()});
    RewriteSectionEntries(section, entries);
}

void TIniIo::RewriteSectionEntries(const QString &section, const QList<std::pair<QString, QString>> &entries)
{
    checkSection(section);
    for (const auto &[k, v] : entries) {
        checkKey(k);
        checkValue(section, k, v);
    }
    update([&](Content &c) {
        QList<Line> replacement;
        for (const auto &[k, v] : entries)
            replacement.append(parseLine(Gbk::encode(k) + '=' + Gbk::encode(v)));
        int header = findSection(c, section);
        if (header >= 0) {
            int end = header + 1;
            // Runs to the next header or the end of the file; unlike sectionEnd(), trailing blank
            // lines and comments count as part of the section and are removed with it.
            while (end < c.lines.size() && c.lines[end].kind != Line::Header)
                ++end;
            // Keep the blank line that separates this section from the next one.
            QList<Line> tail;
            // A single blank line is put back only when another section follows.
            if (end < c.lines.size())
                tail.append(parseLine({}));
            c.lines.erase(c.lines.begin() + header + 1, c.lines.begin() + end);
            if (entries.isEmpty()) {
                // With no entries the section goes away, its header included.
                c.lines.removeAt(header);
                if (header < c.lines.size() && c.lines[header].raw.trimmed().isEmpty() && header > 0
                    && c.lines[header - 1].raw.trimmed().isEmpty())
                    c.lines.removeAt(header);
            } else {
                for (int i = 0; i < replacement.size(); ++i)
                    c.lines.insert(header + 1 + i, replacement[i]);
                if (!tail.isEmpty())
                    c.lines.insert(header + 1 + replacement.size(), tail.front());
            }
        } else if (!entries.isEmpty()) {
            if (!c.lines.isEmpty() && !c.lines.back().raw.trimmed().isEmpty())
                c.lines.append(parseLine({}));
            c.lines.append(parseLine('[' + Gbk::encode(section) + ']'));
            c.lines.append(replacement);
        }
    });
}

void TIniIo::createEmpty(const QString &path)
{
    if (QFileInfo::exists(path))
        return;
    // Makes any missing parent folders; a file that already exists is left as it is, even when it
    // is not empty.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // It may come to hold the server's password.
    if (!writeFileAtomically(path, {}, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw IniError(cannotWrite(path));
}

QByteArray TIniIo::snapshot() const
{
    if (m_path.trimmed().isEmpty() || !QFileInfo(m_path).isFile())
        throw IniError(MissingFileText);
    // While the lock is held, no update() of this file by another lock holder can run as the bytes
    // are read.
    const WriterLock lock(m_path);
    return readAllOf();
}

void TIniIo::replaceKeeping(const QByteArray &replacement, const QList<std::pair<QString, QString>> &kept)
{
    // The sections named in `kept`, each listed once whatever its case, in the order they first
    // appear.
    QStringList sections;
    for (const auto &[section, key] : kept) {
        checkSection(section);
        if (!std::any_of(sections.begin(), sections.end(), [&](const QString &s) { return sameName(s, section); }))
            sections << section;
    }
    const auto isKept = [&](const QString &section, const Line &line) {
        return line.kind == Line::Key && std::any_of(kept.begin(), kept.end(), [&](const auto &k) {
                   return sameName(k.first, section) && sameName(k.second, line.key);
               });
    };
    update([&](Content &c) {
        // This file's own lines of the kept keys, per section, the first of each as a read finds it.
        QList<QList<Line>> own(sections.size());
        for (qsizetype s = 0; s < sections.size(); ++s) {
            const int header = findSection(c, sections[s]);
            // When the section is missing, header is -1 and the loop runs zero times, so that
            // section has no own lines.
            for (int i = header + 1; header >= 0 && i < c.lines.size() && c.lines[i].kind != Line::Header; ++i)
                if (isKept(sections[s], c.lines[i]) && std::none_of(own[s].begin(), own[s].end(), [&](const Line &l) {
                        return sameName(l.key, c.lines[i].key);
                    }))
                    own[s].append(c.lines[i]);
        }
        const auto sectionIndex = [&](const QString &name) {
            for (qsizetype s = 0; s < sections.size(); ++s)
                if (sameName(sections[s], name))
                    return s;
            return qsizetype(-1);
        };

        // The replacement is parsed like a file that was read, so its own line ending is the one
        // the result keeps.
        Content next = parse(replacement);
        QString inSection;
        QList<Line> lines;
        for (const Line &line : std::as_const(next.lines)) {
            // Lines before the first header have an empty section name, which checkSection() never
            // lets into `sections`, so they are copied as they are.
            if (line.kind == Line::Header)
                inSection = line.section;
            const qsizetype s = sectionIndex(inSection);
            // Headers, comments, keys of other sections and keys not kept pass through unchanged.
            if (s < 0 || !isKept(inSection, line)) {
                lines.append(line);
                continue;
            }
            // In place where the copy has the key; the copy's value never stays.
            QList<Line> &left = own[s];
            const auto at
                = std::find_if(left.begin(), left.end(), [&](const Line &l) { return sameName(l.key, line.key); });
            // A kept key the copy has but this file lacks is dropped; further copies of a key
            // after its first are dropped too, since each own line is used only once.
            if (at != left.end()) {
                lines.append(*at);
                left.erase(at);
            }
        }
        next.lines = lines;
        // Kept keys the copy lacks go at the end of their section in the copy, and the section is
        // added at the end of the file when the copy has none. For example, with Password kept in
        // [Db], this file's Password=a takes the place of the copy's Password=b; if the copy has
        // no Password, Password=a goes after the last non-blank line of its [Db] section.
        for (qsizetype s = 0; s < sections.size(); ++s) {
            if (own[s].isEmpty())
                continue;
            int target = findSection(next, sections[s]);
            if (target < 0) {
                if (!next.lines.isEmpty() && !next.lines.back().raw.trimmed().isEmpty())
                    next.lines.append(parseLine({}));
                next.lines.append(parseLine('[' + Gbk::encode(sections[s]) + ']'));
                target = int(next.lines.size()) - 1;
            }
            const int end = sectionEnd(next, target);
            for (qsizetype i = 0; i < own[s].size(); ++i)
                next.lines.insert(end + i, own[s][i]);
        }
        // Replacing the whole Content makes update() save the copy, with its line ending, in place
        // of this file.
        c = next;
    });
}

void TIniIo::removeLeftovers() const
{
    // Without a settings file there is nothing to do, and unlike load() nothing is thrown.
    if (m_path.trimmed().isEmpty() || !QFileInfo(m_path).isFile())
        return;
    // No write is under way while the lock is held: every temporary found is a leftover.
    const WriterLock lock(m_path);
    const QFileInfo file(m_path);
    const QDir folder = file.absoluteDir();
    const QString prefix = file.fileName() + u'.';
    // Each ? stands for one character, so the pattern asks for six characters after the prefix;
    // Hidden and System also list names starting with a dot and special files.
    for (const QString &name : folder.entryList({prefix + u"??????"_s}, QDir::Files | QDir::Hidden | QDir::System)) {
        // The names that writeFileAtomically() gives its temporaries: six letters or digits.
        const QString suffix = name.mid(prefix.size());
        // Besides the length, only ASCII letters and digits pass, so collocate.ini.old-01 is left
        // alone because of its hyphen, and collocate.ini.lock because its suffix is only four
        // characters.
        if (!name.startsWith(prefix) || suffix.size() != 6 || !std::all_of(suffix.begin(), suffix.end(), [](QChar c) {
                return c.isLetterOrNumber() && c.unicode() < 128;
            }))
            continue;
        QFile::remove(folder.filePath(name));
    }
}
