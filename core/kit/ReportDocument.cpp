/*
 * Renders a report over SQL rows two ways: as escaped HTML loaded into a QTextDocument for its
 * plain text, and drawn directly onto paged devices. For drawing, Layout numbers the report's
 * bands in flow order (title, headings, table head, rows and totals or blocks and total lines,
 * closing lines, print time); kindOf maps a band number to its kind, and band rebuilds that band's
 * texts and unit heights on each call. fill walks the bands from a cursor down to the page's flow
 * bottom, only measuring during paginate or drawing through a Place callback. ReportPages keeps
 * each page's start so pages can be drawn or queried in any order, while print lays out and draws
 * in one pass.
 */
#include "ReportDocument.h"

#include "DisplayFormat.h"
#include "Money.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlQueryModel>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

ReportDocument::ReportDocument(ReportForm definition, std::vector<QSqlRecord> rows, QDateTime printed)
    : m_def(std::move(definition)), m_rows(std::move(rows)), m_printed(std::move(printed))
{
}

// Defined here, where QTextDocument is a complete type, because the unique_ptr member needs that
// type to destroy or move-assign its document.
ReportDocument::~ReportDocument() = default;
ReportDocument::ReportDocument(ReportDocument &&) noexcept = default;
ReportDocument &ReportDocument::operator=(ReportDocument &&) noexcept = default;

// Copies each record from row 0 to rowCount() - 1, keeping the model's order.
std::vector<QSqlRecord> ReportDocument::recordsOf(const QSqlQueryModel &model)
{
    std::vector<QSqlRecord> rows;
    rows.reserve(size_t(model.rowCount()));
    for (int r = 0; r < model.rowCount(); ++r)
        rows.push_back(model.record(r));
    return rows;
}

QStringList ReportDocument::cells(const QSqlRecord &row) const
{
    // The rows of a report share their fields' order: each column's field is looked up by name once,
    // then checked at its place.
    m_fieldAt.resize(m_def.columns.size(), -1);
    const auto valueOf = [&](std::size_t column) {
        const QString &field = m_def.columns[column].field;
        int &at = m_fieldAt[column];
        // A cached place is reused only when it is in range and still names this column's field.
        // Example: if "amount" sat at index 5 in the last row and sits there again, indexOf is
        // skipped; if it has moved, it is searched for again and the new place is stored.
        if (at < 0 || at >= row.count() || row.fieldName(at) != field)
            at = row.indexOf(field);
        return row.value(at);
    };
    QStringList out;
    out.reserve(qsizetype(m_def.columns.size()));
    for (std::size_t i = 0; i < m_def.columns.size(); ++i) {
        const ReportColumn &c = m_def.columns[i];
        // A column with a text function builds its cell from the whole record and ignores its
        // field. A Check column shows a tick for a true value and nothing otherwise; every other
        // kind goes through DisplayFormat with the column's kind and mask.
        if (c.text) {
            out << c.text(row);
        } else if (c.kind == GridColumn::Kind::Check) {
            out << (valueOf(i).toBool() ? u"√"_s : QString());
        } else {
            out << DisplayFormat::text(valueOf(i), c.kind, c.mask);
        }
    }
    return out;
}

QString ReportDocument::totalText(const ReportTotal &total) const
{
    // Summed exactly: a sum of doubles drifts and then rounds the wrong way.
    Money value;
    // The row count is put into Money as whole yuan, so a count and a sum both go through
    // DisplayFormat::apply with the total's format.
    if (total.kind == ReportTotal::Kind::Count) {
        value = Money::fromYuan(std::int64_t(m_rows.size()));
    } else {
        for (const QSqlRecord &r : m_rows)
            value += Money::fromVariant(r.value(total.field));
    }
    return DisplayFormat::apply(value, total.format);
}

QString ReportDocument::footerText(int page) const
{
    QString text = m_def.pageFooter;
    // Replaces every occurrence of the marker; print and drawPage pass page numbers counted from
    // 1.
    text.replace(u"[PAGE#]"_s, QString::number(page));
    return text;
}

