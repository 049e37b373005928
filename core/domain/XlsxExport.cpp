/*
 * Exports a table to an .xlsx workbook through libxlsxwriter in constant-memory mode. It writes to
 * a ".part" file beside the target and renames it over the target only when every cell and the
 * close succeeded. A Source yields captions and then rows. ModelSource adapts a Qt item model: it
 * reads PageModel rows in place, fetches more from a query model as it runs out, and marks numeric
 * columns from the query record's field types. write() turns each cell into a number or a string
 * by its runtime type, widens its column to fit what it wrote, reports progress every 500 rows and
 * lets the caller cancel.
 */
#include "XlsxExport.h"

#include "Money.h"
#include "RecordPager.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlField>
#include <QSqlQueryModel>
#include <QSqlRecord>

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace XlsxExport {

namespace {

// The metatypes that make a query column numeric; text cells of such a column are then parsed as
// numbers by write().
bool isNumberType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

class ModelSource : public Source {
public:
    ModelSource(QAbstractItemModel &model, int first, int last) : m_model(model)
    {
        m_first = std::max(0, first);
        const int columns = model.columnCount();
        // A negative or too large `last` means the last column: with 5 columns, last = -1 or 9
        // gives m_last = 4. With no columns m_last is -1 and columnCount() is 0.
        m_last = last < 0 || last >= columns ? columns - 1 : last;
        // A page's rows are the values its data() gives; read in place, they are not copied per cell.
        if (model.metaObject() == &PageModel::staticMetaObject)
            m_page = static_cast<PageModel *>(&model);
        // Only a query model tells column types, one flag per exported column. Any other model
        // gets all false, so its text is never read as a number.
        if (auto *query = qobject_cast<QSqlQueryModel *>(&model)) {
            m_query = query;
            const QSqlRecord record = query->record();
            for (int c = m_first; c <= m_last; ++c)
                m_numeric.push_back(isNumberType(record.field(c).metaType().id()));
        } else {
            m_numeric.assign(size_t(std::max(0, m_last - m_first + 1)), false);
        }
    }
    int columnCount() const override { return std::max(0, m_last - m_first + 1); }
    QString caption(int column) const override
    {
        return m_model.headerData(m_first + column, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    // While the query can fetch more, its rowCount counts only the rows fetched so far, so the
    // total is reported as unknown.
    int rowCount() const override { return m_query && m_query->canFetchMore() ? -1 : m_model.rowCount(); }
    // m_row starts at -1, so the first call lands on row 0. On reaching the end of the fetched
    // rows it fetches one more batch before deciding whether the row exists.
    bool next() override
    {
        ++m_row;
        if (m_row >= m_model.rowCount() && m_query && m_query->canFetchMore())
            m_query->fetchMore();
        return m_row < m_model.rowCount();
    }
    QVariant value(int column) const override
    {
        return m_model.data(m_model.index(m_row, m_first + column), Qt::EditRole);
    }
    // For a PageModel the reference points into its own rows. A row shorter than the column yields
    // the null m_none, which write() leaves as an empty cell.
    const QVariant &cell(int column) override
    {
        if (m_page) {
            const QVariantList &row = m_page->rows()[size_t(m_row)];
            return m_first + column < row.size() ? row[m_first + column] : m_none;
        }
        return Source::cell(column);
    }
    bool isNumeric(int column) const override { return m_numeric[size_t(column)]; }

private:
    QAbstractItemModel &m_model;
    PageModel *m_page = nullptr;
    // A member, not a temporary, so the reference returned by cell() outlives the call.
    const QVariant m_none;
    QSqlQueryModel *m_query = nullptr;
    int m_first = 0, m_last = -1, m_row = -1;
    std::vector<bool> m_numeric;
};

// Width in characters of a number as the sheet shows it: the integer digits, plus 1 for a minus
// sign and 3 for a fraction. Example: -1234.5 gives 4 digits + 1 + 3 = 8. The 308 cap bounds the
// loop near the largest double.
double numberWidth(double d)
{
    const double a = std::fabs(d);
    // The whole digits counted against powers of ten, as log10 would give them; a figure within a
    // hair of a power, where log10's rounding decides, asks it.
    int whole = 1;
    double power = 10;
    while (a >= power && whole < 308) {
        ++whole;
        power *= 10;
    }
    // Only a figure within a relative 1e-12 of a power of ten is handed to log10, so the cheap
    // loop decides every other case.
    if (a >= 1 && (a >= power * (1 - 1e-12) || a <= power / 10 * (1 + 1e-12)))
        whole = int(std::floor(std::log10(a))) + 1;
    return whole + (d < 0 ? 1 : 0) + (a == std::floor(a) ? 0 : 3);
}

// A text as UTF-8 in a buffer kept from cell to cell, and its width in spreadsheet columns (a
// Chinese character takes about two), both in one pass. False for a text with surrogates, which
// takes the general conversion.
bool toUtf8(QStringView text, std::string &out, double &width)
{
    out.resize(size_t(text.size()) * 3);
    char *p = out.data();
    qsizetype wide = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x80) {
            *p++ = char(c);
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c < 0xE000) {
            // The buffer is left half written; the caller converts the whole text with
            // QString::toUtf8 instead.
            return false;
        } else {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
            // Units from 0x2E80 up count one extra column: "ab中" has width 3 + 1 = 4.
            wide += c >= 0x2E80 ? 1 : 0;
        }
    }
    out.resize(size_t(p - out.data()));
    width = double(text.size() + wide);
    return true;
}

// Uses the same width rule, for texts with surrogates. Both halves of a pair lie above 0x2E80, so
// such a character counts four columns.
double displayWidth(const QString &text)
{
    qsizetype wide = 0;
    for (QChar c : text)
        wide += c.unicode() >= 0x2E80 ? 1 : 0;
    return double(text.size() + wide);
}

// A double as the sheet keeps it: every figure is stored at four decimals, and a double read back
// carries binary noise beyond them (9.799999999999998), which the sheet would show.
std::optional<double> sheetDouble(double d)
{
    // A NaN or infinity is dropped, and its cell stays empty.
    if (!std::isfinite(d))
        return std::nullopt;
    const std::optional<Money> exact = Money::fromDouble(d);
    // When Money cannot represent the figure, the double is written unchanged.
    return exact ? exact->toDouble() : d;
}

// A server's exact decimal as text ("128.5000"): plain digits are read without a conversion of the
// text; anything else as QString reads it.
std::optional<double> decimalText(const QString &text)
{
    char ascii[64];
    const qsizetype n = text.size();
    bool plain = n > 0 && n < qsizetype(sizeof ascii);
    for (qsizetype i = 0; plain && i < n; ++i) {
        const char16_t c = text[i].unicode();
        plain = (c >= u'0' && c <= u'9') || c == u'.' || (c == u'-' && i == 0);
        ascii[i] = char(c);
    }
    if (plain) {
        double d = 0;
        const auto [end, error] = std::from_chars(ascii, ascii + n, d);
        // from_chars must consume the whole text, so "1.2.3" also falls through. A text neither
        // path reads is written as text by the caller.
        if (error == std::errc() && end == ascii + n)
            return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

} // namespace

std::unique_ptr<Source> fromModel(QAbstractItemModel &model, int first, int last)
{
    return std::make_unique<ModelSource>(model, first, last);
}

Result write(const QString &path, Source &source, const Progress &progress)
{
    Result result;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Written beside the target under another name, then renamed: a failed export never leaves half
    // a workbook where the user expects one.
    const QString temp = absolute + u".part"_s;
    // Clears a part file left by an earlier run before the workbook creates its own.
    QFile::remove(temp);
    const QByteArray tempName = QFile::encodeName(temp);
    const QByteArray tmpDir = QFile::encodeName(QFileInfo(absolute).absolutePath());
    lxw_workbook_options options{};
    // In constant-memory mode rows must be written in ascending order, which the single pass below
    // keeps. The library's scratch files go in the target's directory; tmpDir outlives
    // workbook_close.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char *>(tmpDir.constData());
    lxw_workbook *book = workbook_new_opt(tempName.constData(), &options);
    if (!book) {
        result.error = u"无法创建文件："_s + QDir::toNativeSeparators(absolute);
        return result;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    const int columns = source.columnCount();
    // Every column starts at width 8 and only grows.
    std::vector<double> widths(size_t(columns), 8.0);
    bool failed = false;
    std::string utf8;
    // Any failed cell write sets `failed`, and the row loop stops before the next row.
    auto writeUtf8 = [&](lxw_row_t row, int column, const char *text, double width) {
        if (worksheet_write_string(sheet, row, lxw_col_t(column), text, nullptr) != LXW_NO_ERROR)
            failed = true;
        widths[size_t(column)] = std::max(widths[size_t(column)], width + 1);
    };
    // An empty text leaves the cell empty and the width unchanged.
    auto writeText = [&](lxw_row_t row, int column, const QString &text) {
        if (text.isEmpty())
            return;
        double width = 0;
        if (toUtf8(text, utf8, width))
            writeUtf8(row, column, utf8.c_str(), width);
        else
            writeUtf8(row, column, text.toUtf8().constData(), displayWidth(text));
    };
    auto writeNumber = [&](lxw_row_t row, int column, double d) {
        if (worksheet_write_number(sheet, row, lxw_col_t(column), d, nullptr) != LXW_NO_ERROR)
            failed = true;
        widths[size_t(column)] = std::max(widths[size_t(column)], numberWidth(d) + 1);
    };
    // Computed once, on the first export.
    static const double FlagWidth = displayWidth(u"是"_s); // 否 alike
    // Each cell is written by its value's type; a column holds one type on the server, but SQLite
    // keeps any value in any column, so the type is looked at per cell (a switch, not a conversion).
    auto put = [&](lxw_row_t row, int column, const QVariant &v, bool numericText) {
        if (v.isNull())
            return;
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            if (const std::optional<double> d = sheetDouble(v.toDouble()))
                writeNumber(row, column, *d);
            return;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort: {
            const double d = v.toDouble();
            if (std::isfinite(d))
                writeNumber(row, column, d);
            return;
        }
        case QMetaType::QString: {
            // The QVariant already holds a QString here, so the text is read in place without a
            // copy.
            const QString &text = *static_cast<const QString *>(v.constData());
            // Only columns flagged numeric try the parse; text that fails to parse is written as
            // text.
            if (numericText)
                if (const std::optional<double> d = decimalText(text)) {
                    writeNumber(row, column, *d);
                    return;
                }
            writeText(row, column, text);
            return;
        }
        case QMetaType::QDate:
            // Dates and times are written as fixed-format text, not as sheet dates.
            writeText(row, column, v.toDate().toString(u"yyyy-MM-dd"_s));
            return;
        case QMetaType::QDateTime:
            writeText(row, column, v.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s));
            return;
        case QMetaType::Bool:
            writeUtf8(row, column, v.toBool() ? "是" : "否", FlagWidth);
            return;
        default:
            writeText(row, column, v.toString());
        }
    };
    // Read once, so isNumeric() is not a virtual call per cell.
    std::vector<bool> numericColumns;
    for (int c = 0; c < columns; ++c)
        numericColumns.push_back(source.isNumeric(c));

    // Captions fill row 0 and are never parsed as numbers.
    for (int c = 0; c < columns; ++c)
        put(0, c, QVariant(source.caption(c)), false);
    const int total = source.rowCount();
    lxw_row_t row = 1;
    while (!failed && source.next()) {
        for (int c = 0; c < columns; ++c)
            put(row, c, source.cell(c), numericColumns[size_t(c)]);
        ++row;
        ++result.rows;
        // Called at 500, 1000, … rows; a false return cancels, which leaves no error text.
        if (progress && (result.rows % 500) == 0 && !progress(result.rows, total)) {
            result.cancelled = true;
            break;
        }
        // Once the next row index would be the sheet's maximum, the export stops with the capacity
        // error.
        if (row >= LXW_ROW_MAX) {
            result.error = u"记录太多，超出了一张工作表的容量。"_s;
            failed = true;
        }
    }
    // Column widths are capped at 60 so one long text cannot make a column span the screen.
    for (int c = 0; c < columns; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::min(widths[size_t(c)], 60.0), nullptr);
    // The workbook is closed even after a failure, so its file is released before the part file is
    // removed.
    const lxw_error closed = workbook_close(book);
    if (failed || result.cancelled || closed != LXW_NO_ERROR) {
        QFile::remove(temp);
        if (!result.cancelled && result.error.isEmpty())
            result.error = u"无法写入文件："_s + QDir::toNativeSeparators(absolute);
        return result;
    }
    // A final call reports completion; its return value no longer matters.
    if (progress)
        progress(result.rows, result.rows);
    // Only now does the workbook take the target's name. If the rename fails, the part file is
    // removed.
    if (std::rename(tempName.constData(), QFile::encodeName(absolute).constData()) != 0) {
        QFile::remove(temp);
        result.error = u"无法写入文件："_s + QDir::toNativeSeparators(absolute);
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace XlsxExport
