/*
 * Shows the shift table in a list window. listConfig describes its grid columns, toolbar commands
 * and printed report; the find command opens Tshiftfinddlg, and the clean-up command opens
 * Tshiftcleardlg in the shift mode. The window adds a footer that totals 当班营利额 and 开单数 over the
 * rows the model holds, recomputed after every model reset.
 */
#include "Shiftlistdlg.h"

#include "DisplayFormat.h"
#include "Money.h"
#include "RecordListModel.h"
#include "ShiftRecords.h"
#include "Shiftcleardlg.h"
#include "Shiftfinddlg.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A display mask with a positive and a negative section separated by ';', each with a thousands
// separator and two decimals.
const QString Yuan = u"￥,0.00;-￥,0.00"_s;

// A money column of the report: the amount and "元".
ReportColumn yuanLine(const QString &field, const QString &caption)
{
    // The formatter captures the field name by value, so the column stays valid after yuanLine
    // returns.
    return {QString(),
            caption,
            GridColumn::Kind::Text,
            QString(),
            1,
            [field](const QSqlRecord &row) -> QString {
                return DisplayFormat::yuan(row.value(field)); }};
}

ListWindowConfig listConfig()
{
    using K = GridColumn::Kind;
    using Kind = ShiftRecords::Kind;
    ListWindowConfig c;
    c.objectName = u"shiftlistdlg"_s;
    c.caption = u"交班记录明细"_s;
    c.table = ShiftRecords::table(Kind::Shifts);
    c.order = ShiftRecords::order(Kind::Shifts);
    c.fullStatement = ShiftRecords::listStatement(Kind::Shifts);
    c.columns = {{u"编号"_s, u"编号"_s, 70},
                 {u"当班日期"_s, u"当班日期"_s, 90, K::Date},
                 {u"收银员"_s, u"收银员"_s, 80},
                 {u"客户机编号"_s, u"客户机编号"_s, 90},
                 {u"当班时间"_s, u"当班时间"_s, 75},
                 {u"是否交班"_s, u"是否交班"_s, 65, K::Check},
                 {u"交班时间"_s, u"交班时间"_s, 75},
                 {u"当班时钱箱初始金额"_s, u"当班时金额"_s, 95, K::Money, Yuan},
                 {u"提款金额"_s, u"提款金额"_s, 90, K::Money, Yuan},
                 {u"交班时钱箱余额"_s, u"交班时金额"_s, 95, K::Money, Yuan},
                 {u"当班营利额"_s, u"当班营利额"_s, 100, K::Money, Yuan},
                 {u"开单数"_s, u"开单数"_s, 60, K::Number, u"0"_s},
                 {u"是否结款"_s, u"是否结款"_s, 65, K::Check},
                 {u"结款人"_s, u"结款人"_s, 80},
                 {u"结款日期"_s, u"结款日期"_s, 90, K::Date},
                 {u"结款时间"_s, u"结款时间"_s, 75}};
    c.toolbar = ListWindowConfig::Toolbar::Records;
    c.findCommand = [](TListWindow &w) {
        // The cast guards the call: for any other window class the find command does nothing.
        if (auto *d = qobject_cast<Tshiftlistdlg *>(&w))
            d->ToolButton5Click();
    };
    c.cleanUpCommand = [](TListWindow &w) { Tshiftcleardlg::open(w, ShiftRecords::modeOf(Kind::Shifts)); };
    c.keyColumns = {u"编号"_s};
    c.exportName = c.caption;

    ReportForm r;
    r.title = u"交班明细表"_s;
    r.columns = {{u"编号"_s, u"编号"_s},
                 {u"客户机编号"_s, u"收银机号"_s},
                 {u"交班时间"_s, u"交班时间"_s},
                 {u"收银员"_s, u"收银员"_s},
                 {u"当班时间"_s, u"当班时间"_s},
                 {u"当班日期"_s, u"当班日期"_s, K::Date},
                 yuanLine(u"当班时钱箱初始金额"_s, u"当班时钱箱金额"_s),
                 yuanLine(u"交班时钱箱余额"_s, u"交班时钱箱余额"_s),
                 {u"开单数"_s, u"当班开单数"_s, K::Number, u"0"_s},
                 yuanLine(u"当班营利额"_s, u"当班时营利额"_s),
                 yuanLine(u"提款金额"_s, u"当班时提款金额"_s)};
    r.printTime = true;
    r.landscape = true;
    c.report = r;
    return c;
}

} // namespace

Tshiftlistdlg::Tshiftlistdlg(AppContext &context, QWidget *parent) : TListWindow(context, listConfig(), parent)
{
    Footer = new QLabel(this);
    Footer->setObjectName(u"Footer"_s);
    Footer->setContentsMargins(6, 2, 6, 2);
    layout()->addWidget(Footer);
    // Every model reset recomputes the footer. The direct call covers rows loaded before this
    // connection existed.
    connect(model(), &QAbstractItemModel::modelReset, this, &Tshiftlistdlg::updateFooter);
    updateFooter();
}

void Tshiftlistdlg::updateFooter()
{
    Money takings;
    qint64 bills = 0;
    for (int r = 0; r < rowCount(); ++r) {
        // Example: rows with 当班营利额 100 and 50.5 and 开单数 3 and 4 give "合计:2", a total of 150.5
        // formatted with the Yuan mask, and 7. A null 开单数 counts as 0 through toLongLong.
        takings += Money::fromVariant(model()->value(r, u"当班营利额"_s));
        bills += model()->value(r, u"开单数"_s).toLongLong();
    }
    Footer->setText(u"合计:"_s + QString::number(rowCount()) + u"        当班营利额 "_s
                    + DisplayFormat::apply(takings, Yuan) + u"        开单数 "_s + QString::number(bills));
}

void Tshiftlistdlg::ToolButton5Click()
{
    Tshiftfinddlg finder(*this);
    finder.exec();
}