QString ReportDocument::html() const
{
    QString h = u"<html><body>"_s;
    const QString titleFont
        = m_def.titleFont.isEmpty() ? QString() : u"font-family:'"_s + m_def.titleFont.toHtmlEscaped() + u"';"_s;
    h += u"<p align=\"center\" style=\""_s + titleFont + u"font-size:18pt;font-weight:bold;\">"_s
        + m_def.title.toHtmlEscaped() + u"</p>"_s;
    for (const QString &line : m_def.headerLines)
        h += u"<p>"_s + line.toHtmlEscaped() + u"</p>"_s;

    // Each stretch counts as at least 1, so a column with zero or negative stretch still gets a
    // share; the max(1, …) on the sum below also avoids dividing by zero when there are no
    // columns.
    int stretchSum = 0;
    for (const ReportColumn &c : m_def.columns)
        stretchSum += std::max(1, c.stretch);
    auto alignOf = [](const ReportColumn &c) {
        return c.kind == GridColumn::Kind::Money || c.kind == GridColumn::Kind::Number ? u"right"_s : u"left"_s;
    };

    if (m_def.layout == ReportForm::Layout::Table) {
        h += u"<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" style=\"border-collapse:collapse;\">"_s;
        h += u"<thead><tr>"_s;
        // Integer percentages of the stretch sum. Example: stretches 1, 2, 1 give 25%, 50%, 25%;
        // three equal columns give 33% each, which leaves 1% over.
        for (const ReportColumn &c : m_def.columns)
            h += u"<th width=\""_s + QString::number(100 * std::max(1, c.stretch) / std::max(1, stretchSum)) + u"%\">"_s
                + c.caption.toHtmlEscaped() + u"</th>"_s;
        h += u"</tr></thead>"_s;
        for (size_t row = 0; row < m_rows.size(); ++row) {
            const QStringList values = cells(m_rows[row]);
            h += u"<tr>"_s;
            for (qsizetype i = 0; i < values.size(); ++i)
                h += u"<td align=\""_s + alignOf(m_def.columns[size_t(i)]) + u"\">"_s + values[i].toHtmlEscaped()
                    + u"</td>"_s;
            h += u"</tr>"_s;
        }
        if (!m_def.totals.empty()) {
            // One cell per column. A total whose column is out of range is dropped, and two totals
            // under one column are joined with no separator, in the same way as in Layout::band.
            QStringList under(qsizetype(m_def.columns.size()));
            for (const ReportTotal &t : m_def.totals)
                if (t.column >= 0 && size_t(t.column) < m_def.columns.size())
                    under[t.column] += totalText(t);
            h += u"<tr>"_s;
            for (qsizetype i = 0; i < under.size(); ++i)
                h += u"<td align=\""_s + alignOf(m_def.columns[size_t(i)]) + u"\"><b>"_s + under[i].toHtmlEscaped()
                    + u"</b></td>"_s;
            h += u"</tr>"_s;
        }
        h += u"</table>"_s;
    } else {
        for (const QSqlRecord &r : m_rows) {
            const QStringList values = cells(r);
            // Blocks layout: one borderless table per row, with two caption/value pairs to a line
            // at 18%/32%/18%/32%. With an odd number of columns, the last line holds one pair.
            h += u"<table width=\"100%\" cellspacing=\"0\" cellpadding=\"2\" style=\"margin-bottom:8px;\">"_s;
            for (qsizetype i = 0; i < values.size(); i += 2) {
                h += u"<tr>"_s;
                for (qsizetype j = i; j < std::min(values.size(), i + 2); ++j)
                    h += u"<td width=\"18%\"><b>"_s + m_def.columns[size_t(j)].caption.toHtmlEscaped()
                        + u"：</b></td><td width=\"32%\">"_s + values[j].toHtmlEscaped() + u"</td>"_s;
                h += u"</tr>"_s;
            }
            h += u"</table><hr/>"_s;
        }
        // Outside a table, each total is a bold paragraph of its own, in the order of the totals.
        for (const ReportTotal &t : m_def.totals)
            h += u"<p><b>"_s + totalText(t).toHtmlEscaped() + u"</b></p>"_s;
    }
    for (const QString &line : m_def.footerLines)
        h += u"<p>"_s + line.toHtmlEscaped() + u"</p>"_s;
    // Uses the time fixed at construction, so the HTML and the drawn pages show the same time.
    if (m_def.printTime)
        h += u"<p align=\"right\">打印时间："_s + m_printed.toString(u"yyyy-MM-dd hh:mm:ss"_s) + u"</p>"_s;
    h += u"</body></html>"_s;
    return h;
}

QTextDocument &ReportDocument::document()
{
    // Built on first use and then kept. The default font is set before setHtml so that text
    // without its own font uses the 10-point body font, as the drawn pages do.
    if (!m_document) {
        m_document = std::make_unique<QTextDocument>();
        m_document->setDefaultFont(bodyFont());
        m_document->setHtml(html());
    }
    return *m_document;
}

QString ReportDocument::toPlainText()
{
    return document().toPlainText();
}

QFont ReportDocument::bodyFont()
{
    // The default font of a fresh QTextDocument at 10 points. Layout uses this font too, so the
    // drawn pages and the rich text share one body font.
    QFont font = QTextDocument().defaultFont();
    font.setPointSize(10);
    return font;
}

