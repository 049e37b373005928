#include "PtHz.h"

#include "Gbk.h"
#include "PinyinTable.h"

#include <array>

namespace {

// Single bytes that stand for themselves in a short code; every other one is dropped.
bool keptSingleByte(unsigned char b)
{
    if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
        return true;
    static constexpr std::array kept
        = {'!', '#', '$', '%', '&', '(', ')', '*', '+', '-', '.', ':', '<', '>', '?', '[', ']', '^', '"', '@'};
    for (char k : kept)
        if (b == static_cast<unsigned char>(k))
            return true;
    return false;
}

// Row 0xA2: numbered symbols spell as their number. Each range is (first trail, last trail), the
// first standing for 1.
QString spellRowA2(unsigned trail)
{
    struct Range {
        unsigned first, last;
    };
    static constexpr Range ranges[] = {
        {0xA1, 0xAA}, // ⅰ..ⅹ
        {0xB1, 0xC4}, // ⒈..⒛
        {0xC5, 0xD8}, // ⑴..⒇
        {0xD9, 0xE2}, // ①..⑩
        {0xE5, 0xEE}, // ㈠..㈩
        {0xF1, 0xFC}, // Ⅰ..Ⅻ
    };
    for (const Range &r : ranges)
        if (trail >= r.first && trail <= r.last)
            return QString::number(trail - r.first + 1);
    return {};
}

// Row 0xA3: full-width forms of ASCII, of which brackets, digits and letters are kept.
QString spellRowA3(unsigned trail)
{
    const bool kept = trail == 0xA8 || trail == 0xA9 || (trail >= 0xB0 && trail <= 0xB9)
        || (trail >= 0xC1 && trail <= 0xDB) || trail == 0xDD || (trail >= 0xE1 && trail <= 0xFA);
    return kept ? QString(QChar(char16_t(trail - 0x80))) : QString();
}

// Row 0xA6: Greek capitals and small letters by their Latin transcription.
QString spellRowA6(unsigned trail)
{
    static constexpr std::array<const char *, 24> greek = {
        "a", "b", "g", "d", "e", "z", "e", "th", "i",  "k",  "l",  "m",
        "n", "x", "o", "p", "r", "s", "t", "u",  "ph", "kh", "ps", "o",
    };
    if (trail >= 0xA1 && trail <= 0xB8)
        return QString::fromLatin1(greek[trail - 0xA1]);
    if (trail >= 0xC1 && trail <= 0xD8)
        return QString::fromLatin1(greek[trail - 0xC1]);
    return {};
}

QString spellTwoBytes(unsigned lead, unsigned trail)
{
    switch (lead) {
    case 0xA2:
        return spellRowA2(trail);
    case 0xA3:
        return spellRowA3(trail);
    case 0xA6:
        return spellRowA6(trail);
    default:
        // numberAt and syllable answer 0 / nullptr outside the table, so a lead 0xFF or a trail
        // 0xFF spells as nothing instead of reading past it.
        const char *s = PinyinTable::syllable(PinyinTable::numberAt(lead, trail));
        return s ? QString::fromLatin1(s) : QString();
    }
}

// Calls f with the spelling of each character of the GBK bytes, empty ones included.
template <typename F> void forEachSpelling(const QByteArray &gbk, F f)
{
    const qsizetype n = gbk.size();
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(gbk[i]);
        if (b > 0x80 && i + 1 < n) {
            const auto trail = static_cast<unsigned char>(gbk[++i]);
            // A trail below 0x40 cannot be a GBK character: the pair is dropped as one unknown.
            f(trail < PinyinTable::TrailFirst ? QString() : spellTwoBytes(b, trail));
        } else {
            f(keptSingleByte(b) ? QString(QChar(char16_t(b))) : QString());
        }
    }
}

// The GBK bytes of the characters GBK holds. Gbk::encode turns any other into '?', which is a kept
// byte and would show up in the code; such a character is skipped instead.
QByteArray gbkOfKnown(const QString &text)
{
    QByteArray whole = Gbk::encode(text);
    // GBK trail bytes start at 0x40, so every '?' in the bytes is a '?' of the text or a stand-in.
    if (whole.count('?') == text.count(u'?'))
        return whole;
    QByteArray out;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length
            = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QString character = text.mid(i, length);
        const QByteArray bytes = Gbk::encode(character);
        if (bytes != "?" || character == u"?")
            out += bytes;
        i += length;
    }
    return out;
}

} // namespace

void TPtHz::setHzText(const QString &text)
{
    m_text = text;
    m_spell.reset();
    m_head.reset();
}

QString TPtHz::HzSpell() const
{
    if (!m_spell)
        m_spell = spellOfGbk(gbkOfKnown(m_text));
    return *m_spell;
}

QString TPtHz::PyHead() const
{
    if (!m_head)
        m_head = headOfGbk(gbkOfKnown(m_text));
    return *m_head;
}

QString TPtHz::GetShortCode(const QString &text) const
{
    return shortCodeOfGbk(gbkOfKnown(text));
}

QString TPtHz::spellOfGbk(const QByteArray &gbk)
{
    QString out;
    forEachSpelling(gbk, [&out](const QString &s) {
        if (s.isEmpty())
            return;
        if (!out.isEmpty())
            out += u' ';
        out += s;
    });
    return out;
}

QString TPtHz::headOfGbk(const QByteArray &gbk)
{
    QString out;
    forEachSpelling(gbk, [&out](const QString &s) {
        if (!s.isEmpty())
            out += s.front();
    });
    return out;
}

QString TPtHz::shortCodeOfGbk(const QByteArray &gbk)
{
    return headOfGbk(gbk).trimmed().toUpper();
}
