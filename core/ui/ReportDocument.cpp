#include "ReportDocument.h"

#include "DisplayFormat.h"
#include "Money.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlQueryModel>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

ReportDocument::ReportDocument(ReportForm definition, std::vector<QSqlRecord> rows, QDateTime printed)
    : m_def(std::move(definition)), m_rows(std::move(rows)), m_printed(std::move(printed))
{
}

ReportDocument::~ReportDocument() = default;
ReportDocument::ReportDocument(ReportDocument &&) noexcept = default;
ReportDocument &ReportDocument::operator=(ReportDocument &&) noexcept = default;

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
    QStringList out;
    for (const ReportColumn &c : m_def.columns) {
        if (c.text) {
            out << c.text(row);
        } else if (c.kind == GridColumn::Kind::Check) {
            out << (row.value(c.field).toBool() ? u"√"_s : QString());
        } else {
            out << DisplayFormat::text(row.value(c.field), c.kind, c.mask);
        }
    }
    return out;
}

QString ReportDocument::totalText(const ReportTotal &total) const
{
    // Summed exactly: a sum of doubles drifts and then rounds the wrong way.
    Money value;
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
    text.replace(u"[PAGE#]"_s, QString::number(page));
    return text;
}

QString ReportDocument::html() const
{
    return html(true, 0, m_rows.size(), true);
}