namespace {
// Light greys, so that the lines stay behind the texts.
const QColor GridColour(0xc0, 0xc0, 0xc0), RuleColour(0x9f, 0x9f, 0x9f);
} // namespace

// The report drawn straight: every line of a font is as high as the font, cells are as wide as their
// columns' shares of the page, so a page's breaks follow from the rows' line counts. Paddings, gaps
// and borders are pixels of 96 to the inch, as in the report's rich text, scaled to the device.
struct ReportPages::Layout {
    // Band kinds, in the order in which they appear in the flow.
    enum class Kind { Title, Heading, Head, Row, Totals, Block, TotalLine, Closing, PrintTime };

    // One band of the page flow: a paragraph, a table row or a block of labelled values. A band is
    // made of units (its lines; a block's lines of two values) and is split between them only when
    // it is taller than a page.
    struct Band {
        Kind kind = Kind::Row;
        std::size_t row = 0; // the report row of a table row or block
        QStringList texts; // the cells, or the paragraph
        std::vector<int> lines; // the lines of each cell
        std::vector<qreal> tops; // where each unit begins, and the end after the last
        qreal extra = 0; // padding, border, gap and rule around the units
        // A band has one fewer unit than it has tops. height adds the full extra to any span, so
        // each piece of a split band carries its own padding and border. Example: 3 lines at 20
        // with extra 7 give height(0,3) = 67 and height(1,3) = 47.
        int units() const { return int(tops.size()) - 1; }
        qreal height(int from, int to) const { return tops[size_t(to)] - tops[size_t(from)] + extra; }
    };
    struct Cursor {
        std::size_t band = 0;
        int unit = 0;
    };
    // A piece of a band on a page: its units [from, to) at `y`.
    using Place = std::function<void(const Band &, int from, int to, qreal y)>;

    const ReportDocument &report;
    const ReportForm &def;
    const QPaintDevice &device;
    QSizeF page;
    int dpi = 96;
    QFont body, bold, title;
    QFontMetricsF bodyMetrics, boldMetrics, titleMetrics;
    qreal px = 1; // device units of a pixel
    qreal margin = 0; // around the page's flow
    qreal footerHeight = 0; // the page footer under the flow
    qreal lineHeight = 0; // of the body and its bold
    qreal ascent = 0;
    qreal titleHeight = 0;
    qreal paragraphGap = 0, tableGap = 0;
    qreal cellPadding = 0, border = 0, blockPadding = 0, blockGap = 0, ruleHeight = 0;
    std::vector<qreal> edges; // the columns' left edges from the flow's left, and the right end
    // Band-number bounds: headings ends the heading bands, [bodyBegin, bodyEnd) holds the body
    // bands, and bands is the total count.
    std::size_t headings = 0, bodyBegin = 0, bodyEnd = 0, bands = 0;
    std::vector<Cursor> starts; // where each page begins
    // Indexed by UTF-16 code unit, 65536 entries per font, filled on demand. The member is mutable
    // so that the const fits can fill it.
    mutable std::vector<float> advances[2]; // of each character of the body and its bold; < 0: not yet

