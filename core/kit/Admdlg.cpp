/*
 * A modal dialog that lists operators by number and name, with a form and a grid of rights check
 * boxes beside it. It switches between browsing and an adding or modifying state: enterBrowsing
 * and enterEditing enable the matching buttons and fields, and showCurrentRow copies the selected
 * row into the form only while browsing. Every read and write goes through OperatorStore inside
 * runGuarded, so the prompter shows any failure and the dialog carries on. After a save or delete
 * the list is reloaded from the store and a row reselected. OperatorStore decides what may be
 * deleted or saved; the dialog asks the questions and reports the outcome.
 */
#include "Admdlg.h"

#include "CommandGuard.h"
#include "DialogParts.h"
#include "Errors.h"
#include "Placement.h"
#include "Services.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Adds a named button to the bar, with its text under a standard style icon.
QToolButton *toolButton(QToolBar *bar, const QString &name, const QString &caption, QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(caption);
    b->setIcon(bar->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setMinimumWidth(56);
    bar->addWidget(b);
    return b;
}

void separator(QToolBar *bar, const QString &name)
{
    bar->addSeparator()->setObjectName(name);
}

} // namespace

// m_store is built from the two service members it is given.
TAdmdlg::TAdmdlg(Services &services, QWidget *parent)
    : QDialog(parent), m_services(services), m_store(services.ADOConnection1, services.Bast1)
{
    setObjectName(u"Admdlg"_s);
    setWindowTitle(u"管理员设置"_s);
    setModal(true);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    ToolBar1->setIconSize(QSize(24, 24));
    ToolButton1 = toolButton(ToolBar1, u"ToolButton1"_s, u"添加"_s, QStyle::SP_FileIcon);
    ToolButton2 = toolButton(ToolBar1, u"ToolButton2"_s, u"修改"_s, QStyle::SP_FileDialogDetailedView);
    ToolButton3 = toolButton(ToolBar1, u"ToolButton3"_s, u"删除"_s, QStyle::SP_TrashIcon);
    separator(ToolBar1, u"ToolButton4"_s);
    ToolButton5 = toolButton(ToolBar1, u"ToolButton5"_s, u"保存"_s, QStyle::SP_DialogSaveButton);
    ToolButton6 = toolButton(ToolBar1, u"ToolButton6"_s, u"取消"_s, QStyle::SP_DialogCancelButton);
    separator(ToolBar1, u"ToolButton7"_s);
    ToolButton8 = toolButton(ToolBar1, u"ToolButton8"_s, u"退出"_s, QStyle::SP_DialogCloseButton);

    // Starts empty; reload() fills it.
    m_model = new QStandardItemModel(0, 2, this);
    m_model->setHorizontalHeaderLabels({u"编号"_s, u"姓名"_s});
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are edited only through the form, never in the grid.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setColumnWidth(0, 70);
    DBGrid1->setMinimumWidth(210);

    GroupBox1 = new QGroupBox(u"基本设置"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    // Password fields come from DialogParts; plain fields take at most 20 characters.
    auto edit = [this](const QString &name, bool secret) {
        if (secret)
            return DialogParts::passwordEdit(GroupBox1, name);
        auto *e = new QLineEdit(GroupBox1);
        e->setObjectName(name);
        e->setMaxLength(20);
        return e;
    };
    Edit1 = edit(u"Edit1"_s, false);
    // The number is made by the program, never typed.
    Edit1->setReadOnly(true);
    // The filter puts NewNumber back into the number field when it gains focus while adding.
    Edit1->installEventFilter(this);
    Edit2 = edit(u"Edit2"_s, false);
    Edit3 = edit(u"Edit3"_s, true);
    Edit4 = edit(u"Edit4"_s, true);
    auto label = [this](const QString &name, const QString &caption, QLineEdit *buddy) {
        auto *l = new QLabel(caption, GroupBox1);
        l->setObjectName(name);
        l->setBuddy(buddy);
        return l;
    };
    auto *basics = new QGridLayout(GroupBox1);
    basics->setHorizontalSpacing(10);
    basics->addWidget(label(u"Label1"_s, u"编    号"_s, Edit1), 0, 0);
    basics->addWidget(Edit1, 0, 1);
    basics->addWidget(label(u"Label2"_s, u"登陆人员"_s, Edit2), 0, 2);
    basics->addWidget(Edit2, 0, 3);
    basics->addWidget(label(u"Label3"_s, u"口    令"_s, Edit3), 1, 0);
    basics->addWidget(Edit3, 1, 1);
    basics->addWidget(label(u"Label4"_s, u"确认口令"_s, Edit4), 1, 2);
    basics->addWidget(Edit4, 1, 3);
    basics->setColumnStretch(1, 1);
    basics->setColumnStretch(3, 1);

    GroupBox2 = new QGroupBox(u"权限类型"_s, this);
    GroupBox2->setObjectName(u"GroupBox2"_s);
    auto *rightsGrid = new QGridLayout(GroupBox2);
    rightsGrid->setHorizontalSpacing(16);
    // One box per right, four to a row. A box's object name is the right's text, which
    // tickedRights() reads back and ToolButton2Click matches against granted rights.
    const QStringList rights = OperatorStore::rights();
    constexpr int columns = 4;
    for (int i = 0; i < rights.size(); ++i) {
        auto *box = new QCheckBox(rights.at(i), GroupBox2);
        box->setObjectName(rights.at(i));
        rightsGrid->addWidget(box, i / columns, i % columns);
        rightBoxes << box;
    }
    // With 10 rights the boxes fill rows 0 to 2, and row (10 + 3) / 4 = 3 stretches to keep them
    // at the top.
    rightsGrid->setRowStretch(int((rights.size() + columns - 1) / columns), 1);

    auto *right = new QVBoxLayout;
    right->addWidget(GroupBox1);
    right->addWidget(GroupBox2, 1);
    auto *body = new QHBoxLayout;
    body->addWidget(DBGrid1);
    body->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ToolBar1);
    layout->addLayout(body, 1);
    resize(780, 400);

    connect(ToolButton1, &QToolButton::clicked, this, &TAdmdlg::ToolButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &TAdmdlg::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TAdmdlg::ToolButton3Click);
    connect(ToolButton5, &QToolButton::clicked, this, &TAdmdlg::ToolButton5Click);
    connect(ToolButton6, &QToolButton::clicked, this, &TAdmdlg::ToolButton6Click);
    connect(ToolButton8, &QToolButton::clicked, this, &TAdmdlg::ToolButton8Click);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TAdmdlg::showCurrentRow);

    // Sets the browsing layout now. FormShow, registered to run on show, loads the list.
    enterBrowsing();
    onShow(*this, [this] { FormShow(); });
}

