/*
 * Configures the purchase finder over 物品入库: seven fields are described through FinderConfig, and a
 * supplier combo is added by hand. Purchases store only the supplier's ID, so the combo offers
 * names from 供货商, and filter() turns the chosen name into a 供货商ID condition through getPro_id.
 * clearFields resets the combo together with the configured fields.
 */
#include "Instockfdlg.h"

#include "CommandGuard.h"
#include "Database.h"
#include "Errors.h"
#include "ListWindow.h"
#include "PurchaseStore.h"
#include "SearchFilter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

using namespace Qt::StringLiterals;

FinderConfig Tinstockfdlg::finderConfig()
{
    using K = FinderField::Kind;
    FinderConfig f;
    f.objectName = u"instockfdlg"_s;
    f.caption = u"入库纪录查询"_s;
    f.table = u"物品入库"_s;
    f.order = u"ID"_s;
    // The two Choice fields load their entries from 库房 and 物品类型. Each range field names two
    // widgets (from and to), a joining caption and, for 单价, a unit caption.
    f.fields
        = {{u"物品"_s, u"货    名"_s, K::Text, u"Edit1"_s},
           {u"库房"_s, u"入库库房"_s, K::Choice, u"ComboBox1"_s, {}, {}, {}, u"select 库房名 from 库房 order by ID"_s},
           {u"物品类型"_s,
            u"货品类型"_s,
            K::Choice,
            u"ComboBox2"_s,
            {},
            {},
            {},
            u"select 物品类型 from 物品类型 order by ID"_s},
           {u"经手人"_s, u"经 手 人"_s, K::Text, u"Edit8"_s},
           {u"单价"_s, u"进货单价"_s, K::FractionRange, u"Edit4"_s, u"Edit5"_s, u"至"_s, u"元"_s},
           {u"数量"_s, u"进货数量"_s, K::FractionRange, u"Edit6"_s, u"Edit7"_s, u"至"_s},
           {u"入库日期"_s, u"入库日期"_s, K::DateRange, u"dxDateEdit1"_s, u"dxDateEdit2"_s, u"到"_s}};
    return f;
}

Tinstockfdlg::Tinstockfdlg(TListWindow &list)
    : TFinderWindow(list.db(), list.prompter(), finderConfig(), list, &list), m_db(list.db())
{
    // The supplier, last: a name picked or typed, searched as the ID it stands for.
    ComboBox3 = new QComboBox(GroupBox1);
    ComboBox3->setObjectName(u"ComboBox3"_s);
    ComboBox3->setEditable(true);
    ComboBox3->setInsertPolicy(QComboBox::NoInsert);
    ComboBox3->setMinimumWidth(config().fieldWidth);
    // If loading the names fails, the combo keeps whatever was added before the failure and can
    // still be typed into.
    runGuarded(list.prompter(), [&] {
        for (const QSqlRecord &r : m_db.rows(u"select 单位名 from 供货商 order by ID"_s))
            ComboBox3->addItem(r.value(0).toString().trimmed());
    });
    // No name is chosen at first, so an untouched finder adds no supplier condition.
    ComboBox3->setCurrentIndex(-1);
    ComboBox3->setEditText(QString());
    // The label and combo go on a new row under the configured fields, the combo spanning three
    // columns. If the group's layout is not a grid, the combo is placed in no layout.
    if (auto *grid = qobject_cast<QGridLayout *>(GroupBox1->layout())) {
        auto *label = new QLabel(u"供 货 商"_s, GroupBox1);
        label->setBuddy(ComboBox3);
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(ComboBox3, row, 1, 1, 3);
    }
}

qint64 Tinstockfdlg::getPro_id() const
{
    const QString name = ComboBox3->currentText();
    // A name that SearchFilter rejects throws AppError, and the throw propagates out of filter().
    if (const QString problem = SearchFilter::textProblem(name); !problem.isEmpty())
        throw AppError(problem);
    return PurchaseStore(m_db).supplierIdOf(name);
}

SearchFilter Tinstockfdlg::filter() const
{
    SearchFilter f = TFinderWindow::filter();
    // A name no supplier has stands for 0: the purchases entered without a supplier.
    if (ComboBox3 && !ComboBox3->currentText().trimmed().isEmpty())
        f.add(u"供货商ID = ?"_s, {getPro_id()});
    return f;
}

void Tinstockfdlg::clearFields()
{
    TFinderWindow::clearFields();
    if (ComboBox3) {
        ComboBox3->setCurrentIndex(-1);
        ComboBox3->setEditText(QString());
    }
}