    Layout(const ReportDocument &r, const QPaintDevice &d, QSizeF size)
        : report(r), def(r.definition()), device(d), page(size), dpi(d.logicalDpiY()), body(ReportDocument::bodyFont()),
          bold(body), title(body), bodyMetrics(body, &d), boldMetrics(body, &d), titleMetrics(body, &d)
    {
        bold.setBold(true);
        // The metrics were first built from the body font only because QFontMetricsF has no
        // default constructor; they are rebuilt here once bold and title are set.
        boldMetrics = QFontMetricsF(bold, &d);
        if (!def.titleFont.isEmpty())
            title.setFamilies({def.titleFont});
        title.setPointSize(18);
        title.setBold(true);
        titleMetrics = QFontMetricsF(title, &d);

        // Converts pixels at 96 dpi to device dots. Example: at 300 dpi, px is 3.125, so the
        // 4-pixel margin is 12.5 dots.
        px = dpi / 96.0;
        margin = 4 * px;
        footerHeight = bodyMetrics.height() * 2;
        // Whole dots, as text layout rounds its lines up.
        lineHeight = std::ceil(std::max(bodyMetrics.height(), boldMetrics.height()));
        ascent = std::max(bodyMetrics.ascent(), boldMetrics.ascent());
        titleHeight = std::ceil(titleMetrics.height());
        paragraphGap = 12 * px;
        tableGap = 2 * px;
        cellPadding = 3 * px;
        border = 1 * px;
        blockPadding = 2 * px;
        blockGap = 8 * px;
        ruleHeight = lineHeight;

        const qreal width = flowWidth();
        // Table edges follow the stretch shares. Example: stretches 1, 2, 1 on a width of 400 give
        // edges 0, 100, 300, 400. Blocks always use the four cells of the HTML blocks: caption,
        // value, caption, value.
        if (def.layout == ReportForm::Layout::Table) {
            int stretchSum = 0;
            for (const ReportColumn &c : def.columns)
                stretchSum += std::max(1, c.stretch);
            edges.push_back(0);
            int upTo = 0;
            for (const ReportColumn &c : def.columns) {
                upTo += std::max(1, c.stretch);
                edges.push_back(width * upTo / std::max(1, stretchSum));
            }
        } else {
            for (const qreal share : {0.0, 0.18, 0.5, 0.68, 1.0})
                edges.push_back(width * share);
        }
        // Example: with 2 header lines, 5 rows and some totals in a table, headings = 3, bodyBegin
        // = 3, and bodyEnd = 3 + 1 (head) + 5 + 1 (one totals band) = 10. Blocks would instead
        // give 3 + 5 + one band per total.
        headings = 1 + size_t(def.headerLines.size());
        const bool table = def.layout == ReportForm::Layout::Table;
        bodyBegin = headings;
        bodyEnd = bodyBegin + (table ? 1 : 0) + report.rows().size()
            + (table ? (def.totals.empty() ? 0 : 1) : def.totals.size());
        bands = bodyEnd + size_t(def.footerLines.size()) + (def.printTime ? 1 : 0);
    }

    qreal flowWidth() const { return page.width() - 2 * margin; }
    qreal flowBottom() const { return page.height() - footerHeight - margin; }
    bool table() const { return def.layout == ReportForm::Layout::Table; }
    static bool inTable(Kind k) { return k == Kind::Head || k == Kind::Row || k == Kind::Totals; }
    static bool rightAligned(const ReportColumn &c)
    {
        return c.kind == GridColumn::Kind::Money || c.kind == GridColumn::Kind::Number;
    }

    // Whether `text` fits in `width` on one line: an upper bound from the widths of its characters
    // answers most cells without shaping them.
    bool fits(const QString &text, bool isBold, qreal width) const
    {
        const QFontMetricsF &m = isBold ? boldMetrics : bodyMetrics;
        std::vector<float> &cache = advances[isBold ? 1 : 0];
        if (cache.empty())
            cache.assign(0x10000, -1);
        qreal sum = 0;
        for (const QChar ch : text) {
            // Part of a surrogate pair has no code-unit entry of its own, so the whole text is
            // measured instead.
            if (ch.isSurrogate())
                return m.horizontalAdvance(text) <= width;
            float &advance = cache[ch.unicode()];
            if (advance < 0)
                advance = float(m.horizontalAdvance(ch));
            sum += advance;
        }
        // Kerning may make the sum a little off either way: near the edge the text is measured.
        return sum <= width * 0.97 || m.horizontalAdvance(text) <= width;
    }

    static void wrap(QTextLayout &layout, qreal width)
    {
        // The same wrapping serves both counting and drawing, so a cell draws as many lines as
        // were counted. WrapAtWordBoundaryOrAnywhere also breaks a word wider than the cell.
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(width);
        layout.endLayout();
    }

    int lineCount(const QString &text, const QFont &font, qreal width) const
    {
        QTextLayout layout(text, font, &device);
        wrap(layout, width);
        return std::max(1, layout.lineCount());
    }

    int linesOf(const QString &text, bool isBold, qreal width) const
    {
        // Empty text still takes one line, so a row of empty cells keeps the height of one line.
        if (text.isEmpty() || fits(text, isBold, width))
            return 1;
        return lineCount(text, isBold ? bold : body, width);
    }

    qreal cellWidth(std::size_t column) const
    {
        // Table cells lose padding on both sides plus one border; block cells lose padding on both
        // sides. Example: at px 1, a table column 100 wide leaves 93. The width is never below 1.
        const qreal padding = table() ? 2 * cellPadding + border : 2 * blockPadding;
        return std::max<qreal>(1, edges[column + 1] - edges[column] - padding);
    }

    Kind kindOf(std::size_t b) const
    {
        // Example, using the numbers at the constructor: band 4 is Row (report row 0), band 8 is
        // Row (report row 4), and band 9 is Totals. When printTime is set, the last band is always
        // PrintTime.
        if (b == 0)
            return Kind::Title;
        if (b < headings)
            return Kind::Heading;
        if (b < bodyEnd) {
            const std::size_t i = b - bodyBegin;
            if (table())
                return i == 0 ? Kind::Head : i <= report.rows().size() ? Kind::Row : Kind::Totals;
            return i < report.rows().size() ? Kind::Block : Kind::TotalLine;
        }
        return b + 1 == bands && def.printTime ? Kind::PrintTime : Kind::Closing;
    }

