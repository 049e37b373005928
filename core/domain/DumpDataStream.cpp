/*
 * Splits an incoming data script into lines outside a COPY and raw row bytes inside one, and
 * passes each to the sink. `push` alternates between `linePart` and `copyPart` according to
 * `m_inCopy`, and each returns where the next piece of work begins. A COPY header recognised by
 * `takeLine` switches to row mode, and the end mark switches back. The first failure is kept in
 * `m_failure`; from then on `push` and `finish` only return it, and the sink is not called again.
 */
#include "DumpDataStream.h"

#include <QRegularExpression>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {
// Longer than any line a data script holds outside its rows.
constexpr qsizetype MaxLine = 64 * 1024;
// A row consisting of only a backslash and a dot ends a COPY's rows.
const QByteArray EndMark = "\\.";

// One name as the script writes it at `pos`: "quoted" (a doubled quote inside) or plain, which the
// server folds to lower case. Moves `pos` past it.
bool readName(const QByteArray &text, qsizetype &pos, QString *name)
{
    QByteArray out;
    // Quoted: a doubled quote stands for one quote, and an unterminated or empty name fails, so
    // `"A""b"` gives A"b.
    if (pos < text.size() && text[pos] == '"') {
        for (++pos; pos < text.size(); ++pos) {
            if (text[pos] != '"') {
                out += text[pos];
            } else if (pos + 1 < text.size() && text[pos + 1] == '"') {
                out += '"';
                ++pos;
            } else {
                ++pos;
                *name = QString::fromUtf8(out);
                return !out.isEmpty();
            }
        }
        return false;
    }
    // Plain: stops at the first separator or quote and folds only ASCII letters, so Orders gives
    // orders.
    while (pos < text.size() && !std::strchr(".,() \t\"'", text[pos])) {
        const char c = text[pos++];
        out += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    *name = QString::fromUtf8(out);
    return !out.isEmpty();
}

// "schema.name" or "name".
bool readQualified(const QByteArray &text, qsizetype &pos, QString *schema, QString *name)
{
    if (!readName(text, pos, name))
        return false;
    schema->clear();
    // With a dot, the first name becomes the schema: public.orders gives schema public and name
    // orders; with no dot, the schema is empty.
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        *schema = *name;
        return readName(text, pos, name);
    }
    return true;
}

bool skip(const QByteArray &text, qsizetype &pos, const char *expected)
{
    const qsizetype n = qsizetype(std::strlen(expected));
    // Compares exact bytes, so the header's spacing must match character for character.
    if (text.mid(pos, n) != expected)
        return false;
    pos += n;
    return true;
}

// COPY schema.table (a, "B", ...) FROM stdin;
bool copyHeader(const QByteArray &line, QString *schema, QString *table, QStringList *columns)
{
    qsizetype pos = 0;
    if (!skip(line, pos, "COPY ") || !readQualified(line, pos, schema, table) || !skip(line, pos, " ("))
        return false;
    columns->clear();
    for (;;) {
        QString column;
        if (!readName(line, pos, &column))
            return false;
        *columns << column;
        if (skip(line, pos, ", "))
            continue;
        // Nothing may follow the closing text, not even a blank.
        return skip(line, pos, ") FROM stdin;") && pos == line.size();
    }
}
} // namespace

QString DumpDataStream::unexpectedText(const QByteArray &statement)
{
    // Collapses whitespace and drops a final semicolon, then cuts to 60 characters plus an
    // ellipsis, keeping the message readable for long statements.
    QString text = QString::fromUtf8(statement).simplified();
    if (text.endsWith(u';'))
        text.chop(1);
    if (text.size() > 60)
        text = text.left(60) + u"…"_s;
    return u"所选备份中含有不属于本系统的语句（%1），不能用它还原。"_s.arg(text);
}

bool DumpDataStream::fail(const QString &why)
{
    // Only the first reason is kept, so later follow-on failures cannot hide the cause.
    if (m_failure.isEmpty())
        m_failure = why;
    return false;
}

QString DumpDataStream::push(const char *data, qsizetype size)
{
    if (!m_failure.isEmpty())
        return m_failure;
    if (!m_pending.isEmpty()) {
        // A row's beginning that may be the end mark waits for the bytes that tell.
        const QByteArray joined = m_pending + QByteArray(data, size);
        // Cleared before recursing, so the joined call runs the normal path and cannot loop back
        // here.
        m_pending.clear();
        return push(joined.constData(), joined.size());
    }
    qsizetype pos = 0;
    while (pos < size && m_failure.isEmpty())
        pos = m_inCopy ? copyPart(data, pos, size) : linePart(data, pos, size);
    return m_failure;
}

QString DumpDataStream::finish()
{
    if (!m_failure.isEmpty())
        return m_failure;
    if (m_inCopy) {
        // The end mark as the script's very last line, without its line break.
        if (m_pending == EndMark) {
            m_pending.clear();
            m_inCopy = false;
            if (const QString why = m_sink.endTable(); !why.isEmpty())
                fail(why);
            return m_failure;
        }
        fail(u"所选备份文件不完整（数据没有结束），不能用它还原。"_s);
        return m_failure;
    }
    // A final line with no line break is still checked, so an unknown statement at the very end
    // refuses the script.
    if (!m_line.isEmpty())
        takeLine(m_line);
    m_line.clear();
    return m_failure;
}

