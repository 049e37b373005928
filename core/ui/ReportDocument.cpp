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

using namespace Qt::StringLiterals;

ReportDocument::ReportDocument(ReportSpec definition, std::vector<QSqlRecord> rows, QDateTime printed)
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
    QString h = u"<html><body>"_s;
    const QString titleFont = m_def.titleFont.isEmpty() ? QString() : u"font-family:'"_s + m_def.titleFont.toHtmlEscaped() + u"';"_s;
    h += u"<p align=\"center\" style=\""_s + titleFont + u"font-size:18pt;font-weight:bold;\">"_s
        + m_def.title.toHtmlEscaped() + u"</p>"_s;
    for (const QString &line : m_def.headerLines)
        h += u"<p>"_s + line.toHtmlEscaped() + u"</p>"_s;

    int stretchSum = 0;
    for (const ReportColumn &c : m_def.columns)
        stretchSum += std::max(1, c.stretch);
    auto alignOf = [](const ReportColumn &c) {
        return c.kind == GridColumn::Kind::Money || c.kind == GridColumn::Kind::Number ? u"right"_s : u"left"_s;
    };

    if (m_def.layout == ReportSpec::Layout::Table) {
        h += u"<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" style=\"border-collapse:collapse;\">"_s;
        h += u"<thead><tr>"_s;
        for (const ReportColumn &c : m_def.columns)
            h += u"<th width=\""_s + QString::number(100 * std::max(1, c.stretch) / std::max(1, stretchSum)) + u"%\">"_s
                + c.caption.toHtmlEscaped() + u"</th>"_s;
        h += u"</tr></thead>"_s;
        for (const QSqlRecord &r : m_rows) {
            const QStringList values = cells(r);
            h += u"<tr>"_s;
            for (qsizetype i = 0; i < values.size(); ++i)
                h += u"<td align=\""_s + alignOf(m_def.columns[size_t(i)]) + u"\">"_s + values[i].toHtmlEscaped()
                    + u"</td>"_s;
            h += u"</tr>"_s;
        }
        if (!m_def.totals.empty()) {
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
    for (const QString &line : m_def.footerLines)
        h += u"<p>"_s + line.toHtmlEscaped() + u"</p>"_s;
    if (m_def.printTime)
        h += u"<p align=\"right\">打印时间："_s + m_printed.toString(u"yyyy-MM-dd hh:mm:ss"_s) + u"</p>"_s;
    h += u"</body></html>"_s;
    return h;
}

QTextDocument &ReportDocument::document()
{
    if (!m_document) {
        m_document = std::make_unique<QTextDocument>();
        QFont font = m_document->defaultFont();
        font.setPointSize(10);
        m_document->setDefaultFont(font);
        m_document->setHtml(html());
    }
    return *m_document;
}

QString ReportDocument::toPlainText()
{
    return document().toPlainText();
}

int ReportDocument::print(QPagedPaintDevice &device)
{
    QPainter painter(&device);
    if (!painter.isActive())
        return 0;
    // Laid out for the device itself, so that point sizes come out right at its resolution.
    std::unique_ptr<QTextDocument> doc(document().clone());
    doc->documentLayout()->setPaintDevice(&device);
    QFont font = document().defaultFont();
    doc->setDefaultFont(font);
    doc->setHtml(html());
    const QRectF page(0, 0, device.width(), device.height());
    QFont footerFont(font, &device);
    const qreal footerHeight = QFontMetricsF(footerFont, &device).height() * 2;
    const QSizeF body(page.width(), page.height() - footerHeight);
    doc->setPageSize(body);
    const int pages = std::max(1, doc->pageCount());
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            device.newPage();
        painter.save();
        painter.translate(0, -p * body.height());
        const QRectF clip(0, p * body.height(), body.width(), body.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        painter.setClipRect(clip);
        doc->documentLayout()->draw(&painter, context);
        painter.restore();
        painter.setFont(footerFont);
        painter.drawText(QRectF(0, body.height(), page.width(), footerHeight), Qt::AlignCenter, footerText(p + 1));
    }
    return pages;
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