    Band paragraph(Kind kind, QString text) const
    {
        Band band;
        band.kind = kind;
        const bool isTitle = kind == Kind::Title;
        // The title steps by its own font's height; every other paragraph steps by the body line
        // height.
        const qreal height = isTitle ? titleHeight : lineHeight;
        int lines = 1;
        // Wrapping is counted only when the whole text is wider than the flow. Empty text stays
        // one line, so an empty header line keeps its space.
        if (!text.isEmpty()) {
            const QFontMetricsF &m = isTitle ? titleMetrics : kind == Kind::TotalLine ? boldMetrics : bodyMetrics;
            if (m.horizontalAdvance(text) > flowWidth())
                lines = lineCount(text, isTitle ? title : kind == Kind::TotalLine ? bold : body, flowWidth());
        }
        band.texts = {std::move(text)};
        band.lines = {lines};
        for (int i = 0; i <= lines; ++i)
            band.tops.push_back(i * height);
        return band;
    }

    Band tableRow(Kind kind, QStringList texts, std::size_t row = 0) const
    {
        Band band;
        band.kind = kind;
        band.row = row;
        int most = 1;
        band.lines.reserve(size_t(texts.size()));
        for (qsizetype i = 0; i < texts.size(); ++i) {
            // Head and totals cells are measured in bold, because that is how drawBand draws them.
            const int n = linesOf(texts[i], kind != Kind::Row, cellWidth(size_t(i)));
            band.lines.push_back(n);
            most = std::max(most, n);
        }
        band.texts = std::move(texts);
        for (int i = 0; i <= most; ++i)
            band.tops.push_back(i * lineHeight);
        // The tallest cell sets how many units the row has. The extra covers the padding above and
        // below plus one border.
        band.extra = 2 * cellPadding + border;
        return band;
    }

    Band block(std::size_t row) const
    {
        Band band;
        band.kind = Kind::Block;
        band.row = row;
        const QStringList values = report.cells(report.rows()[row]);
        // Caption and value of each field, two fields to a line.
        qreal top = 0;
        band.tops.push_back(0);
        for (qsizetype i = 0; i < values.size(); i += 2) {
            int most = 1;
            // The first field of a line uses cell widths 0 and 1 and the second uses 2 and 3. The
            // texts are stored as caption, value, caption, value, which is the order drawBand
            // reads them in.
            for (qsizetype j = i; j < std::min(values.size(), i + 2); ++j) {
                const QString caption = def.columns[size_t(j)].caption + u"："_s;
                const int c = linesOf(caption, true, cellWidth(size_t(2 * (j - i))));
                const int v = linesOf(values[j], false, cellWidth(size_t(2 * (j - i) + 1)));
                band.texts << caption << values[j];
                band.lines.push_back(c);
                band.lines.push_back(v);
                most = std::max({most, c, v});
            }
            // Each unit is as tall as its tallest cell, plus padding. Example: with a lineHeight
            // of 20, padding of 2, and lines needing 1 and then 2 lines, the tops are 0, 24 and
            // 68.
            top += most * lineHeight + 2 * blockPadding;
            band.tops.push_back(top);
        }
        band.extra = blockGap + ruleHeight;
        return band;
    }

    Band band(std::size_t b) const
    {
        const Kind kind = kindOf(b);
        switch (kind) {
        case Kind::Title:
            return paragraph(kind, def.title);
        case Kind::Heading:
            return paragraph(kind, def.headerLines[qsizetype(b - 1)]);
        case Kind::Head: {
            QStringList captions;
            for (const ReportColumn &c : def.columns)
                captions << c.caption;
            return tableRow(kind, captions);
        }
        case Kind::Row: {
            // One less than the offset from bodyBegin, to skip the head band; a block has no head,
            // so it uses the offset itself.
            const std::size_t row = b - bodyBegin - 1;
            return tableRow(kind, report.cells(report.rows()[row]), row);
        }
        case Kind::Totals: {
            QStringList under(qsizetype(def.columns.size()));
            for (const ReportTotal &t : def.totals)
                if (t.column >= 0 && size_t(t.column) < def.columns.size())
                    under[t.column] += report.totalText(t);
            return tableRow(kind, under);
        }
        case Kind::Block:
            return block(b - bodyBegin);
        case Kind::TotalLine:
            return paragraph(kind, report.totalText(def.totals[b - bodyBegin - report.rows().size()]));
        case Kind::Closing:
            return paragraph(kind, def.footerLines[qsizetype(b - bodyEnd)]);
        case Kind::PrintTime:
            return paragraph(kind, u"打印时间："_s + report.printed().toString(u"yyyy-MM-dd hh:mm:ss"_s));
        }
        // Not reached, since the switch covers every kind.
        return {};
    }

