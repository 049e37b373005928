/*
 * A modal dialog with two tabs for the attendance set-up. The first tab picks a shift in
 * ComboBox1, shows that shift's start and end times and its late limit, and saves them through
 * AttendanceRules::saveRule. The second tab lists the rows of 班次设置 in DBGrid1, adds the name typed
 * in Edit2, deletes the current row, and reloads. Each database call runs inside runGuarded or
 * runGuardedFor, so a failure is shown through the prompter and the slot stops. ComboBox1 is
 * refilled from AttendanceRules::shifts() when the dialog is shown and after a shift is added; a
 * shift's rule is read only when the user picks that shift.
 */
#include "Inicheckworkdlg.h"

#include "AttendanceRules.h"
#include "CommandBar.h"
#include "CommandGuard.h"
#include "DateEntry.h"
#include "NumberKeyFilter.h"
#include "Placement.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "Services.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Reads every column of 班次设置; the grid's model shows only the 班次 column.
const QString ShiftStatement = u"select * from 班次设置"_s;

} // namespace

// Delegates to OptionalTimeEntry. An empty entry reads as an invalid QTime, which BitBtn1Click
// later uses to decide which entry gets the focus.
QTime Tinicheckworkdlg::timeOf(const QTimeEdit *entry)
{
    return OptionalTimeEntry::timeOf(entry);
}

// Passing QTime() empties the entry. ComboBox1Change does this when a shift has no stored rule.
void Tinicheckworkdlg::setTime(QTimeEdit *entry, const QTime &time)
{
    OptionalTimeEntry::setTime(entry, time);
}

