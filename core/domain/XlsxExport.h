#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QAbstractItemModel;

// Writes a table as an .xlsx workbook: one sheet, the captions in row 1, one row per record from row
// 2 on; numbers as numbers, everything else as text.
namespace XlsxExport {

// A table to export, read row by row so that a large result never has to be held twice.
class Source {
public:
    virtual ~Source() = default;
    virtual int columnCount() const = 0;
    virtual QString caption(int column) const = 0;
    // Rows, if known in advance (-1: unknown); used for progress only.
    virtual int rowCount() const { return -1; }
    // Moves to the next row; false at the end.
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
    // The same value where the source holds it, without a copy per cell. The reference lasts until
    // the next call.
    virtual const QVariant &cell(int column)
    {
        m_cell = value(column);
        return m_cell;
    }
    // Columns whose text values are numbers (a server's exact decimals arrive as text).
    virtual bool isNumeric(int column) const
    {
        Q_UNUSED(column);
        return false;
    }

private:
    QVariant m_cell;
};

// The columns `first`..`last` (inclusive; -1: to the end) of a model, rows in model order. For a
// query model, the columns' database types tell which hold numbers, and every row is fetched.
std::unique_ptr<Source> fromModel(QAbstractItemModel &model, int first = 0, int last = -1);

// Progress: called with the rows written so far and the total (-1 if unknown); return false to stop.
using Progress = std::function<bool(int done, int total)>;

struct Result {
    bool ok = false;
    bool cancelled = false;
    QString error;
    int rows = 0;
};

// Writes the workbook at `path` (replacing it). On failure or cancel nothing is left at `path`.
Result write(const QString &path, Source &source, const Progress &progress = {});

} // namespace XlsxExport