    // The space above a band that does not begin a page: paragraphs and tables keep their margins,
    // rows of one table and blocks follow each other closely.
    qreal gapBefore(Kind kind) const
    {
        switch (kind) {
        case Kind::Row:
        case Kind::Totals:
        case Kind::Block:
            return 0;
        case Kind::Head:
            return tableGap;
        default:
            return paragraphGap;
        }
    }

    // Lays out the page that begins at `at`, handing each piece to `place` when given; returns where
    // the next page begins (past the last band when this is the last page).
    Cursor fill(Cursor at, const Place *place) const
    {
        const qreal bottom = flowBottom();
        qreal y = margin;
        // The first piece on a page gets no gap above it. headShown records whether the column
        // heads already stand on this page.
        bool empty = true, headShown = false;
        std::optional<Band> head;
        for (std::size_t b = at.band; b < bands; ++b) {
            const Band band = this->band(b);
            const int from = b == at.band ? at.unit : 0;
            const int units = band.units();
            // Table rows on a page of their own sit under the column heads again.
            qreal headHeight = 0;
            // The head band is built at most once per fill, and only for a table row or totals
            // band that is not yet under heads on this page.
            if ((band.kind == Kind::Row || band.kind == Kind::Totals) && !headShown) {
                if (!head)
                    head = this->band(bodyBegin);
                headHeight = head->height(0, head->units());
            }
            const qreal gap = empty ? 0 : gapBefore(band.kind);
            // The heads go on with the first row, when there is one.
            qreal keep = 0;
            // Room is kept for one single-line row below the heads, so the heads do not end a page
            // alone. This applies only when a body band follows the head.
            if (band.kind == Kind::Head && b + 1 < bodyEnd)
                keep = lineHeight + 2 * cellPadding + border;
            int to = units;
            if (y + gap + headHeight + band.height(from, units) + keep > bottom) {
                // A page that already has content breaks before this band; the next page resumes
                // it at the unit it had reached.
                if (!empty)
                    return {b, from};
                // Taller than a page: as many units as the page holds, at least one.
                to = from + 1;
                while (to < units && y + gap + headHeight + band.height(from, to + 1) <= bottom)
                    ++to;
            }
            if (headHeight > 0) {
                if (place)
                    (*place)(*head, 0, head->units(), y + gap);
                y += headHeight;
            }
            if (band.kind == Kind::Head || headHeight > 0)
                headShown = true;
            if (place)
                (*place)(band, from, std::max(from, to), y + gap);
            y += gap + band.height(from, std::max(from, to));
            empty = false;
            // A band cut short continues on the next page at unit to.
            if (to < units)
                return {b, to};
        }
        return {bands, 0};
    }

    void paginate()
    {
        // Records each page's starting cursor, then runs fill without drawing to find where the
        // next page begins. The first page is always recorded.
        Cursor at;
        do {
            starts.push_back(at);
            at = fill(at, nullptr);
        } while (at.band < bands);
    }

    // The painter's font for `font` of the layout: the same size in the layout's units however many
    // dots to the inch the painter's device has.
    QFont onPainter(QFont font, const QPainter &painter) const
    {
        const int painterDpi = painter.device() ? painter.device()->logicalDpiY() : dpi;
        // Example: a layout at 300 dpi drawn on a 96-dpi painter turns 10 points into 31.25, so
        // the text covers the same number of layout units.
        if (painterDpi != dpi && painterDpi > 0)
            font.setPointSizeF(font.pointSizeF() * dpi / painterDpi);
        return font;
    }

    // Draws lines [from, to) of `text` in `cell`, its first line at the cell's top.
    void drawText(QPainter &painter, const QString &text, const QFont &font, const QFontMetricsF &m, int lines,
                  int from, int to, const QRectF &cell, Qt::Alignment align, qreal lineAscent, qreal height) const
    {
        if (text.isEmpty() || from >= lines)
            return;
        const auto at = [&](qreal width) {
            if (align & Qt::AlignRight)
                return cell.right() - width;
            if (align & Qt::AlignHCenter)
                return cell.left() + (cell.width() - width) / 2;
            return cell.left();
        };
        if (lines == 1) {
            // A left-aligned single line needs no width to place it, so only right-aligned or
            // centred text is measured.
            const qreal width = align & Qt::AlignLeft ? 0 : m.horizontalAdvance(text);
            painter.drawText(QPointF(at(width), cell.top() + lineAscent), text);
            return;
        }
        // The text is wrapped again with the same width used for counting. Lines before from are
        // skipped, and line from is drawn at the cell's top.
        QTextLayout layout(text, font, &device);
        wrap(layout, cell.width());
        for (int i = from; i < std::min(to, layout.lineCount()); ++i) {
            const QTextLine line = layout.lineAt(i);
            const QString part = text.mid(line.textStart(), line.textLength());
            painter.drawText(QPointF(at(line.naturalTextWidth()), cell.top() + (i - from) * height + lineAscent), part);
        }
    }

