/*
 * Opens a customer finder whose entries TFinderWindow builds from finderConfig, with its own
 * search taking the place of the base class's. A click on 查询 checks the six range entries for
 * whole numbers. It then reads every entry into a CustomerStore::Search, and CustomerStore turns
 * that into a SearchFilter that can include conditions on the customers' bills. The list shows the
 * rows the filter's statement returns. The dialog accepts after a search that ran, even one that
 * found nothing.
 */
#include "Cusfcdlg.h"

#include "CommandGuard.h"
#include "Cumgradefdlg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

FinderConfig finderConfig()
{
    using K = FinderField::Kind;
    FinderConfig f;
    f.objectName = u"cusfcdlg"_s;
    f.caption = u"输入查询条件"_s;
    f.table = u"顾客信息"_s;
    f.order.clear(); // the rows found come in the database's order
    // The columns of the bill conditions are not the customer's; the search below builds those.
    f.fields = {{u"顾客编号"_s, u"顾客编号"_s, K::Text, u"Edit1"_s},
                {u"顾客名"_s, u"顾客名称"_s, K::Text, u"Edit3"_s},
                {u"联系电话"_s, u"联系电话"_s, K::Text, u"Edit4"_s},
                {u"类型"_s,
                 u"类型"_s,
                 K::Choice,
                 u"ComboBox1"_s,
                 {},
                 u"至"_s,
                 {},
                 u"select 类型 from 顾客类型 order by 编号"_s},
                {u"积分"_s, u"积分"_s, K::NumberRange, u"Edit5"_s, u"Edit6"_s},
                {QString(), u"消费次数"_s, K::NumberRange, u"Edit7"_s, u"Edit2"_s},
                {QString(), u"消费金额"_s, K::NumberRange, u"Edit8"_s, u"Edit9"_s},
                {QString(), u"消费时间"_s, K::DateRange, u"dxDateEdit1"_s, u"dxDateEdit2"_s}};
    f.findName = u"BitBtn1"_s;
    f.findCaption = u"查询"_s;
    f.exitName = u"BitBtn2"_s;
    f.exitCaption = u"取消"_s;
    f.clearName = u"BitBtn3"_s;
    f.clearCaption = u"清空"_s;
    f.closeOnEmptyResult = true;
    f.clearListFirst = true;
    return f;
}

} // namespace

Tcusfcdlg::Tcusfcdlg(Tcumgradefdlg &list)
    : TFinderWindow(list.db(), list.prompter(), finderConfig(), list, &list), m_list(list)
{
    // Drops the base class's find, so a click runs only this class's search and not both.
    disconnect(findButton, &QPushButton::clicked, this, &TFinderWindow::find);
    connect(findButton, &QPushButton::clicked, this, &Tcusfcdlg::BitBtn1Click);
}

// A line edit gives its text and a combo box its current text; a name matching neither gives an
// empty string.
QString Tcusfcdlg::textOf(const QString &objectName) const
{
    if (auto *e = findChild<QLineEdit *>(objectName))
        return e->text();
    if (auto *c = findChild<QComboBox *>(objectName))
        return c->currentText();
    return {};
}

QDate Tcusfcdlg::dateOf(const QString &objectName) const
{
    auto *d = findChild<QDateEdit *>(objectName);
    // A date left at the entry's minimum counts as no condition and becomes a null QDate.
    return d && d->date() != d->minimumDate() ? d->date() : QDate();
}

// These object names must match the ones given in finderConfig; renaming an entry there without
// renaming it here makes its condition read as empty.
CustomerStore::Search Tcusfcdlg::search() const
{
    CustomerStore::Search s;
    s.number = textOf(u"Edit1"_s);
    s.name = textOf(u"Edit3"_s);
    s.phone = textOf(u"Edit4"_s);
    s.type = textOf(u"ComboBox1"_s);
    s.pointsFrom = textOf(u"Edit5"_s);
    s.pointsTo = textOf(u"Edit6"_s);
    s.countFrom = textOf(u"Edit7"_s);
    s.countTo = textOf(u"Edit2"_s);
    s.amountFrom = textOf(u"Edit8"_s);
    s.amountTo = textOf(u"Edit9"_s);
    s.from = dateOf(u"dxDateEdit1"_s);
    s.to = dateOf(u"dxDateEdit2"_s);
    return s;
}

void Tcusfcdlg::BitBtn1Click()
{
    // Failures inside the search are reported through the list's prompter instead of escaping the
    // slot.
    runGuarded(m_list.prompter(), [this] { runSearch(); });
}

void Tcusfcdlg::runSearch()
{
    Prompter &prompter = m_list.prompter();
    // A range end that does not read as a whole number (pasted text) stops the search first.
    for (const QString &name : {u"Edit5"_s, u"Edit6"_s, u"Edit7"_s, u"Edit2"_s, u"Edit8"_s, u"Edit9"_s}) {
        auto *edit = findChild<QLineEdit *>(name);
        bool ok = true;
        // An empty entry passes; "12" passes, while "1.5" or "abc" fails. This holds for the
        // amount range too, which accepts only whole numbers.
        if (!edit->text().trimmed().isEmpty())
            edit->text().trimmed().toLongLong(&ok);
        if (!ok) {
            prompter.error(u"错误"_s, u"“"_s + edit->text().trimmed() + u"”不是有效的数值"_s);
            CommandGuard::focus(edit, true);
            return;
        }
    }
    if (!textsAreSearchable())
        return;
    m_list.closeRows();
    const SearchFilter f = CustomerStore::searchFilter(search());
    if (f.isEmpty()) {
        prompter.information(u"提示"_s, NoConditionText);
        return;
    }
    // A negative count means the list reported the failure itself, so the dialog stays open.
    const int found = m_list.showRows(f.statement(config().table), f.values());
    if (found < 0)
        return; // the failure was shown
    // Nothing found is reported, but the dialog still closes.
    if (found == 0)
        prompter.information(u"提示"_s, NothingFoundText);
    accept();
}
