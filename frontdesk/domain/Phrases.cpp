/*
 * Converts phrase lists to and from a settings section and a memo's text. read unquotes each value
 * in entry order, write renumbers the phrases from 1 and quotes them, and fromMemo splits text on
 * line breaks.
 */
#include "Phrases.h"

#include "IniIo.h"

using namespace Qt::StringLiterals;

namespace Phrases {

QStringList read(const TIniIo &ini, const QString &section)
{
    QStringList phrases;
    for (const auto &[key, value] : ini.ReadSectionEntries(section)) {
        // Two quote marks alone give an empty phrase; a lone quote mark is kept as text.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            phrases << value.mid(1, value.size() - 2);
        else if (value.isEmpty())
            phrases << key;
        else
            phrases << value; // written by hand without quotes
    }
    return phrases;
}

void write(TIniIo &ini, const QString &section, const QStringList &phrases)
{
    QList<std::pair<QString, QString>> entries;
    for (qsizetype i = 0; i < phrases.size(); ++i)
        entries.append({QString::number(i + 1), u'"' + phrases[i] + u'"'});
    ini.RewriteSectionEntries(section, entries);
}

QStringList fromMemo(const QString &text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(u'\n');
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    // Non-empty text splits into at least one line, so back() is valid: "a\r\n" gives ["a", ""],
    // and the empty end is dropped.
    if (lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace Phrases
