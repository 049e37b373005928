#include "ServicesBench.h"

#include "Prompter.h"
#include "RecordPager.h"
#include "XlsxExport.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace ServicesBench {

namespace {
const QString PageQuery = u"select 消费单号, 菜品编号, 数量, 价格 from 消费菜品明细 order by 消费单号"_s;

class SilentPrompter : public Prompter {
public:
    Button ask(const Message &) override { return Ok; }
};

template <typename F> double best(int runs, F &&f)
{
    double bestMs = std::numeric_limits<double>::max();
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        f();
        bestMs = std::min(bestMs, double(t.nsecsElapsed()) / 1e6);
    }
    return bestMs;
}

std::vector<QVariantList> table(int rows)
{
    std::vector<QVariantList> out;
    out.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i)
        out.push_back({QString::number(20230101000000LL + i), u"宫保鸡丁"_s, i % 7 + 1, 12.5 + i % 100,
                       u"大厅A%1"_s.arg(i % 40), i % 3 == 0});
    return out;
}

const QStringList Captions{u"单号"_s, u"菜品名称"_s, u"数量"_s, u"金额"_s, u"台位"_s, u"不打折"_s};
} // namespace

double firstPage(const ConnectionParams &params, int runs)
{
    Database db;
    db.open(params);
    SilentPrompter prompter;
    return best(runs, [&] {
        RecordPager pager(db, PageQuery);
        pager.PageCount = 1000;
        PageModel model;
        QString label;
        pager.show(RecordPager::First, model, label, prompter);
        if (model.rowCount() != RecordPager::PageSize)
            throw std::runtime_error("the first page is not full");
    });
}

double bareFirstPage(const ConnectionParams &params, int runs)
{
    Database db;
    db.open(params);
    QSqlDatabase c = db.connection();
    return best(runs, [&] {
        QSqlQuery q(c);
        q.setForwardOnly(true);
        q.prepare(PageQuery + u" limit ? offset ?"_s);
        q.addBindValue(1000);
        q.addBindValue(0);
        q.exec();
        std::vector<QVariantList> rows;
        while (q.next())
            rows.push_back({q.value(0), q.value(1), q.value(2), q.value(3)});
        if (rows.size() != 1000)
            throw std::runtime_error("the bare page is not full");
    });
}

double exportRows(int rows, int runs)
{
    QTemporaryDir dir;
    PageModel model;
    model.reset(Captions, table(rows));
    return best(runs, [&] {
        auto source = XlsxExport::fromModel(model);
        const XlsxExport::Result r = XlsxExport::write(dir.filePath(u"export.xlsx"_s), *source, [](int, int) { return true; });
        if (!r.ok || r.rows != rows)
            throw std::runtime_error("the export failed");
    });
}

double bareExportRows(int rows, int runs)
{
    QTemporaryDir dir;
    const std::vector<QVariantList> data = table(rows);
    const QByteArray path = QFile::encodeName(dir.filePath(u"bare.xlsx"_s));
    const QByteArray tmp = QFile::encodeName(dir.path());
    return best(runs, [&] {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = const_cast<char *>(tmp.constData());
        lxw_workbook *book = workbook_new_opt(path.constData(), &options);
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        for (int c = 0; c < Captions.size(); ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), Captions[c].toUtf8().constData(), nullptr);
        lxw_row_t r = 1;
        for (const QVariantList &row : data) {
            worksheet_write_string(sheet, r, 0, row[0].toString().toUtf8().constData(), nullptr);
            worksheet_write_string(sheet, r, 1, row[1].toString().toUtf8().constData(), nullptr);
            worksheet_write_number(sheet, r, 2, row[2].toDouble(), nullptr);
            worksheet_write_number(sheet, r, 3, row[3].toDouble(), nullptr);
            worksheet_write_string(sheet, r, 4, row[4].toString().toUtf8().constData(), nullptr);
            worksheet_write_string(sheet, r, 5, row[5].toBool() ? "是" : "否", nullptr);
            ++r;
        }
        workbook_close(book);
    });
}

} // namespace ServicesBench
