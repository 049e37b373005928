/*
 * Runs a modal form that either adds follow-up visits one after another or changes one stored
 * visit, then requeries the owning visit list. The list opens it in one of two ways. For a new
 * visit it calls ButtonFlag(false), ResetSex and startNew; for an edit it calls load. It then runs
 * exec. In add mode each save stores the visit and swaps the buttons, so 下一条 must clear the form
 * before another save. In edit mode a save updates the row, reports whether it still existed and
 * closes. The database and the prompter both come from the list.
 */
#include "Visitadlg.h"

#include "CommandGuard.h"
#include "CustomerWidgets.h"
#include "Database.h"
#include "DateEntry.h"
#include "Errors.h"
#include "Visitdlg.h"
#include "Visits.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Time text is parsed and printed in this 24-hour form, which matches the 99:99:99 input mask. An
// entry that is not a full time does not parse and yields an invalid QTime.
const QString TimeFormat = u"hh:mm:ss"_s;

} // namespace

// The dialog is parented to the list, so it is destroyed with the list at the latest and always
// works against that list's database.
Tvisitadlg::Tvisitadlg(Tvisitdlg &list) : QDialog(&list), m_list(list)
{
    setObjectName(u"visitadlg"_s);
    setWindowTitle(u"添加客户回访纪录"_s);
    setModal(true);

    dxDBEdit1 = new QLineEdit(this);
    dxDBEdit1->setObjectName(u"dxDBEdit1"_s);
    dxDBEdit1->setMaxLength(50);
    RadioButton1 = new QRadioButton(u"男"_s, this);
    RadioButton1->setObjectName(u"RadioButton1"_s);
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(u"女"_s, this);
    RadioButton2->setObjectName(u"RadioButton2"_s);
    dxDBDateEdit1 = DateEntry::create(u"dxDBDateEdit1"_s, this, true);
    dxTimeEdit1 = new QLineEdit(this);
    dxTimeEdit1->setObjectName(u"dxTimeEdit1"_s);
    dxTimeEdit1->setInputMask(u"99:99:99;_"_s);
    dxDBMemo1 = new QPlainTextEdit(this);
    dxDBMemo1->setObjectName(u"dxDBMemo1"_s);
    dxDBMemo1->setTabChangesFocus(true);

    auto *sex = new QHBoxLayout;
    sex->addWidget(RadioButton1);
    sex->addWidget(RadioButton2);
    sex->addStretch(1);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(u"客户名称"_s, dxDBEdit1);
    form->addRow(u"性别"_s, sex);
    form->addRow(u"回访日期"_s, dxDBDateEdit1);
    form->addRow(u"回访时间"_s, dxTimeEdit1);
    form->addRow(u"客户意见"_s, dxDBMemo1);

    BitBtn1 = CustomerWidgets::button(this, u"BitBtn1"_s, u"下一条"_s);
    BitBtn2 = CustomerWidgets::button(this, u"BitBtn2"_s, u"保存"_s);
    BitBtn2->setDefault(true);
    BitBtn3 = CustomerWidgets::button(this, u"BitBtn3"_s, u"退出"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(buttons);
    resize(440, 340);

    // Both command buttons run inside runGuarded with the list's prompter. 退出 only rejects.
    Prompter &prompter = list.prompter();
    connect(BitBtn1, &QPushButton::clicked, this,
            [this, &prompter] { runGuarded(prompter, [this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this,
            [this, &prompter] { runGuarded(prompter, [this] { BitBtn2Click(); }); });
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
}

// Pass true after an add has been stored, so the same visit can't be saved twice. Pass false while
// a visit is being typed.
void Tvisitadlg::ButtonFlag(bool flag)
{
    BitBtn1->setEnabled(flag);
    BitBtn2->setEnabled(!flag);
}

void Tvisitadlg::ResetSex()
{
    RadioButton1->setChecked(true);
}

// Resetting m_id to 0 matters because an add-mode save takes its id from Visits::add. The empty
// date is what DateEntry shows as its lowest date.
void Tvisitadlg::startNew()
{
    m_id = 0;
    dxDBEdit1->clear();
    DateEntry::setDate(dxDBDateEdit1, {});
    dxTimeEdit1->clear();
    dxDBMemo1->clear();
    dxDBEdit1->setFocus();
}

// Puts the form into edit mode before filling it: 下一条 is hidden, 退出 reads 取消 and only 保存 is
// enabled. Any sex other than a trimmed 女 selects 男, and a stored time not in hh:mm:ss leaves the
// time field empty.
void Tvisitadlg::load(const QSqlRecord &visit)
{
    Mode = u"edit"_s;
    BitBtn1->hide();
    BitBtn3->setText(u"取消"_s);
    ButtonFlag(false);
    m_id = visit.value(u"ID"_s).toLongLong();
    dxDBEdit1->setText(visit.value(u"客户名"_s).toString());
    if (visit.value(u"性别"_s).toString().trimmed() == u"女"_s)
        RadioButton2->setChecked(true);
    else
        RadioButton1->setChecked(true);
    const QDate day = visit.value(u"回访日期"_s).toDate();
    DateEntry::setDate(dxDBDateEdit1, day);
    const QTime time = QTime::fromString(visit.value(u"回访时间"_s).toString().trimmed(), TimeFormat);
    dxTimeEdit1->setText(time.isValid() ? time.toString(TimeFormat) : QString());
    dxDBMemo1->setPlainText(visit.value(u"客户意见"_s).toString());
}

// Begins the next visit after a saved one: sex goes back to 男, 保存 is enabled again and the fields
// are cleared.
void Tvisitadlg::BitBtn1Click()
{
    ResetSex();
    ButtonFlag(false);
    startNew();
}

void Tvisitadlg::BitBtn2Click()
{
    Visits::Visit v;
    v.customer = dxDBEdit1->text();
    v.sex = RadioButton1->isChecked() ? u"男"_s : u"女"_s;
    v.day = DateEntry::dateOf(dxDBDateEdit1);
    v.time = QTime::fromString(dxTimeEdit1->text(), TimeFormat);
    v.opinion = dxDBMemo1->toPlainText();
    Prompter &prompter = m_list.prompter();
    // Maps the field that Visits::check names to the widget to focus. Field::None has no widget
    // and gives null.
    const auto widgetOf = [this](Visits::Field f) -> QWidget * {
        switch (f) {
        case Visits::Field::Customer:
            return dxDBEdit1;
        case Visits::Field::Day:
            return dxDBDateEdit1;
        case Visits::Field::Time:
            return dxTimeEdit1;
        case Visits::Field::None:
            break;
        }
        return nullptr;
    };
    // A true result means check refused the visit, so nothing is written.
    if (showRefusal(prompter, Visits::check(v), widgetOf))
        return;
    const bool editing = Mode == u"edit"_s;
    // A result with no value means the write failed and the form stays as it was. In add mode the
    // new id goes into m_id and the result is always true, since there is no existing row that
    // could have vanished.
    const auto stored = runGuardedFor(
        prompter, Prompter::Message::error(u"数据库出现异常，存储失败！请您检查数据库是否损坏！"_s), [&] {
            if (editing)
                return Visits::change(m_list.db(), m_id, v);
            m_id = Visits::add(m_list.db(), v);
            return true;
        });
    if (!stored)
        return;
    const bool found = *stored;
    // A new visit is shown by requerying the list, and the dialog stays open for the next one.
    if (!editing) {
        m_list.requery();
        ButtonFlag(true);
        return;
    }
    // change returning false means no row has m_id any more, because another user deleted it
    // meanwhile.
    if (found)
        prompter.information(u"提示"_s, u"数据修改成功！"_s);
    else
        prompter.warning(u"警告"_s, u"该记录已被删除，无法修改！"_s);
    m_list.requery();
    accept();
}
