#include "Shiftcleardlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "DisplayFormat.h"
#include "Money.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "ShiftRecords.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QDateEdit *dayPicker(const QString &name, const QDate &day, QWidget *parent)
{
    auto *d = new QDateEdit(day, parent);
    d->setObjectName(name);
    d->setDisplayFormat(u"yyyy-MM-dd"_s);
    d->setCalendarPopup(true);
    d->setMinimumWidth(140);
    return d;
}

} // namespace

std::vector<ListCommand> Tshiftcleardlg::listCommands(std::function<void(TListWindow &)> find, const QString &mode)
{
    using R = ListCommand::Role;
    const auto clear = [mode](TListWindow &list) {
        Tshiftcleardlg d(list);
        d.Mode = mode;
        d.exec();
    };
    return {
        {R::Find, u"ToolButton5"_s, u"查找"_s, std::move(find)},
        {R::Refresh, u"ToolButton6"_s, u"刷新"_s},
        {R::Custom, u"ToolButton1"_s, u"数据清理"_s, clear},
        {R::First, u"ToolButton12"_s, u"第一条"_s, {}, true},
        {R::Prior, u"ToolButton14"_s, u"上一条"_s},
        {R::Next, u"ToolButton13"_s, u"下一条"_s},
        {R::Last, u"ToolButton15"_s, u"最后一条"_s},
        {R::Excel, u"ToolButton8"_s, u"Excel"_s, {}, true},
        {R::Print, u"ToolButton9"_s, u"打印报表"_s},
        {R::Exit, u"ToolButton11"_s, u"退出"_s, {}, true},
    };
}

Tshiftcleardlg::Tshiftcleardlg(TListWindow &list) : QDialog(&list), m_list(list)
{
    setObjectName(u"shiftcleardlg"_s);
    setWindowTitle(u"交班数据清理"_s);
    setModal(true);

    const QDate today = list.context().services().clock.now().date();
    GroupBox1 = new QGroupBox(u"选择所要清理数据的时间范围"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    DateTimePicker1 = dayPicker(u"DateTimePicker1"_s, today, GroupBox1);
    DateTimePicker2 = dayPicker(u"DateTimePicker2"_s, today, GroupBox1);
    auto *range = new QHBoxLayout(GroupBox1);
    range->addWidget(new QLabel(u"从"_s, GroupBox1));
    range->addWidget(DateTimePicker1, 1);
    range->addSpacing(12);
    range->addWidget(new QLabel(u"到"_s, GroupBox1));
    range->addWidget(DateTimePicker2, 1);

    SpeedButton1 = new QPushButton(u"清理"_s, this);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton2 = new QPushButton(u"取消"_s, this);
    SpeedButton2->setObjectName(u"SpeedButton2"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);

    connect(SpeedButton1, &QPushButton::clicked, this, &Tshiftcleardlg::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::reject);
}

void Tshiftcleardlg::SpeedButton1Click()
{
    const auto kind = ShiftRecords::kindOf(Mode);
    if (!kind)
        return;
    Prompter &prompter = m_list.prompter();
    if (prompter.ask(ShiftRecords::clearQuestion(*kind)) != Prompter::Ok)
        return;
    const QDate from = DateTimePicker1->date(), to = DateTimePicker2->date();
    const auto deleted = runGuardedFor(prompter, [&] { return ShiftRecords::clear(m_list.db(), *kind, from, to); });
    if (!deleted)
        return; // the failure was shown; nothing was deleted
    m_list.showRows(ShiftRecords::afterClearStatement(*kind), {});
    prompter.ask(ShiftRecords::clearedMessage());
    accept();
}

Tshiftcleardlg::BandAndTotal Tshiftcleardlg::addBandAndTotal(TListWindow &list, const QString &band, const QString &column,
                                                             const QString &totalFormat)
{
    BandAndTotal parts;
    parts.band = new QLabel(band, &list);
    parts.band->setObjectName(u"Band"_s);
    parts.band->setAlignment(Qt::AlignCenter);
    parts.band->setFrameShape(QFrame::StyledPanel);
    parts.footer = new QLabel(&list);
    parts.footer->setObjectName(u"Footer"_s);
    parts.footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    parts.footer->setContentsMargins(6, 2, 6, 2);
    if (auto *box = qobject_cast<QVBoxLayout *>(list.layout())) {
        box->insertWidget(box->indexOf(list.grid()), parts.band);
        box->addWidget(parts.footer);
    }
    QLabel *footer = parts.footer;
    auto update = [&list, footer, column, totalFormat] {
        Money total;
        for (int r = 0; r < list.rowCount(); ++r)
            total += Money::fromVariant(list.model()->value(r, column));
        footer->setText(DisplayFormat::apply(total, totalFormat));
    };
    QObject::connect(list.model(), &QAbstractItemModel::modelReset, footer, update);
    update();
    return parts;
}
