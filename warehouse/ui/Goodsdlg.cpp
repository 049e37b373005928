/*
 * Offers the rows of 库存表 in a modal picker that narrows as the filter text changes. Each change
 * builds a LIKE condition over name and type and reloads the model through open. 确定 or a double
 * click turns the current row into a Taken through takenFrom, according to Mode, and then accepts.
 * The opener reads taken() after exec.
 */
#include "Goodsdlg.h"

#include "CommandGuard.h"
#include "Database.h"
#include "Errors.h"
#include "Money.h"
#include "Prompter.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "SearchFilter.h"
#include "Services.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Tgoodsdlg::Tgoodsdlg(Services &services, const QString &mode, QWidget *parent)
    : QDialog(parent), Mode(mode), m_services(services)
{
    setObjectName(u"goodsdlg"_s);
    setWindowTitle(u"已存物品"_s);
    setModal(true);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(u"Edit1"_s);
    auto *label = new QLabel(u"输入过滤条件："_s, this);
    label->setBuddy(Edit1);

    // Only name, type and price are shown. The queries select every column, so takenFrom can also
    // read 存货库房 and 存货单位 from the row.
    ADOQuery1 = new RecordListModel({{u"货名"_s, u"货名"_s, 150},
                                     {u"货品类型"_s, u"货品类型"_s, 100},
                                     {u"进货单价"_s, u"进货单价"_s, 80, GridColumn::Kind::Money, u"0.00"_s}},
                                    this);
    ADOQuery1->setObjectName(u"ADOQuery1"_s);
    DBGrid1 = new RecordGrid(u"DBGrid1"_s, this);
    DBGrid1->setRecordModel(ADOQuery1);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    BitBtn1 = new QPushButton(u"确定"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(u"取消"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);

    auto *filter = new QHBoxLayout;
    filter->addWidget(label);
    filter->addWidget(Edit1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);
    resize(420, 420);

    connect(Edit1, &QLineEdit::textChanged, this, &Tgoodsdlg::Edit1Change);
    connect(BitBtn1, &QPushButton::clicked, this, &Tgoodsdlg::BitBtn1Click);
    // A double click on a row does the same as 确定.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &Tgoodsdlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // The first load lists all stock ordered by name.
    open(u"select * from 库存表 order by 货名"_s, {});
}

void Tgoodsdlg::open(const QString &sql, const QVariantList &values)
{
    // When the load fails, the second callback closes the model. The columns are applied and row 0
    // made current either way.
    runGuarded(
        m_services.prompter, [&] { ADOQuery1->load(m_services.ADOConnection1, sql, values); },
        [this] { ADOQuery1->close(); });
    DBGrid1->applyColumns();
    DBGrid1->moveTo(0);
}

void Tgoodsdlg::Edit1Change()
{
    // The name or the goods type contains the text; no order, as the database returns them.
    const auto pattern
        = runGuardedFor(m_services.prompter, [this] { return SearchFilter::containsPattern(Edit1->text()); });
    // With no pattern the text could not be turned into one, and the list stays as it was.
    if (!pattern)
        return;
    // The same pattern is bound twice, once for each LIKE placeholder.
    open(u"select * from 库存表 where "_s + SearchFilter::likeCondition(u"货名"_s) + u" or "_s
             + SearchFilter::likeCondition(u"货品类型"_s),
         {*pattern, *pattern});
}

Tgoodsdlg::Taken Tgoodsdlg::takenFrom(const QString &mode, const QSqlRecord &row)
{
    Taken t;
    // An empty record, when no row is current, still yields a Taken. goods stays unset, and in
    // instocka mode the other four become empty strings.
    const bool hasRow = !row.isEmpty();
    if (hasRow)
        t.goods = row.value(u"货名"_s).toString();
    // Any other mode, stockedit among them, takes only the name.
    if (mode == u"instocka"_s) {
        // The price is written with two decimals, for example 12.5 becomes "12.50".
        t.unitPrice = hasRow ? Money::fromVariant(row.value(u"进货单价"_s)).format(u"0.00"_s) : QString();
        t.goodsType = hasRow ? row.value(u"货品类型"_s).toString() : QString();
        t.warehouse = hasRow ? row.value(u"存货库房"_s).toString() : QString();
        t.unit = hasRow ? row.value(u"存货单位"_s).toString() : QString();
    }
    return t;
}

void Tgoodsdlg::BitBtn1Click()
{
    const int row = DBGrid1->currentRow();
    // currentRow is negative when no row is current; an empty record is passed then.
    m_taken = takenFrom(Mode, row < 0 ? QSqlRecord() : ADOQuery1->record(row));
    // m_taken is set before accept, so taken() holds it once exec returns Accepted.
    accept();
}