qsizetype DumpDataStream::copyPart(const char *data, qsizetype from, qsizetype size)
{
    qsizetype pos = from;
    // Hands the sink everything from `from` up to `end` in one call, never including the end mark.
    const auto passRows = [&](qsizetype end) {
        if (end > from)
            if (const QString why = m_sink.rows(data + from, end - from); !why.isEmpty())
                fail(why);
    };
    while (pos < size) {
        if (m_atLineStart && data[pos] == '\\') {
            const qsizetype left = size - pos;
            // Example: a piece ending in a backslash and a dot at a row start (left = 2) is held
            // back until the next piece shows whether a line break follows.
            if (left < 3 && QByteArray(data + pos, left) == EndMark.left(left)) {
                // Whether this is the end mark shows only with the next piece.
                passRows(pos);
                m_pending = QByteArray(data + pos, left);
                return size;
            }
            // Only the mark followed by a bare LF ends the table; any other row starting with a
            // backslash is passed on as data.
            if (left >= 3 && std::memcmp(data + pos, "\\.\n", 3) == 0) {
                passRows(pos);
                m_inCopy = false;
                if (m_failure.isEmpty())
                    if (const QString why = m_sink.endTable(); !why.isEmpty())
                        fail(why);
                return pos + 3;
            }
        }
        // Jumps line by line, since only a row's first bytes can be the end mark.
        const void *end = std::memchr(data + pos, '\n', size_t(size - pos));
        if (!end) {
            m_atLineStart = false;
            pos = size;
            break;
        }
        pos = static_cast<const char *>(end) - data + 1;
        m_atLineStart = true;
    }
    passRows(pos);
    return pos;
}

qsizetype DumpDataStream::linePart(const char *data, qsizetype from, qsizetype size)
{
    const void *found = std::memchr(data + from, '\n', size_t(size - from));
    const qsizetype end = found ? static_cast<const char *>(found) - data : size;
    if (!m_lineTooLong) {
        // Keeps at most MaxLine + 1 bytes (65 537); that one extra byte marks the line as too
        // long, and later bytes up to the line break are dropped.
        m_line.append(data + from, std::min(end - from, MaxLine + 1 - m_line.size()));
        m_lineTooLong = m_line.size() > MaxLine;
    }
    if (!found)
        return size;
    // Copied and the line state reset before `takeLine`, so the next line starts empty whatever
    // `takeLine` does.
    const QByteArray line = m_line;
    const bool tooLong = m_lineTooLong;
    m_line.clear();
    m_lineTooLong = false;
    if (tooLong)
        fail(unexpectedText(line.left(80)));
    else
        takeLine(line);
    return end + 1;
}

void DumpDataStream::takeLine(const QByteArray &raw)
{
    // A CRLF line ending is accepted as well.
    QByteArray line = raw;
    if (line.endsWith('\r'))
        line.chop(1);
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith("--"))
        return;
    // Only these forms are accepted, all written exactly as a data-only script writes them;
    // `\restrict` lines and the empty search_path setting have no effect here.
    static const QRegularExpression meta(u"^\\\\(restrict|unrestrict) [A-Za-z0-9]+$"_s);
    static const QRegularExpression setting(u"^SET ([a-z_]+) = ('[^'\\\\]*'|[A-Za-z0-9_.-]+);$"_s);
    static const QRegularExpression searchPath(u"^SELECT pg_catalog\\.set_config\\('search_path', '', false\\);$"_s);
    static const QRegularExpression setval(
        u"^SELECT pg_catalog\\.setval\\('((?:[^'\\\\]|'')+)', (\\d{1,19}), (true|false)\\);$"_s);
    const QString text = QString::fromUtf8(trimmed);
    if (meta.match(text).hasMatch() || searchPath.match(text).hasMatch())
        return;
    if (const QRegularExpressionMatch m = setting.match(text); m.hasMatch()) {
        // Of all SET lines, only the client encoding is checked; any value other than UTF8 (any
        // letter case) refuses the script.
        if (m.captured(1) == u"client_encoding"_s) {
            QString encoding = m.captured(2);
            encoding.remove(u'\'');
            if (encoding.compare(u"UTF8"_s, Qt::CaseInsensitive) != 0)
                fail(u"所选备份的文字编码是%1，不是本系统数据库的UTF8，不能用它还原。"_s.arg(encoding));
        }
        return;
    }
    if (const QRegularExpressionMatch m = setval.match(text); m.hasMatch()) {
        // The literal is unescaped before it is parsed as a name: `'public."Seq"'` gives schema
        // public and sequence Seq.
        const QByteArray literal = m.captured(1).replace(u"''"_s, u"'"_s).toUtf8();
        qsizetype pos = 0;
        QString schema, sequence;
        bool ok = false;
        // Up to 19 digits pass the pattern, but 9999999999999999999 exceeds qint64, so `ok` is
        // false and the line is refused.
        const qint64 value = m.captured(2).toLongLong(&ok);
        if (!readQualified(literal, pos, &schema, &sequence) || pos != literal.size() || !ok) {
            fail(unexpectedText(trimmed));
            return;
        }
        if (const QString why = m_sink.sequenceValue(schema, sequence, value, m.captured(3) == u"true"_s);
            !why.isEmpty())
            fail(why);
        return;
    }
    QString schema, table;
    QStringList columns;
    if (copyHeader(trimmed, &schema, &table, &columns)) {
        if (const QString why = m_sink.beginTable(schema, table, columns); !why.isEmpty()) {
            fail(why);
            return;
        }
        // The byte after the header's line break starts the first row.
        m_inCopy = true;
        m_atLineStart = true;
        return;
    }
    fail(unexpectedText(trimmed));
}