QString ReportDocument::html(bool opening, size_t from, size_t to, bool closing) const
{
    QString h = u"<html><body>"_s;
    if (opening) {
        const QString titleFont
            = m_def.titleFont.isEmpty() ? QString() : u"font-family:'"_s + m_def.titleFont.toHtmlEscaped() + u"';"_s;
        h += u"<p align=\"center\" style=\""_s + titleFont + u"font-size:18pt;font-weight:bold;\">"_s
            + m_def.title.toHtmlEscaped() + u"</p>"_s;
        for (const QString &line : m_def.headerLines)
            h += u"<p>"_s + line.toHtmlEscaped() + u"</p>"_s;
    }

    int stretchSum = 0;
    for (const ReportColumn &c : m_def.columns)
        stretchSum += std::max(1, c.stretch);
    auto alignOf = [](const ReportColumn &c) {
        return c.kind == GridColumn::Kind::Money || c.kind == GridColumn::Kind::Number ? u"right"_s : u"left"_s;
    };

    if (m_def.layout == ReportForm::Layout::Table) {
        h += u"<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" style=\"border-collapse:collapse;\">"_s;
        h += u"<thead><tr>"_s;
        for (const ReportColumn &c : m_def.columns)
            h += u"<th width=\""_s + QString::number(100 * std::max(1, c.stretch) / std::max(1, stretchSum)) + u"%\">"_s
                + c.caption.toHtmlEscaped() + u"</th>"_s;
        h += u"</tr></thead>"_s;
        for (size_t row = from; row < to; ++row) {
            const QStringList values = cells(m_rows[row]);
            h += u"<tr>"_s;
            for (qsizetype i = 0; i < values.size(); ++i)
                h += u"<td align=\""_s + alignOf(m_def.columns[size_t(i)]) + u"\">"_s + values[i].toHtmlEscaped()
                    + u"</td>"_s;
            h += u"</tr>"_s;
        }
        if (closing && !m_def.totals.empty()) {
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
        for (const ReportTotal &t : m_def.totals)
            h += u"<p><b>"_s + totalText(t).toHtmlEscaped() + u"</b></p>"_s;
    }
    if (closing) {
        for (const QString &line : m_def.footerLines)
            h += u"<p>"_s + line.toHtmlEscaped() + u"</p>"_s;
        if (m_def.printTime)
            h += u"<p align=\"right\">打印时间："_s + m_printed.toString(u"yyyy-MM-dd hh:mm:ss"_s) + u"</p>"_s;
    }
    h += u"</body></html>"_s;
    return h;
}

QTextDocument &ReportDocument::document()
{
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
    QFont font = QTextDocument().defaultFont();
    font.setPointSize(10);
    return font;
}

namespace {

// How the table rows of `doc` after its head lie on its first page of `pageHeight`. The layout
// splits a row of wrapped cells at the page's end, so a row counts only when all of every cell is
// on the page: the page after starts with the row whole.
struct FirstPage {
    size_t rows = 0;         // the rows that end on the page
    bool splitsNext = false; // the row after them begins on the page too
};

FirstPage firstPageOf(QTextDocument &doc, qreal pageHeight, size_t rows)
{
    QTextTable *table = nullptr;
    for (QTextFrame *frame : doc.rootFrame()->childFrames())
        if ((table = qobject_cast<QTextTable *>(frame)))
            break;
    if (!table)
        return {};
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    const int head = table->format().headerRowCount();
    const auto bottomOf = [&](int row) {
        qreal bottom = 0;
        for (int c = 0; c < table->columns(); ++c)
            bottom = std::max(bottom, layout->blockBoundingRect(table->cellAt(row, c).lastCursorPosition().block()).bottom());
        return bottom;
    };
    const auto topOf = [&](int row) {
        qreal top = std::numeric_limits<qreal>::max();
        for (int c = 0; c < table->columns(); ++c)
            top = std::min(top, layout->blockBoundingRect(table->cellAt(row, c).firstCursorPosition().block()).top());
        return top;
    };
    FirstPage page;
    while (page.rows < rows && bottomOf(head + int(page.rows)) <= pageHeight)
        ++page.rows;
    page.splitsNext = page.rows < rows && topOf(head + int(page.rows)) < pageHeight;
    return page;
}

} // namespace

int ReportDocument::print(QPagedPaintDevice &device)
{
    QPainter painter(&device);
    if (!painter.isActive())
        return 0;
    const QFont font = bodyFont();
    const QRectF page(0, 0, device.width(), device.height());
    QFont footerFont(font, &device);
    const qreal footerHeight = QFontMetricsF(footerFont, &device).height() * 2;
    const QSizeF body(page.width(), page.height() - footerHeight);
    // Laid out for the device itself, so that point sizes come out right at its resolution.
    const auto layOut = [&](const QString &html) {
        auto doc = std::make_unique<QTextDocument>();
        doc->documentLayout()->setPaintDevice(&device);
        doc->setDefaultFont(font);
        doc->setHtml(html);
        doc->setPageSize(body);
        return doc;
    };
    int printed = 0;
    const auto printPage = [&](QTextDocument &doc, int p) {
        if (printed > 0)
            device.newPage();
        painter.save();
        painter.translate(0, -p * body.height());
        const QRectF clip(0, p * body.height(), body.width(), body.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        painter.setClipRect(clip);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
        painter.setFont(footerFont);
        painter.drawText(QRectF(0, body.height(), page.width(), footerHeight), Qt::AlignCenter, footerText(++printed));
    };
    const auto printAll = [&](QTextDocument &doc) {
        const int pages = std::max(1, doc.pageCount());
        for (int p = 0; p < pages; ++p)
            printPage(doc, p);
    };
    if (m_def.layout != ReportForm::Layout::Table || m_rows.empty()) {
        printAll(*layOut(html()));
        return printed;
    }
    // One document of many rows takes more than linear time to lay out (cells are looked up in the
    // whole table), so each page is laid out on its own: the rows that fit under the column heads,
    // the title before the first, the totals and closing lines after the last.
    size_t from = 0, tried = 40, mostOnAPage = 0;
    bool opening = true;
    while (from < m_rows.size()) {
        const size_t to = std::min(m_rows.size(), from + tried);
        const bool closing = to == m_rows.size();
        const auto doc = layOut(html(opening, from, to, closing));
        const FirstPage first = firstPageOf(*doc, body.height(), to - from);
        const size_t fit = first.rows;
        if (fit == to - from && !closing) {
            tried *= 2; // the page has room for more
            continue;
        }
        if (fit == to - from) {
            printAll(*doc); // the closing lines may go on
            break;
        }
        if (fit == 0 && !opening) {
            // A row taller than a page goes on pages of its own.
            printAll(*layOut(html(false, from, from + 1, from + 1 == m_rows.size())));
            ++from;
            continue;
        }
        // The top of a split row would show again on the next page: then the page is laid out with
        // its whole rows alone.
        printPage(first.splitsNext ? *layOut(html(opening, from, from + fit, false)) : *doc, 0);
        from += fit;
        opening = false;
        // Pages hold about as many rows as the fullest so far; a few more are tried in case.
        mostOnAPage = std::max(mostOnAPage, fit);
        tried = mostOnAPage + 2;
    }
    return printed;
}

bool ReportDocument::savePdf(const QString &path)
{
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(m_def.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    writer.setTitle(m_def.title);
    return print(writer) > 0;
}