bool TAdmdlg::eventFilter(QObject *watched, QEvent *event)
{
    // The event is passed on, not consumed, so the field still takes focus normally.
    if (watched == Edit1 && event->type() == QEvent::FocusIn && m_state == State::Adding)
        Edit1->setText(NewNumber);
    return QDialog::eventFilter(watched, event);
}

void TAdmdlg::FormShow()
{
    reload();
    enterBrowsing();
}

// Returns an empty Entry when no row is current, and so clears the form.
OperatorStore::Entry TAdmdlg::currentEntry() const
{
    const int row = currentRow();
    if (row < 0)
        return {};
    return {m_model->item(row, 0)->text(), m_model->item(row, 1)->text()};
}

int TAdmdlg::currentRow() const
{
    const QModelIndex at = DBGrid1->currentIndex();
    return at.isValid() ? at.row() : -1;
}

// If the store read fails, `entries` stays empty and the grid is cleared. The row equal to
// `select` is chosen first, otherwise `fallbackRow` clamped into range: deleting row 4 of 5 leaves
// 4 rows, and clamp(4, 0, 3) picks the new last row.
void TAdmdlg::reload(const OperatorStore::Entry &select, int fallbackRow)
{
    std::vector<OperatorStore::Entry> entries;
    runGuarded(m_services.prompter, [&] { entries = m_store.list(); });
    m_model->removeRows(0, m_model->rowCount());
    int selectRow = -1;
    for (const OperatorStore::Entry &entry : entries) {
        // The row count before the append is the index of the row being appended.
        if (entry == select)
            selectRow = m_model->rowCount();
        m_model->appendRow({new QStandardItem(entry.number), new QStandardItem(entry.name)});
    }
    if (selectRow < 0 && m_model->rowCount() > 0)
        selectRow = std::clamp(fallbackRow, 0, m_model->rowCount() - 1);
    if (selectRow >= 0)
        DBGrid1->setCurrentIndex(m_model->index(selectRow, 0));
    // Called explicitly as well, since the current row may not change and then no signal fires.
    showCurrentRow();
}