    void drawBand(QPainter &painter, const Band &band, int from, int to, qreal y) const
    {
        const QFont bodyFont = onPainter(body, painter), boldFont = onPainter(bold, painter);
        const qreal left = margin;
        switch (band.kind) {
        case Kind::Head:
        case Kind::Row:
        case Kind::Totals: {
            const qreal height = band.height(from, to);
            painter.setPen(QPen(GridColour, border));
            painter.setBrush(Qt::NoBrush);
            // Each column gets its own rectangle as tall as the piece, so a row split over pages
            // has a full border on each page.
            for (std::size_t c = 0; c + 1 < edges.size(); ++c)
                painter.drawRect(QRectF(left + edges[c], y, edges[c + 1] - edges[c], height));
            painter.setPen(Qt::black);
            const bool isBold = band.kind != Kind::Row;
            painter.setFont(isBold ? boldFont : bodyFont);
            for (qsizetype i = 0; i < band.texts.size(); ++i) {
                const std::size_t c = std::size_t(i);
                // The text starts inside half the border plus the padding.
                const QRectF cell(left + edges[c] + border / 2 + cellPadding, y + border / 2 + cellPadding,
                                  cellWidth(c), height);
                // Heads are centred, Money and Number columns are right-aligned, and everything
                // else is left-aligned.
                const Qt::Alignment align = band.kind == Kind::Head ? Qt::AlignHCenter
                    : rightAligned(def.columns[c])                  ? Qt::AlignRight
                                                                    : Qt::AlignLeft;
                drawText(painter, band.texts[i], isBold ? bold : body, isBold ? boldMetrics : bodyMetrics,
                         band.lines[c], from, to, cell, align, ascent, lineHeight);
            }
            break;
        }
        case Kind::Block: {
            painter.setPen(Qt::black);
            qsizetype cell = 0;
            // cell advances over every unit, including those before from, so that each drawn unit
            // reads its own four texts.
            for (int unit = 0; unit < band.units(); ++unit) {
                const qsizetype inLine = std::min<qsizetype>(4, band.texts.size() - cell);
                if (unit >= from && unit < to) {
                    // Unit positions are measured from the top of the first unit in this piece.
                    const qreal top = y + band.tops[size_t(unit)] - band.tops[size_t(from)] + blockPadding;
                    for (qsizetype k = 0; k < inLine; ++k) {
                        const bool caption = k % 2 == 0;
                        painter.setFont(caption ? boldFont : bodyFont);
                        const QRectF box(left + edges[size_t(k)] + blockPadding, top, cellWidth(size_t(k)), lineHeight);
                        const int lines = band.lines[size_t(cell + k)];
                        drawText(painter, band.texts[cell + k], caption ? bold : body,
                                 caption ? boldMetrics : bodyMetrics, lines, 0, lines, box, Qt::AlignLeft, ascent,
                                 lineHeight);
                    }
                }
                cell += inLine;
            }
            // The rule is drawn only on the piece that ends the block, in the middle of the rule's
            // band at its bottom.
            if (to == band.units()) {
                const qreal rule = y + band.height(from, to) - ruleHeight / 2;
                painter.setPen(QPen(RuleColour, border));
                painter.drawLine(QPointF(left, rule), QPointF(left + flowWidth(), rule));
            }
            break;
        }
        default: {
            const bool isTitle = band.kind == Kind::Title;
            const QFont &font = isTitle ? title : band.kind == Kind::TotalLine ? bold : body;
            painter.setPen(Qt::black);
            painter.setFont(onPainter(font, painter));
            // The title is centred, the print time is right-aligned, and other paragraphs are
            // left-aligned, as in the HTML.
            const Qt::Alignment align = isTitle ? Qt::AlignHCenter
                : band.kind == Kind::PrintTime  ? Qt::AlignRight
                                                : Qt::AlignLeft;
            const QFontMetricsF &m = isTitle ? titleMetrics : band.kind == Kind::TotalLine ? boldMetrics : bodyMetrics;
            drawText(painter, band.texts.front(), font, m, band.lines.front(), from, to,
                     QRectF(left, y, flowWidth(), band.height(from, to)), align, m.ascent(),
                     isTitle ? titleHeight : lineHeight);
            break;
        }
        }
    }

