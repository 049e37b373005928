/*
 * Extracts readable text from PDFs written by Qt. objectsOf splits the file into numbered objects
 * and inflates Flate streams. readCMap and readWidths fill a Font for each Type0 font from its
 * ToUnicode map and its descendant's widths. text walks each content stream, tracking the current
 * font, size and position, maps two-byte glyph codes to characters, and places line breaks and
 * blanks by position. fileText wraps this for a path.
 */
#pragma once

// Reads back the text of the PDF files the program writes (Qt's own writer: compressed content
// streams, fonts with their character maps), so that tests can check what a saved report says.

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <map>

namespace Pdf {

using namespace Qt::StringLiterals;

inline QByteArray inflate(const QByteArray &raw)
{
    // qUncompress takes the expected size first (big-endian) and grows its buffer past it when needed.
    const quint32 hint = quint32(raw.size()) * 8 + 64;
    // For example, 100 compressed bytes give a hint of 100*8+64 = 864.
    QByteArray framed;
    framed.append(char(hint >> 24)).append(char(hint >> 16)).append(char(hint >> 8)).append(char(hint));
    return qUncompress(framed + raw);
}

// dict holds the bytes between the object header and "stream" or "endobj". stream holds the stream
// data, already inflated when the dictionary names FlateDecode.
struct Object {
    QByteArray dict;
    QByteArray stream;
};

inline std::map<int, Object> objectsOf(const QByteArray &pdf)
{
    std::map<int, Object> out;
    // Matching runs on a Latin-1 copy, where each byte is one character, so match offsets equal
    // byte offsets in `pdf`.
    static const QRegularExpression header(u"(\\d+) 0 obj"_s);
    const QString latin = QString::fromLatin1(pdf);
    qsizetype at = 0;
    while (at >= 0) {
        const QRegularExpressionMatch m = header.match(latin, at);
        if (!m.hasMatch())
            break;
        const qsizetype body = m.capturedEnd();
        const qsizetype end = pdf.indexOf("endobj", body);
        const qsizetype streamAt = pdf.indexOf("stream", body);
        Object o;
        // A "stream" found after this object's endobj belongs to a later object, so it counts only
        // when it comes first.
        if (streamAt >= 0 && (end < 0 || streamAt < end)) {
            o.dict = pdf.mid(body, streamAt - body);
            // Skips the 6 letters of "stream", then an optional CR and LF before the data.
            qsizetype from = streamAt + 6;
            if (from < pdf.size() && pdf.at(from) == '\r')
                ++from;
            if (from < pdf.size() && pdf.at(from) == '\n')
                ++from;
            const qsizetype to = pdf.indexOf("endstream", from);
            // A stream without endstream stops the scan, keeping the objects already read.
            if (to < 0)
                break;
            QByteArray data = pdf.mid(from, to - from);
            o.stream = o.dict.contains("/FlateDecode") ? inflate(data) : data;
            at = pdf.indexOf("endobj", to);
        } else {
            o.dict = pdf.mid(body, end < 0 ? -1 : end - body);
            // With no endobj left, `at` becomes -1 and the loop ends after storing this object.
            at = end;
        }
        // If an object number appears twice, the later object wins.
        out[m.captured(1).toInt()] = o;
    }
    return out;
}

// Each four hex digits make one UTF-16 unit, and a tail of fewer than four is ignored, so
// "00410042" gives two units.
inline QString utf16OfHex(const QString &hex)
{
    QString s;
    for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
        s += QChar(char16_t(hex.mid(i, 4).toUInt(nullptr, 16)));
    return s;
}

// unicode maps a glyph code to its text. widths gives advances in thousandths of the font size,
// and defaultWidth covers codes not listed.
struct Font {
    QHash<uint, QString> unicode;
    QHash<uint, double> widths;
    double defaultWidth = 1000;
};

inline void readCMap(const QByteArray &cmap, Font &font)
{
    const QString s = QString::fromLatin1(cmap);
    static const QRegularExpression block(u"beginbf(char|range)(.*?)endbf\\1"_s,
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression single(u"<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"_s);
    static const QRegularExpression range(
        u"<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(?:<([0-9A-Fa-f]+)>|\\[([^\\]]*)\\])"_s);
    static const QRegularExpression hex(u"<([0-9A-Fa-f]+)>"_s);
    for (auto b = block.globalMatch(s); b.hasNext();) {
        const QRegularExpressionMatch m = b.next();
        if (m.captured(1) == u"char"_s) {
            for (auto e = single.globalMatch(m.captured(2)); e.hasNext();) {
                const QRegularExpressionMatch c = e.next();
                font.unicode.insert(c.captured(1).toUInt(nullptr, 16), utf16OfHex(c.captured(2)));
            }
            continue;
        }
        for (auto e = range.globalMatch(m.captured(2)); e.hasNext();) {
            const QRegularExpressionMatch r = e.next();
            const uint low = r.captured(1).toUInt(nullptr, 16), high = r.captured(2).toUInt(nullptr, 16);
            // One destination covers the whole range by raising its last UTF-16 unit by the code's
            // offset. So <0003> <0005> <0041> maps codes 3, 4 and 5 to 0041, 0042 and 0043.
            if (!r.captured(3).isEmpty()) {
                const QString first = utf16OfHex(r.captured(3));
                for (uint code = low; code <= high && !first.isEmpty(); ++code) {
                    QString u = first;
                    u.back() = QChar(char16_t(u.back().unicode() + (code - low)));
                    font.unicode.insert(code, u);
                }
            } else {
                // An array gives one string per code from low upward. Entries past high are
                // ignored, and codes without an entry stay unmapped.
                uint code = low;
                for (auto d = hex.globalMatch(r.captured(4)); d.hasNext() && code <= high; ++code)
                    font.unicode.insert(code, utf16OfHex(d.next().captured(1)));
            }
        }
    }
}

inline void readWidths(const QByteArray &dict, Font &font)
{
    static const QRegularExpression dw(u"/DW\\s+([0-9.]+)"_s);
    const QString s = QString::fromLatin1(dict);
    if (const auto m = dw.match(s); m.hasMatch())
        font.defaultWidth = m.captured(1).toDouble();
    const qsizetype w = s.indexOf(u"/W "_s) >= 0 ? s.indexOf(u"/W "_s) : s.indexOf(u"/W["_s);
    if (w < 0)
        return;
    // The array's tokens: "c [w1 w2 ...]" or "c1 c2 w".
    QStringList tokens;
    int depth = 0;
    QString number;
    // The outer bracket only sets depth, inner brackets become tokens, and the outer close ends
    // the scan. So "/W [3 [500 600] 10 12 250]" gives the tokens 3 [ 500 600 ] 10 12 250.
    for (qsizetype i = s.indexOf(u'[', w); i < s.size(); ++i) {
        const QChar ch = s.at(i);
        if (ch.isDigit() || ch == u'.') {
            number += ch;
            continue;
        }
        if (!number.isEmpty()) {
            tokens << number;
            number.clear();
        }
        if (ch == u'[') {
            if (depth++ > 0)
                tokens << u"["_s;
        } else if (ch == u']') {
            if (--depth == 0)
                break;
            tokens << u"]"_s;
        }
    }
    // The example tokens map code 3 to 500, code 4 to 600, and codes 10 through 12 to 250.
    for (qsizetype i = 0; i < tokens.size();) {
        uint code = tokens[i++].toUInt();
        if (i < tokens.size() && tokens[i] == u"["_s) {
            for (++i; i < tokens.size() && tokens[i] != u"]"_s; ++i)
                font.widths.insert(code++, tokens[i].toDouble());
            ++i;
        } else if (i + 1 < tokens.size()) {
            const uint last = tokens[i++].toUInt();
            const double width = tokens[i++].toDouble();
            for (; code <= last; ++code)
                font.widths.insert(code, width);
        }
    }
}

// The glyphs of every page in drawing order, mapped back to characters by each font's ToUnicode
// map: a line break where the baseline moves, a blank where a gap opens before the next glyph of a
// line (a space, or the next cell). Glyphs drawn again only to thicken a synthesised bold face carry
// an empty ActualText and are left out.
inline QString text(const QByteArray &pdf)
{
    const std::map<int, Object> objects = objectsOf(pdf);
    static const QRegularExpression ref(u"/ToUnicode\\s+(\\d+) 0 R"_s),
        descendant(u"/DescendantFonts\\s*\\[\\s*(\\d+) 0 R"_s), resource(u"/(\\w+)\\s+(\\d+) 0 R"_s),
        fontDict(u"/Font\\s*<<([^>]*)>>"_s);
    std::map<int, Font> fonts;
    for (const auto &[number, o] : objects) {
        const QString dict = QString::fromLatin1(o.dict);
        // Only Type0 fonts are read, whose glyphs are the two-byte codes the Tj handling below
        // expects.
        if (!dict.contains(u"/Type0"_s))
            continue;
        Font f;
        if (const auto m = ref.match(dict); m.hasMatch() && objects.count(m.captured(1).toInt()))
            readCMap(objects.at(m.captured(1).toInt()).stream, f);
        if (const auto m = descendant.match(dict); m.hasMatch() && objects.count(m.captured(1).toInt()))
            readWidths(objects.at(m.captured(1).toInt()).dict, f);
        fonts[number] = f;
    }
    // Maps resource names to font object numbers. When the same name appears in several /Font
    // dictionaries, the last one seen wins.
    QHash<QString, int> names;
    for (const auto &[number, o] : objects)
        for (auto d = fontDict.globalMatch(QString::fromLatin1(o.dict)); d.hasNext();)
            for (auto r = resource.globalMatch(d.next().captured(1)); r.hasNext();) {
                const QRegularExpressionMatch m = r.next();
                names.insert(m.captured(1), m.captured(2).toInt());
            }

    QString out;
    bool any = false;
    double lastY = 0, lastEnd = 0, lastSize = 0;
    for (const auto &[number, o] : objects) {
        // Only streams that show text are read. Font programs, whose dictionaries carry /Length1,
        // are skipped even if their bytes happen to contain " Tj".
        if (o.stream.isEmpty() || !o.stream.contains(" Tj") || o.dict.contains("/Length1"))
            continue;
        const QByteArray &c = o.stream;
        QStringList operands;
        const Font *font = nullptr;
        double size = 0, x = 0, y = 0;
        int hidden = 0; // inside marked content whose ActualText is empty
        bool emptyActualText = false; // the last dictionary named an empty ActualText
        // Numbers, names and hex strings pile up as operands until an operator word uses them,
        // after which they are cleared.
        for (qsizetype i = 0; i < c.size();) {
            const char ch = c.at(i);
            if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t') {
                ++i;
            } else if (ch == '<' && i + 1 < c.size() && c.at(i + 1) == '<') {
                const qsizetype end = c.indexOf(">>", i);
                const QByteArray d = c.mid(i, end - i);
                // Only whether the dictionary names an empty ActualText is kept, for the BDC that
                // follows.
                emptyActualText = d.contains("/ActualText <>") || d.contains("/ActualText()");
                i = end + 2;
            } else if (ch == '<') {
                const qsizetype end = c.indexOf('>', i);
                operands << u"<"_s + QString::fromLatin1(c.mid(i + 1, end - i - 1));
                i = end + 1;
            } else if (ch == '/') {
                qsizetype end = i + 1;
                while (end < c.size() && QByteArrayView(" \n\r\t/<>[]()").indexOf(c.at(end)) < 0)
                    ++end;
                operands << QString::fromLatin1(c.mid(i, end - i));
                i = end;
            } else if (ch == '[' || ch == ']') {
                ++i;
            } else {
                qsizetype end = i;
                while (end < c.size() && QByteArrayView(" \n\r\t/<>[]()").indexOf(c.at(end)) < 0)
                    ++end;
                const QString word = QString::fromLatin1(c.mid(i, end - i));
                i = end;
                bool isNumber = false;
                word.toDouble(&isNumber);
                if (isNumber) {
                    operands << word;
                    continue;
                }
                if (word == u"Tf" && operands.size() >= 2) {
                    // The slash is dropped from the font name, which is looked up to an object
                    // number and then to a Font. An unknown name leaves font null, and no glyphs
                    // are output until the next Tf.
                    const auto f = fonts.find(names.value(operands[operands.size() - 2].mid(1), -1));
                    font = f == fonts.end() ? nullptr : &f->second;
                    size = operands.back().toDouble();
                } else if (word == u"Tm" && operands.size() >= 6) {
                    // Only the matrix's translation, its last two operands, is kept as the
                    // position.
                    x = operands[operands.size() - 2].toDouble();
                    y = operands.back().toDouble();
                } else if (word == u"Td" && operands.size() >= 2) {
                    x += operands[operands.size() - 2].toDouble();
                    y += operands.back().toDouble();
                } else if (word == u"BDC") {
                    // Inside hidden content every nested BDC counts too, so only the outermost EMC
                    // brings hidden back to zero.
                    if (hidden > 0 || emptyActualText)
                        ++hidden;
                } else if (word == u"EMC") {
                    if (hidden > 0)
                        --hidden;
                } else if (word == u"Tj" && !operands.isEmpty() && operands.back().startsWith(u'<') && font
                           && hidden == 0) {
                    // Only hex-string operands are read, at four digits per glyph code.
                    const QString hex = operands.back().mid(1);
                    for (qsizetype g = 0; g + 4 <= hex.size(); g += 4) {
                        const uint code = hex.mid(g, 4).toUInt(nullptr, 16);
                        // x does not advance within one Tj, so every glyph after the first has a
                        // gap of zero or less and gets no blank. Blanks come only between strings.
                        if (any) {
                            // At size 10, a baseline move over 3 units starts a new line;
                            // otherwise a gap over 2 units since the previous glyph's end adds a
                            // blank.
                            if (std::abs(y - lastY) > 0.3 * std::max(size, lastSize))
                                out += u'\n';
                            else if (x - lastEnd > 0.2 * size)
                                out += u' ';
                        }
                        // A code missing from the map shows as U+FFFD.
                        out += font->unicode.value(code, u"\uFFFD"_s);
                        any = true;
                        lastY = y;
                        lastSize = size;
                        // A 500-unit glyph at size 12 ends 500/1000*12 = 6 units right of x.
                        lastEnd = x + font->widths.value(code, font->defaultWidth) / 1000.0 * size;
                    }
                }
                operands.clear();
            }
        }
    }
    return out;
}

// The text of the PDF at `path`, each line with its runs of blanks made one.
inline QString fileText(const QString &path)
{
    // An unreadable file gives an empty string.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = text(f.readAll()).split(u'\n');
    // simplified trims each line and makes each run of whitespace one blank.
    for (QString &line : lines)
        line = line.simplified();
    return lines.join(u'\n');
}

} // namespace Pdf