Tinicheckworkdlg::Tinicheckworkdlg(Services &services, QWidget *parent) : QDialog(parent), m_services(services)
{
    setObjectName(u"inicheckworkdlg"_s);
    setWindowTitle(u"考勤设置"_s);
    setModal(true);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);

    // ---- 考勤设置 ----
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(u"TabSheet1"_s);
    GroupBox1 = new QGroupBox(u"选择班次"_s, TabSheet1);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    ComboBox1->setMinimumWidth(180);
    auto *shiftRow = new QHBoxLayout(GroupBox1);
    shiftRow->addWidget(ComboBox1, 1);

    GroupBox2 = new QGroupBox(u"上下班时间"_s, TabSheet1);
    GroupBox2->setObjectName(u"GroupBox2"_s);
    dxTimeEdit1 = OptionalTimeEntry::create(u"dxTimeEdit1"_s, GroupBox2);
    dxTimeEdit2 = OptionalTimeEntry::create(u"dxTimeEdit2"_s, GroupBox2);
    auto *times = new QFormLayout(GroupBox2);
    times->addRow(u"上班时间"_s, dxTimeEdit1);
    times->addRow(u"下班时间"_s, dxTimeEdit2);

    GroupBox3 = new QGroupBox(u"迟到时限设置"_s, TabSheet1);
    GroupBox3->setObjectName(u"GroupBox3"_s);
    // The limit starts at 60 and is passed to saveRule as raw text. A refusal whose focus is
    // LateLimit sends the user back to this entry.
    Edit1 = new QLineEdit(u"60"_s, GroupBox3);
    Edit1->setObjectName(u"Edit1"_s);
    Edit1->setMaximumWidth(80);
    Edit1->setAlignment(Qt::AlignRight);
    NumberKeyFilter::install(Edit1);
    auto *limitRow = new QHBoxLayout(GroupBox3);
    limitRow->addWidget(new QLabel(u"迟到超过"_s, GroupBox3));
    limitRow->addWidget(Edit1);
    limitRow->addWidget(new QLabel(u"分钟计旷工"_s, GroupBox3));
    limitRow->addStretch(1);

    BitBtn1 = new QPushButton(u"保存"_s, TabSheet1);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    // Enter saves the rule: Save is the default button, and Exit has autoDefault off so that Enter
    // does not close the dialog.
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(u"退出"_s, TabSheet1);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    BitBtn2->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *first = new QVBoxLayout(TabSheet1);
    first->addWidget(GroupBox1);
    first->addWidget(GroupBox2);
    first->addWidget(GroupBox3);
    first->addStretch(1);
    first->addLayout(buttons);
    PageControl1->addTab(TabSheet1, u"考勤设置"_s);

    // ---- 班次设置 ----
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(u"TabSheet2"_s);
    ToolBar1 = new CommandBar(u"ToolBar1"_s, TabSheet2);
    ToolButton1 = ToolBar1->addCommand(u"ToolButton1"_s, u" 保存 "_s, QStyle::SP_DialogSaveButton);
    ToolButton2 = ToolBar1->addCommand(u"ToolButton2"_s, u"删除"_s, QStyle::SP_TrashIcon);
    ToolButton3 = ToolBar1->addCommand(u"ToolButton3"_s, u"取消"_s, QStyle::SP_DialogCancelButton);
    ToolBar1->addGap();
    ToolButton4 = ToolBar1->addCommand(u"ToolButton4"_s, u"退出"_s, QStyle::SP_DialogCloseButton);
    // Shows one column, 班次, 200 pixels wide.
    ADOQuery1 = new RecordListModel({{u"班次"_s, u"班次"_s, 200}}, this);
    DBGrid1 = new RecordGrid(u"DBGrid1"_s, TabSheet2);
    DBGrid1->setRecordModel(ADOQuery1);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    Edit2 = new QLineEdit(TabSheet2);
    Edit2->setObjectName(u"Edit2"_s);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(u"班次"_s, TabSheet2));
    nameRow->addWidget(Edit2, 1);
    auto *second = new QVBoxLayout(TabSheet2);
    second->addWidget(ToolBar1);
    second->addWidget(DBGrid1, 1);
    second->addLayout(nameRow);
    PageControl1->addTab(TabSheet2, u"班次设置"_s);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    resize(380, 360);

    // activated fires only on a user's choice. The setCurrentIndex calls in fillShifts and
    // ToolButton1Click therefore never read a rule or overwrite the entries.
    connect(ComboBox1, &QComboBox::activated, this, &Tinicheckworkdlg::ComboBox1Change);
    connect(BitBtn1, &QPushButton::clicked, this, &Tinicheckworkdlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ToolButton1, &QToolButton::clicked, this, &Tinicheckworkdlg::ToolButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &Tinicheckworkdlg::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &Tinicheckworkdlg::ToolButton3Click);
    connect(ToolButton4, &QToolButton::clicked, this, &QDialog::reject);

    // The grid is loaded once here, and the combo is filled through onShow, so it is filled when
    // the dialog appears rather than during construction.
    loadShiftList();
    onShow(*this, [this] { fillShifts(); });
}

Tinicheckworkdlg::~Tinicheckworkdlg() = default;

void Tinicheckworkdlg::fillShifts()
{
    QStringList shifts;
    // If reading the shifts fails, the list stays empty and the combo ends up cleared.
    runGuarded(m_services.prompter, [&] { shifts = AttendanceRules(m_services.ADOConnection1).shifts(); });
    ComboBox1->clear();
    for (const QString &s : shifts)
        ComboBox1->addItem(s.trimmed());
    // No shift is preselected, so the time and limit entries keep their contents until the user
    // picks one.
    ComboBox1->setCurrentIndex(-1);
}

void Tinicheckworkdlg::loadShiftList()
{
    runGuarded(
        m_services.prompter, [&] { ADOQuery1->load(m_services.ADOConnection1, ShiftStatement); },
        [this] { ADOQuery1->close(); });
    // Runs whether or not the load succeeded; the grid's columns and first row are set up either
    // way.
    DBGrid1->applyColumns();
    DBGrid1->moveTo(0);
}

