#include "XlsxExport.h"

#include "Money.h"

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
#include <cstdio>
#include <cmath>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace XlsxExport {

namespace {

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
        m_last = last < 0 || last >= columns ? columns - 1 : last;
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
    int rowCount() const override { return m_query && m_query->canFetchMore() ? -1 : m_model.rowCount(); }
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
    bool isNumeric(int column) const override { return m_numeric[size_t(column)]; }

private:
    QAbstractItemModel &m_model;
    QSqlQueryModel *m_query = nullptr;
    int m_first = 0, m_last = -1, m_row = -1;
    std::vector<bool> m_numeric;
};

// Width of a text in spreadsheet columns: a Chinese character takes about two. Counted without
// converting, since it runs for every cell.
double displayWidth(const QString &text)
{
    qsizetype wide = 0;
    for (QChar c : text)
        wide += c.unicode() >= 0x2E80 ? 1 : 0;
    return double(text.size() + wide);
}

double numberWidth(double d)
{
    const double a = std::fabs(d);
    const int whole = a < 1 ? 1 : int(std::floor(std::log10(a))) + 1;
    return whole + (d < 0 ? 1 : 0) + (a == std::floor(a) ? 0 : 3);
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
    QFile::remove(temp);
    const QByteArray tempName = QFile::encodeName(temp);
    const QByteArray tmpDir = QFile::encodeName(QFileInfo(absolute).absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char *>(tmpDir.constData());
    lxw_workbook *book = workbook_new_opt(tempName.constData(), &options);
    if (!book) {
        result.error = u"无法创建文件："_s + QDir::toNativeSeparators(absolute);
        return result;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    const int columns = source.columnCount();
    std::vector<double> widths(size_t(columns), 8.0);
    bool failed = false;
    auto writeText = [&](lxw_row_t row, int column, const QString &text) {
        if (text.isEmpty())
            return;
        if (worksheet_write_string(sheet, row, lxw_col_t(column), text.toUtf8().constData(), nullptr) != LXW_NO_ERROR)
            failed = true;
        widths[size_t(column)] = std::max(widths[size_t(column)], displayWidth(text) + 1);
    };
    auto writeNumber = [&](lxw_row_t row, int column, double d) {
        if (worksheet_write_number(sheet, row, lxw_col_t(column), d, nullptr) != LXW_NO_ERROR)
            failed = true;
        widths[size_t(column)] = std::max(widths[size_t(column)], numberWidth(d) + 1);
    };
    auto put = [&](lxw_row_t row, int column, const QVariant &v, bool numericText) {
        if (!v.isValid() || v.isNull())
            return;
        const int type = v.typeId();
        if (isNumberType(type)) {
            const double d = v.toDouble();
            // Every figure is stored at four decimals; a double read back carries binary noise beyond
            // them (9.799999999999998), which the sheet would show.
            const std::optional<Money> exact
                = type == QMetaType::Double || type == QMetaType::Float ? Money::fromDouble(d) : std::nullopt;
            if (std::isfinite(d))
                writeNumber(row, column, exact ? exact->toDouble() : d);
            return;
        }
        switch (type) {
        case QMetaType::QString: {
            const QString text = v.toString();
            if (numericText) {
                bool ok = false;
                const double d = text.toDouble(&ok);
                if (ok && std::isfinite(d)) {
                    writeNumber(row, column, d);
                    return;
                }
            }
            writeText(row, column, text);
            return;
        }
        case QMetaType::QDate:
            writeText(row, column, v.toDate().toString(u"yyyy-MM-dd"_s));
            return;
        case QMetaType::QDateTime:
            writeText(row, column, v.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s));
            return;
        case QMetaType::Bool:
            writeText(row, column, v.toBool() ? u"是"_s : u"否"_s);
            return;
        default:
            writeText(row, column, v.toString());
        }
    };

    for (int c = 0; c < columns; ++c)
        put(0, c, source.caption(c), false);
    const int total = source.rowCount();
    lxw_row_t row = 1;
    while (!failed && source.next()) {
        for (int c = 0; c < columns; ++c)
            put(row, c, source.value(c), source.isNumeric(c));
        ++row;
        ++result.rows;
        if (progress && (result.rows % 500) == 0 && !progress(result.rows, total)) {
            result.cancelled = true;
            break;
        }
        if (row >= LXW_ROW_MAX) {
            result.error = u"记录太多，超出了一张工作表的容量。"_s;
            failed = true;
        }
    }
    for (int c = 0; c < columns; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::min(widths[size_t(c)], 60.0), nullptr);
    const lxw_error closed = workbook_close(book);
    if (failed || result.cancelled || closed != LXW_NO_ERROR) {
        QFile::remove(temp);
        if (!result.cancelled && result.error.isEmpty())
            result.error = u"无法写入文件："_s + QDir::toNativeSeparators(absolute);
        return result;
    }
    if (progress)
        progress(result.rows, result.rows);
    if (std::rename(tempName.constData(), QFile::encodeName(absolute).constData()) != 0) {
        QFile::remove(temp);
        result.error = u"无法写入文件："_s + QDir::toNativeSeparators(absolute);
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace XlsxExport