void TAdmdlg::showCurrentRow()
{
    // While adding or modifying, the form belongs to the user and is not overwritten.
    if (m_state != State::Browsing)
        return;
    const OperatorStore::Entry entry = currentEntry();
    Edit1->setText(entry.number);
    Edit2->setText(entry.name);
}

// All fields are disabled, the password fields cleared and every right unticked. A row's rights
// are shown only when it is modified; the number and name are filled from the selected row.
void TAdmdlg::enterBrowsing()
{
    m_state = State::Browsing;
    ToolButton1->setEnabled(true);
    ToolButton2->setEnabled(true);
    ToolButton3->setEnabled(true);
    ToolButton5->setEnabled(false);
    ToolButton6->setEnabled(false);
    DBGrid1->setEnabled(true);
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4})
        e->setEnabled(false);
    Edit3->clear();
    Edit4->clear();
    for (QCheckBox *box : std::as_const(rightBoxes)) {
        box->setChecked(false);
        box->setEnabled(false);
    }
    showCurrentRow();
}

// Every right starts ticked: a new operator gets all rights unless the user unticks some, and
// modifying replaces the ticks with the stored rights.
void TAdmdlg::enterEditing(State state)
{
    m_state = state;
    ToolButton1->setEnabled(false);
    ToolButton2->setEnabled(false);
    ToolButton3->setEnabled(false);
    ToolButton5->setEnabled(true);
    ToolButton6->setEnabled(true);
    DBGrid1->setEnabled(false);
    Edit1->setEnabled(true);
    Edit2->setEnabled(true);
    // The password of an existing operator changes only through "口令修改".
    Edit3->setEnabled(state == State::Adding);
    Edit4->setEnabled(state == State::Adding);
    for (QCheckBox *box : std::as_const(rightBoxes)) {
        box->setEnabled(true);
        box->setChecked(true);
    }
}

// Returns the object names of the ticked boxes, which are the rights' texts.
QStringList TAdmdlg::tickedRights() const
{
    QStringList ticked;
    for (const QCheckBox *box : rightBoxes)
        if (box->isChecked())
            ticked << box->objectName();
    return ticked;
}

// Maps the field a refusal names to the widget that shows it. The number has no entry here and
// yields nullptr.
QWidget *TAdmdlg::fieldWidget(OperatorStore::Field field) const
{
    switch (field) {
    case OperatorStore::Field::Name:
        return Edit2;
    case OperatorStore::Field::Password:
        return Edit3;
    case OperatorStore::Field::Confirmation:
        return Edit4;
    default:
        return nullptr;
    }
}

void TAdmdlg::ToolButton1Click()
{
    if (isEditing())
        return;
    // The selected row is remembered so that a failed save can reselect it.
    m_editing = currentEntry();
    enterEditing(State::Adding);
    Edit2->setFocus();
    Edit3->clear();
    Edit4->clear();
    Edit2->clear();
    NewNumber.clear();
    // After a failure there is no number to offer; the save then asks for one.
    runGuarded(m_services.prompter, [&] { NewNumber = m_store.nextNumber(); });
    Edit1->setText(NewNumber);
}

void TAdmdlg::ToolButton2Click()
{
    if (isEditing())
        return;
    const OperatorStore::Entry entry = currentEntry();
    // The rights are read before the form switches, so a failed read leaves the dialog browsing.
    if (currentRow() < 0) {
        m_services.prompter.warning(u"警告"_s, u"数据为空,没有可以修改的对象!"_s);
        return;
    }
    const auto granted = runGuardedFor(m_services.prompter, [&] { return m_store.grantedRights(entry); });
    if (!granted)
        return;
    m_editing = entry;
    enterEditing(State::Modifying);
    for (QCheckBox *box : std::as_const(rightBoxes))
        box->setChecked(granted->contains(box->objectName()));
    Edit2->setFocus();
}

