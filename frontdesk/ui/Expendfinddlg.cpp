/*
 * Searches the expense records. TFinderWindow builds the field widgets from finderConfig; the
 * constructor then adds the description phrases and appends a row of three source radio buttons to
 * the base class's grid. filter() extends the base conditions with an equality on 提款出处 whenever a
 * source other than 全部 is chosen. clearFields() puts the choice back to 全部.
 */
#include "Expendfinddlg.h"

#include "ListWindow.h"
#include "SearchFilter.h"
#include "ShiftRecords.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

FinderConfig finderConfig()
{
    using K = FinderField::Kind;
    FinderConfig f;
    f.objectName = u"expendfinddlg"_s;
    f.caption = u"支出帐目查询"_s;
    f.table = ShiftRecords::table(ShiftRecords::Kind::Expenses);
    f.order = ShiftRecords::order(ShiftRecords::Kind::Expenses);
    // The amounts take digits and ".".
    f.fields = {{u"入帐编号"_s, u"支出编号"_s, K::Text, u"Edit1"_s},
                {u"提款人"_s, u"提 款 人"_s, K::Text, u"Edit6"_s},
                {u"当班收银员"_s,
                 u"当班收银员"_s,
                 K::Choice,
                 u"ComboBox1"_s,
                 {},
                 {},
                 {},
                 u"select 姓名 from 管理员设置 order by 编号"_s},
                {u"支出说明"_s, u"支出说明"_s, K::Choice, u"ComboBox2"_s},
                {u"提款机号"_s, u"提款机号"_s, K::Text, u"Edit3"_s},
                {u"支出金额"_s, u"支出金额"_s, K::FractionRange, u"Edit4"_s, u"Edit5"_s, u"至"_s, u"元"_s},
                {u"支出日期"_s, u"支出日期"_s, K::DateRange, u"dxDateEdit1"_s, u"dxDateEdit2"_s, u"---到---"_s}};
    return f;
}

QRadioButton *radio(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QRadioButton(caption, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

Texpendfinddlg::Texpendfinddlg(TListWindow &list, const QStringList &phrases)
    : TFinderWindow(list.db(), list.prompter(), finderConfig(), list, &list)
{
    // The combo is found by the object name given in finderConfig; if it is not there, the phrases
    // are ignored.
    if (auto *memo = GroupBox1->findChild<QComboBox *>(u"ComboBox2"_s)) {
        memo->addItems(phrases);
        // No description is preselected; the combo starts blank.
        memo->setCurrentIndex(-1);
        memo->setEditText(QString());
    }
    RadioButton1 = radio(u"RadioButton1"_s, u"全部"_s, GroupBox1);
    RadioButton2 = radio(u"RadioButton2"_s, u"财务提款"_s, GroupBox1);
    RadioButton3 = radio(u"RadioButton3"_s, u"钱箱提款"_s, GroupBox1);
    RadioButton1->setChecked(true);
    // The buttons are laid out only if the base layout is a grid; filter() reads them either way.
    if (auto *grid = qobject_cast<QGridLayout *>(GroupBox1->layout())) {
        auto *sources = new QHBoxLayout;
        for (QRadioButton *b : {RadioButton1, RadioButton2, RadioButton3})
            sources->addWidget(b);
        sources->addStretch(1);
        // rowCount is the first free row below the configured fields; the buttons span columns 1
        // to 3 beside their label.
        const int row = grid->rowCount();
        grid->addWidget(new QLabel(u"提款出处"_s, GroupBox1), row, 0);
        grid->addLayout(sources, row, 1, 1, 3);
    }
}

SearchFilter Texpendfinddlg::filter() const
{
    SearchFilter f = TFinderWindow::filter();
    // 全部 adds no condition. The caption of the checked button is the value compared, so it must
    // match the stored 提款出处 text.
    for (QRadioButton *b : {RadioButton2, RadioButton3})
        if (b && b->isChecked())
            f.equals(u"提款出处"_s, b->text());
    return f;
}

void Texpendfinddlg::clearFields()
{
    // The base class clears its own fields first; then the source goes back to 全部.
    TFinderWindow::clearFields();
    if (RadioButton1)
        RadioButton1->setChecked(true);
}
