/*
 * Moves the board's selected table to a free one. The window shows the source table's name and
 * fills the choice box with the free tables read from the database. On 换台 it hands
 * TableMoves::changeTable the chosen name and the source captured when the board opened the
 * window. A refusal reloads the board and the free list and keeps the window open. Success
 * rebuilds the board, refreshes its list, announces the move and closes the window.
 */
#include "Changedlg.h"

#include "AppContext.h"
#include "Board.h"
#include "CommandGuard.h"
#include "Placement.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The window is parented to the board's window and has only a title, a close button and a system
// menu.
Tchangedlg::Tchangedlg(AppContext &context, Board &main, TableMoves::ChangeSource source)
    : QDialog(main.boardWindow(),
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint),
      m_context(context), m_main(main), m_source(std::move(source))
{
    setObjectName(u"changedlg"_s);
    setWindowTitle(u"换台"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);

    GroupBox1 = new QGroupBox(u"台位信息"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(u"Edit1"_s);
    Edit1->setReadOnly(true);
    Edit1->setMinimumWidth(180);
    DBLookupComboBox1 = new QComboBox(GroupBox1);
    DBLookupComboBox1->setObjectName(u"DBLookupComboBox1"_s);
    DBLookupComboBox1->setMinimumWidth(180);
    DBLookupComboBox1->setMaxVisibleItems(15);
    auto *form = new QFormLayout(GroupBox1);
    form->setContentsMargins(16, 14, 16, 14);
    form->setVerticalSpacing(12);
    form->addRow(u"所在台位"_s, Edit1);
    form->addRow(u"可换台位"_s, DBLookupComboBox1);

    SpeedButton1 = new QPushButton(u"换台"_s, this);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton2 = new QPushButton(u"取消"_s, this);
    SpeedButton2->setObjectName(u"SpeedButton2"_s);
    for (QPushButton *b : {SpeedButton1, SpeedButton2}) {
        b->setMinimumSize(88, 30);
        b->setAutoDefault(false);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addSpacing(12);
    buttons->addWidget(SpeedButton2);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(12);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(SpeedButton1, &QPushButton::clicked, this, &Tchangedlg::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &Tchangedlg::SpeedButton2Click);
    onShow(*this, [this] { FormShow(); });
}

void Tchangedlg::FormShow()
{
    Edit1->setText(m_source.tableName);
    openFreeTables();
    DBLookupComboBox1->setFocus();
}

void Tchangedlg::openFreeTables()
{
    DBLookupComboBox1->clear();
    runGuarded(m_context.prompter(),
               [&] { DBLookupComboBox1->addItems(TableMoves::freeTables(m_context.ADOConnection1())); });
    // No table is preselected, so the user must choose one. If reading the free tables failed, the
    // box stays empty.
    DBLookupComboBox1->setCurrentIndex(-1);
}

void Tchangedlg::SpeedButton1Click()
{
    Prompter &prompter = m_context.prompter();
    // Index -1 means nothing is chosen, which gives an empty target and the no-target prompt.
    const QString target = DBLookupComboBox1->currentIndex() < 0 ? QString() : DBLookupComboBox1->currentText();
    if (target.isEmpty()) {
        prompter.ask(TableMoves::noTargetMessage());
        DBLookupComboBox1->setFocus();
        return;
    }
    const auto changed = runGuardedFor(
        prompter, [&] { return TableMoves::changeTable(m_context.ADOConnection1(), m_source, target); });
    // An empty result means the move threw and the error was already reported, so the window stays
    // open.
    if (!changed)
        return;
    if (showRefusal(prompter, changed->refusal)) {
        // Another workstation changed one of the tables: the board and the list show them as they are now.
        m_main.RebuildTableBoard();
        openFreeTables();
        return;
    }
    m_main.RebuildTableBoard();
    m_main.ListView1Change();
    m_main.announceChange(prompter, changed->done);
    // Accepting closes the window, which then deletes itself through WA_DeleteOnClose.
    accept();
}

void Tchangedlg::SpeedButton2Click()
{
    reject();
}