void TAdmdlg::ToolButton3Click()
{
    if (isEditing())
        return;
    const int row = currentRow();
    if (row < 0)
        return;
    Prompter &prompter = m_services.prompter;
    // The rule depends on the row's position and the row count. A refusal only informs; a warning
    // needs two confirmations.
    switch (OperatorStore::deleteRule(row, m_model->rowCount())) {
    case OperatorStore::DeleteRule::Refused:
        prompter.ask(OperatorStore::onlyOperatorMessage());
        return;
    case OperatorStore::DeleteRule::WarnThenConfirm:
        if (prompter.ask(OperatorStore::firstOperatorQuestion()) != Prompter::Yes)
            return;
        break;
    case OperatorStore::DeleteRule::Confirm:
        break;
    }
    if (prompter.ask(OperatorStore::deleteQuestion()) != Prompter::Yes)
        return;
    runGuarded(prompter, [&] {
        // The outcome is reported inside the guard, because another workstation may have removed
        // the last other operator or this one already.
        switch (m_store.remove(currentEntry())) {
        case OperatorStore::RemoveResult::Removed:
            break;
        case OperatorStore::RemoveResult::LastOperator:
            prompter.ask(OperatorStore::onlyOperatorMessage());
            break;
        case OperatorStore::RemoveResult::Gone:
            prompter.ask(OperatorStore::goneDeleteMessage());
            break;
        }
    });
    // Reloads with the deleted row's index as fallback, so the selection lands on the row now at
    // that position.
    reload({}, row);
}

void TAdmdlg::ToolButton5Click()
{
    if (!isEditing())
        return;
    const bool adding = m_state == State::Adding;
    OperatorStore::Draft draft;
    // When adding, the number is the one offered. It may be empty after a failed request, and then
    // checkSave refuses it.
    draft.number = adding ? NewNumber : m_editing.number;
    draft.name = Edit2->text();
    draft.password = Edit3->text();
    draft.confirmation = Edit4->text();
    draft.granted = tickedRights();
    Prompter &prompter = m_services.prompter;
    // Nothing is written when the draft is refused; fieldWidget tells showRefusal which widget the
    // refusal concerns.
    if (showRefusal(prompter, OperatorStore::checkSave(draft, adding),
                    [this](OperatorStore::Field field) { return fieldWidget(field); }))
        return;
    if (OperatorStore::needsNoRightsConfirmation(draft, adding)
        && prompter.ask(OperatorStore::noRightsQuestion()) != Prompter::Yes)
        return;

    OperatorStore::SaveResult result = OperatorStore::SaveResult::Refused;
    // insert() may write the number it actually used into saved.number, so the new row can be
    // found by equality.
    OperatorStore::Entry saved{draft.number, draft.name.trimmed()};
    // After a failure the browse layout and the list as stored come back before it is shown.
    const bool stored = runGuarded(
        prompter, [&] { result = adding ? m_store.insert(draft, &saved.number) : m_store.update(m_editing, draft); },
        [this] {
            enterBrowsing();
            reload(m_editing);
        });
    if (!stored)
        return;
    // Browsing has to come first, since showCurrentRow ignores the reload while the dialog is
    // editing.
    enterBrowsing();
    switch (result) {
    case OperatorStore::SaveResult::Saved:
        reload(saved);
        prompter.ask(OperatorStore::savedMessage());
        break;
    // A refused save is reported as a duplicate, and the list returns to the entry being edited.
    case OperatorStore::SaveResult::Refused:
        reload(m_editing);
        prompter.ask(OperatorStore::duplicateMessage());
        break;
    case OperatorStore::SaveResult::Gone:
        reload(m_editing);
        prompter.ask(OperatorStore::goneSaveMessage());
        break;
    }
}

// Nothing is written; the form is refilled from the selected row.
void TAdmdlg::ToolButton6Click()
{
    if (!isEditing())
        return;
    enterBrowsing();
}

void TAdmdlg::ToolButton8Click()
{
    close();
}
