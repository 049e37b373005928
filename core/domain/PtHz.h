#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Pinyin of a Chinese text and its short code (the upper-case initials, 宫保鸡丁 -> GBJD), by which
// dishes, set meals and stock goods are found. The text is looked up in its GBK bytes, one table
// entry per character; a character that GBK does not hold is skipped.
class TPtHz {
public:
    TPtHz() = default;
    explicit TPtHz(const QString &text) : m_text(text) { }

    QString HzText() const { return m_text; }
    // Clears both cached results.
    void setHzText(const QString &text);

    // One syllable per character, separated by one blank; cached until the text changes.
    QString HzSpell() const;
    // The initials as they come (lower case for syllables); cached until the text changes.
    QString PyHead() const;
    // The initials of `text`, trimmed, in upper case. Leaves HzText as it is.
    QString GetShortCode(const QString &text) const;

    // The same on GBK bytes, so that any byte sequence can be spelled.
    static QString spellOfGbk(const QByteArray &gbk);
    static QString headOfGbk(const QByteArray &gbk);
    static QString shortCodeOfGbk(const QByteArray &gbk);

private:
    QString m_text;
    mutable std::optional<QString> m_spell;
    mutable std::optional<QString> m_head;
};
