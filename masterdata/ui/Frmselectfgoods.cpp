/*
 * Shows the stock table in a two-column grid and lets the user pick one row with 确定 or a double
 * click. The pick is stored in m_chosen and the dialog accepts, so the opener reads chosen() after
 * exec returns. A cancel leaves chosen() empty.
 */
#include "Frmselectfgoods.h"

#include "CommandGuard.h"
#include "Database.h"
#include "Prompter.h"
#include "RecordGrid.h"
#include "RecordListModel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Tfrmselectfgoods::Tfrmselectfgoods(Database &db, Prompter &prompter, const QString &mode, QWidget *parent)
    : QDialog(parent), Mode(mode)
{
    setObjectName(u"frmselectfgoods"_s);
    setWindowTitle(u"选择商品"_s);
    model = new RecordListModel({{u"货名"_s, u"货名"_s, 180}, {u"存货单位"_s, u"存货单位"_s, 80}}, this);
    DBGrid1 = new RecordGrid(u"DBGrid1"_s, this);
    DBGrid1->setRecordModel(model);
    BitBtn1 = new QPushButton(u"确定"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(u"取消"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);
    resize(340, 420);

    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmselectfgoods::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &Tfrmselectfgoods::BitBtn1Click);
    // applyColumns runs after the load, inside the same guard, so a failed load skips it too.
    runGuarded(prompter, [&] {
        model->load(db, u"select * from 库存表 order by ID"_s);
        DBGrid1->applyColumns();
    });
}

void Tfrmselectfgoods::BitBtn1Click()
{
    // With no current row the click does nothing: the dialog stays open and chosen() remains
    // empty.
    const int row = DBGrid1->currentRow();
    if (row < 0)
        return;
    m_chosen = model->record(row);
    accept();
}