    void drawPage(QPainter &painter, std::size_t number, Cursor at) const
    {
        // Draws the page's bands, then the footer centred in a strip across the full page width at
        // the bottom, below the margin.
        const Place place = [&](const Band &band, int from, int to, qreal y) { drawBand(painter, band, from, to, y); };
        fill(at, &place);
        painter.setPen(Qt::black);
        painter.setFont(onPainter(body, painter));
        painter.drawText(QRectF(0, page.height() - footerHeight, page.width(), footerHeight), Qt::AlignCenter,
                         report.footerText(int(number)));
    }
};

ReportPages::ReportPages(const ReportDocument &report, const QPaintDevice &device, QSizeF page)
    : d(std::make_unique<Layout>(report, device, page))
{
    // Paginates at once, so count is ready. Layout keeps references to the report, its definition
    // and the device, and uses the device again when wrapping text in draw and rowsOn.
    d->paginate();
}

ReportPages::~ReportPages() = default;
ReportPages::ReportPages(ReportPages &&) noexcept = default;
ReportPages &ReportPages::operator=(ReportPages &&) noexcept = default;

int ReportPages::count() const
{
    // Always at least 1, because paginate records the first page before testing for the end.
    return int(d->starts.size());
}

QSizeF ReportPages::pageSize() const
{
    return d->page;
}

int ReportPages::resolution() const
{
    return d->dpi;
}

void ReportPages::draw(QPainter &painter, int page) const
{
    // A page outside [0, count) draws nothing. The footer numbers pages from 1.
    if (page < 0 || page >= count())
        return;
    d->drawPage(painter, std::size_t(page) + 1, d->starts[size_t(page)]);
}

std::pair<std::size_t, std::size_t> ReportPages::rowsOn(int page) const
{
    std::size_t first = std::numeric_limits<std::size_t>::max(), end = 0;
    if (page < 0 || page >= count())
        return {0, 0};
    // Runs the same fill without drawing and only notes the rows it places, so a row split between
    // pages counts on both.
    const Layout::Place note = [&](const Layout::Band &band, int, int, qreal) {
        if (band.kind == Layout::Kind::Row || band.kind == Layout::Kind::Block) {
            first = std::min(first, band.row);
            end = std::max(end, band.row + 1);
        }
    };
    const Layout::Cursor at = d->starts[size_t(page)];
    d->fill(at, &note);
    if (first < end)
        return {first, end};
    // No row: where the rows stand when the page begins.
    const std::size_t past = d->table() ? d->bodyBegin + 1 : d->bodyBegin;
    // Example: in a table with bodyBegin = 3, past = 4. A page that begins at band 2 gives {0, 0};
    // a page of closing lines that begins at band 10 with 5 rows gives min(6, 5), which is {5, 5}.
    const std::size_t before = at.band <= past ? 0 : std::min(at.band - past, d->report.rows().size());
    return {before, before};
}

int ReportDocument::print(QPagedPaintDevice &device)
{
    // If the painter cannot start on the device, nothing is printed and 0 is returned.
    QPainter painter(&device);
    if (!painter.isActive())
        return 0;
    // Laid out page by page as it prints: the next page begins where this one's flow stopped.
    const ReportPages::Layout layout(*this, device, QSizeF(device.width(), device.height()));
    ReportPages::Layout::Cursor at;
    int printed = 0;
    // Each page is laid out as it is drawn, with no separate pagination pass. A new page is
    // started before every page except the first, and footer numbers count from 1.
    do {
        if (printed > 0)
            device.newPage();
        const ReportPages::Layout::Place place = [&](const ReportPages::Layout::Band &band, int from, int to, qreal y) {
            layout.drawBand(painter, band, from, to, y);
        };
        const ReportPages::Layout::Cursor next = layout.fill(at, &place);
        ++printed;
        painter.setPen(Qt::black);
        painter.setFont(layout.onPainter(layout.body, painter));
        painter.drawText(
            QRectF(0, layout.page.height() - layout.footerHeight, layout.page.width(), layout.footerHeight),
            Qt::AlignCenter, footerText(printed));
        at = next;
    } while (at.band < layout.bands);
    return printed;
}

bool ReportDocument::savePdf(const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // The page is A4 at 300 dpi, with 15 mm margins on every side and the form's orientation.
    writer.setPageOrientation(m_def.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    writer.setTitle(m_def.title);
    // Succeeds when at least one page was drawn, which happens whenever the painter could start on
    // the writer.
    return print(writer) > 0;
}
