#pragma once

#include "GridColumn.h"

#include <QDateTime>
#include <QSizeF>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QFont;
class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QSqlQueryModel;
class QTextDocument;
class ReportPages;

// One column of a printed list.
struct ReportColumn {
    ReportColumn() = default;
    ReportColumn(QString fieldValue, QString captionValue, GridColumn::Kind kindValue = GridColumn::Kind::Text,
                 QString maskValue = QString(), int stretchValue = 1,
                 std::function<QString(const QSqlRecord &)> textValue = {})
        : field(std::move(fieldValue)), caption(std::move(captionValue)), kind(kindValue), mask(std::move(maskValue)),
          stretch(stretchValue), text(std::move(textValue))
    {
    }

    QString field;
    QString caption;
    GridColumn::Kind kind = GridColumn::Kind::Text;
    QString mask;
    int stretch = 1; // share of the page width
    std::function<QString(const QSqlRecord &)> text; // a text made of several fields, instead of `field`
};

// A total under a column: the sum of a field or the count of the rows, in a display format with its
// fixed text ("合计:0.00元", "总计:0").
struct ReportTotal {
    enum class Kind { Sum, Count };
    ReportTotal() = default;
    ReportTotal(Kind kindValue, QString fieldValue, int columnValue, QString formatValue)
        : kind(kindValue), field(std::move(fieldValue)), column(columnValue), format(std::move(formatValue))
    {
    }

    Kind kind = Kind::Sum;
    QString field; // summed field (unused for Count)
    int column = 0; // the report column it stands under
    QString format = QStringLiteral("0");
};

// What a window's report prints: a title, heading lines, the rows as a table (or as one block of
// labelled values per row), totals, a page footer with the page number and the print time.
struct ReportForm {
    enum class Layout { Table, Blocks };
    QString title;
    QString titleFont; // family of the title; empty: the body font
    QStringList headerLines;
    std::vector<ReportColumn> columns;
    std::vector<ReportTotal> totals;
    QStringList footerLines; // lines under the rows and totals
    Layout layout = Layout::Table;
    QString pageFooter = QStringLiteral("第[PAGE#]页"); // [PAGE#]: the page number
    bool printTime = false; // "打印时间：" and the time, under the rows
    bool landscape = false;

    bool isEmpty() const { return title.isEmpty() && columns.empty(); }
};

// The report over a set of rows: drawn page by page onto a printer or PDF, and as a rich-text document
// for its text.
class ReportDocument {
public:
    ReportDocument(ReportForm definition, std::vector<QSqlRecord> rows,
                   QDateTime printed = QDateTime::currentDateTime());
    ~ReportDocument();
    ReportDocument(ReportDocument &&) noexcept;
    ReportDocument &operator=(ReportDocument &&) noexcept;

    // The rows of a model, in its order.
    static std::vector<QSqlRecord> recordsOf(const QSqlQueryModel &model);

    const ReportForm &definition() const { return m_def; }
    const std::vector<QSqlRecord> &rows() const { return m_rows; }
    const QDateTime &printed() const { return m_printed; }
    // The texts of one row's cells and of the totals, as printed.
    QStringList cells(const QSqlRecord &row) const;
    QString totalText(const ReportTotal &total) const;
    QString footerText(int page) const;

    // The document of title, headings, rows and totals (without the page footers).
    QTextDocument &document();
    QString toPlainText();

    // Pages the report onto a printer or PDF writer, each page with its footer; returns the pages.
    int print(QPagedPaintDevice &device);
    bool savePdf(const QString &path);

    static QFont bodyFont();

private:
    QString html() const;
    ReportForm m_def;
    std::vector<QSqlRecord> m_rows;
    QDateTime m_printed;
    std::unique_ptr<QTextDocument> m_document;
    mutable std::vector<int> m_fieldAt; // where each column's field was in the last row
};

// A report laid out on pages of one size at one resolution. Lines have the height of their font, so
// the page breaks follow from the heights of the rows alone: the pages are counted without drawing,
// and each is drawn on its own. The report must outlive its pages.
class ReportPages {
public:
    // Pages of `page` (in the units of `device`, the page footer included) at the resolution of `device`.
    ReportPages(const ReportDocument &report, const QPaintDevice &device, QSizeF page);
    ~ReportPages();
    ReportPages(ReportPages &&) noexcept;
    ReportPages &operator=(ReportPages &&) noexcept;

    int count() const;
    QSizeF pageSize() const;
    int resolution() const; // dots per inch of the layout's units
    // Draws page `page` (from 0) with its footer in the layout's units; a painter on a device of another
    // resolution is scaled to it by the caller.
    void draw(QPainter &painter, int page) const;

    // The rows of the report on `page`: the first and one past the last; a row split over pages counts on each.
    std::pair<std::size_t, std::size_t> rowsOn(int page) const;

    struct Layout;

private:
    std::unique_ptr<Layout> d;
};
