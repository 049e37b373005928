/*
 * A modal dialog, owned by the attendance list, that records one leave. It lists every employee by
 * number, offers a date entry and a shift combo, and sends the chosen number, shift text and date
 * to AttendanceRecords::addLeave. If addLeave refuses, the focus goes to the field it names. On
 * success the owning list is requeried, its counts are emptied and the dialog is accepted. The
 * database, prompter and clock all come from the owning Tworklistdlg.
 */
#include "Leavedlg.h"

#include "AppContext.h"
#include "AttendanceRecords.h"
#include "AttendanceRules.h"
#include "CommandGuard.h"
#include "DateEntry.h"
#include "Placement.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "Worklistdlg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Tleavedlg::Tleavedlg(Tworklistdlg &list) : QDialog(&list), m_list(list)
{
    setObjectName(u"leavedlg"_s);
    setWindowTitle(u"请假"_s);
    setModal(true);

    // Only the number, name and sex show; the employee's other columns stay in the data set.
    ADOQuery1 = new RecordListModel(
        {{u"编号"_s, u"编号"_s, 80}, {u"姓名"_s, u"姓名"_s, 110}, {u"性别"_s, u"性别"_s, 60}}, this);
    dxDBGrid1 = new RecordGrid(u"dxDBGrid1"_s, this);
    dxDBGrid1->setRecordModel(ADOQuery1);
    // The date entry takes its date from the application's clock service.
    dxDateEdit1 = DateEntry::create(u"dxDateEdit1"_s, this, true, m_list.context().services().clock);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    ComboBox1->setMinimumWidth(140);
    auto *form = new QFormLayout;
    form->addRow(u"请假日期"_s, dxDateEdit1);
    form->addRow(u"请假班次"_s, ComboBox1);

    BitBtn1 = new QPushButton(u"确定"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(u"取消"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    BitBtn2->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dxDBGrid1, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(340, 420);

    connect(BitBtn1, &QPushButton::clicked, this, &Tleavedlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // A failed load is shown through the list's prompter; the dialog still opens, with an empty
    // grid or an empty shift combo.
    Database &db = m_list.db();
    runGuarded(
        m_list.prompter(), [&] { ADOQuery1->load(db, u"select * from 员工信息 order by 编号"_s); },
        [this] { ADOQuery1->close(); });
    dxDBGrid1->applyColumns();
    dxDBGrid1->moveTo(0);
    QStringList shifts;
    runGuarded(m_list.prompter(), [&] { shifts = AttendanceRules(db).shifts(); });
    for (const QString &s : shifts)
        ComboBox1->addItem(s.trimmed());
    // No shift is preselected, so a leave left without a chosen shift reaches addLeave as empty
    // text.
    ComboBox1->setCurrentIndex(-1);
    // When the dialog appears, the focus starts on the shift combo rather than the grid.
    onShow(*this, [this] { ComboBox1->setFocus(); });
}

Tleavedlg::~Tleavedlg() = default;

void Tleavedlg::BitBtn1Click()
{
    const int row = dxDBGrid1->currentRow();
    // With no current row, the employee number is empty; addLeave judges it.
    const QString number = row < 0 ? QString() : ADOQuery1->value(row, u"编号"_s).toString();
    const auto refusal = runGuardedFor(m_list.prompter(), [&] {
        return AttendanceRecords(m_list.db())
            .addLeave(number, ComboBox1->currentText(), DateEntry::dateOf(dxDateEdit1));
    });
    if (!refusal)
        return; // the failure was shown
    using F = AttendanceRecords::Field;
    // Maps each refused field to the widget to focus; F::None gives nullptr.
    if (showRefusal(m_list.prompter(), *refusal, [this](F field) -> QWidget * {
            switch (field) {
            case F::Shift:
                return ComboBox1;
            case F::Date:
                return dxDateEdit1;
            case F::Employee:
                return dxDBGrid1;
            case F::None:
                break;
            }
            return nullptr;
        }))
        return;
    // The counts are emptied because they were taken before this leave existed.
    m_list.requery();
    m_list.clearCounts();
    accept();
}