void Tinicheckworkdlg::ComboBox1Change()
{
    std::optional<AttendanceRules::Rule> rule;
    // If the read fails, the failure is shown and all three entries are left as they were.
    if (!runGuarded(m_services.prompter,
                    [&] { rule = AttendanceRules(m_services.ADOConnection1).rule(ComboBox1->currentText()); }))
        return;
    // If there is no rule for the chosen shift, both times are emptied and the limit shows
    // AttendanceRules::ProposedLateLimit instead.
    setTime(dxTimeEdit1, rule ? rule->start : QTime());
    setTime(dxTimeEdit2, rule ? rule->end : QTime());
    Edit1->setText(QString::number(rule ? rule->lateLimit : AttendanceRules::ProposedLateLimit));
}

void Tinicheckworkdlg::BitBtn1Click()
{
    // Both times are read before the save because they are needed again to pick a focus. An empty
    // entry gives an invalid QTime.
    const QTime start = timeOf(dxTimeEdit1), end = timeOf(dxTimeEdit2);
    const auto refusal = runGuardedFor(m_services.prompter, [&] {
        return AttendanceRules(m_services.ADOConnection1).saveRule(ComboBox1->currentText(), start, end, Edit1->text());
    });
    if (!refusal)
        return; // the failure was shown
    // There are two levels of result: an empty outer value means the save threw and the failure
    // was already shown; an empty inner value means the rule was saved; otherwise it holds the
    // refusal to show.
    if (const auto &r = *refusal) {
        m_services.prompter.ask(r->message);
        using F = AttendanceRules::Field;
        switch (r->focus) {
        case F::Shift:
            CommandGuard::focus(ComboBox1);
            break;
        case F::LateLimit:
            CommandGuard::focus(Edit1, true);
            break;
        case F::None:
            // A refusal that names no field is taken to be about the times. If the start time is
            // empty, the start entry gets the focus; otherwise the end entry does.
            CommandGuard::focus(!start.isValid() ? dxTimeEdit1 : dxTimeEdit2);
            break;
        }
        return;
    }
    m_services.prompter.ask(AttendanceRules::savedMessage());
}

void Tinicheckworkdlg::ToolButton1Click()
{
    const auto refusal = runGuardedFor(
        m_services.prompter, [&] { return AttendanceRules(m_services.ADOConnection1).addShift(Edit2->text()); });
    if (!refusal)
        return;
    // When showRefusal reports that it showed a refusal, the typed name is kept and the focus
    // returns to Edit2 for correction.
    if (showRefusal(m_services.prompter, *refusal)) {
        Edit2->setFocus();
        return;
    }
    loadShiftList();
    // Moves to the last row, in whatever order 班次设置 returns its rows.
    DBGrid1->moveTo(DBGrid1->rowCount() - 1);
    // The new shift is offered at once; the first one is chosen, its rule read only when a shift is chosen.
    fillShifts();
    // With no shifts, the index is set to -1. Because this is not a user choice, activated is not
    // emitted and the entries are not refreshed.
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
    Edit2->clear();
}

void Tinicheckworkdlg::ToolButton2Click()
{
    // Deleting from an empty grid only shows a warning.
    if (DBGrid1->rowCount() == 0) {
        m_services.prompter.ask(Prompter::Message::warning(u"没有可以删除的数据！"_s));
        return;
    }
    const int row = DBGrid1->currentRow();
    // With no current row (-1), the first row's shift is the one deleted.
    const QString shift = ADOQuery1->value(row < 0 ? 0 : row, u"班次"_s).toString();
    // Gone already or gone now: the list shows what is stored either way.
    runGuarded(m_services.prompter, [&] { AttendanceRules(m_services.ADOConnection1).removeShift(shift); });
    loadShiftList();
    DBGrid1->moveTo(row);
}

void Tinicheckworkdlg::ToolButton3Click()
{
    // Shifts are written as they are saved: nothing is pending, the list shows what is stored.
    const int row = DBGrid1->currentRow();
    loadShiftList();
    DBGrid1->moveTo(row);
}
