/*
 * A picker for the preset redemption notes that PointsNotes stores, with its own editing panel.
 * The single grid column shows one note per row; each item keeps the note's id and its stored text
 * in item roles. 编辑 shows Panel2, whose 添加 and 修改 open a persistent line editor on one item,
 * tracked in m_pending, while buttonflag enables only 保存 and 取消. Saving writes through add or
 * change and rebuilds the grid with load, which also clears m_pending, so each path that ends an
 * edit reloads from the store. 选择 keeps the stored text of the current note in m_chosen and
 * accepts.
 */
#include "Markintroldlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "Placement.h"
#include "PointsNotes.h"

#include <QAbstractItemDelegate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A note id; 0 marks a row added in the grid that has not been stored yet.
constexpr int IdRole = Qt::UserRole;
constexpr int StoredRole = Qt::UserRole + 1; // the note as stored, whatever the entry holds

QToolButton *sideButton(QWidget *parent, const QString &name, const QString &caption, QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setMinimumWidth(64);
    return b;
}

} // namespace

Tmarkintroldlg::Tmarkintroldlg(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_prompter(context.prompter())
{
    setObjectName(u"markintroldlg"_s);
    setWindowTitle(u"预制兑换说明"_s);
    setModal(true);

    dxDBGrid1 = new QTableWidget(0, 1, this);
    dxDBGrid1->setObjectName(u"dxDBGrid1"_s);
    dxDBGrid1->horizontalHeader()->hide();
    dxDBGrid1->verticalHeader()->hide();
    dxDBGrid1->horizontalHeader()->setStretchLastSection(true);
    dxDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    dxDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // No trigger edits a cell, so typing happens only in the editor beginEdit opens.
    dxDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxDBGrid1->setWordWrap(true);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(u"Panel2"_s);
    ToolButton13 = sideButton(Panel2, u"ToolButton13"_s, u"添加"_s, QStyle::SP_FileIcon);
    ToolButton14 = sideButton(Panel2, u"ToolButton14"_s, u"修改"_s, QStyle::SP_FileDialogDetailedView);
    ToolButton15 = sideButton(Panel2, u"ToolButton15"_s, u"删除"_s, QStyle::SP_TrashIcon);
    ToolButton16 = sideButton(Panel2, u"ToolButton16"_s, u"保存"_s, QStyle::SP_DialogSaveButton);
    ToolButton17 = sideButton(Panel2, u"ToolButton17"_s, u"取消"_s, QStyle::SP_DialogCancelButton);
    auto *side = new QVBoxLayout(Panel2);
    side->setContentsMargins(0, 0, 0, 0);
    for (QToolButton *b : {ToolButton13, ToolButton14, ToolButton15, ToolButton16, ToolButton17})
        side->addWidget(b);
    side->addStretch(1);

    BitBtn1 = new QPushButton(u"编辑(&E)"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(u"选择(&S)"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    // 选择 is the default, so Enter picks the current note.
    BitBtn2->setDefault(true);
    BitBtn3 = new QPushButton(u"取消(&Q)"_s, this);
    BitBtn3->setObjectName(u"BitBtn3"_s);
    BitBtn3->setAutoDefault(false);
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3})
        b->setMinimumWidth(96);

    auto *top = new QHBoxLayout;
    top->addWidget(dxDBGrid1, 1);
    top->addWidget(Panel2);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(BitBtn1);
    bottom->addStretch(1);
    bottom->addWidget(BitBtn2);
    bottom->addWidget(BitBtn3);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    resize(440, 360);

    connect(BitBtn1, &QPushButton::clicked, this, &Tmarkintroldlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tmarkintroldlg::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tmarkintroldlg::BitBtn3Click);
    connect(ToolButton13, &QToolButton::clicked, this, &Tmarkintroldlg::ToolButton13Click);
    connect(ToolButton14, &QToolButton::clicked, this, &Tmarkintroldlg::ToolButton14Click);
    connect(ToolButton15, &QToolButton::clicked, this, &Tmarkintroldlg::ToolButton15Click);
    connect(ToolButton16, &QToolButton::clicked, this, &Tmarkintroldlg::ToolButton16Click);
    connect(ToolButton17, &QToolButton::clicked, this, &Tmarkintroldlg::ToolButton17Click);
    // The dialog starts out of editing, with the panel hidden and 添加, 修改 and 删除 enabled.
    buttonflag(true);
    Panel2->hide();
    onShow(*this, [this] { FormShow(); });
}

void Tmarkintroldlg::FormShow()
{
    load();
    Panel2->hide();
    BitBtn1->setText(u"编辑(&E)"_s);
    buttonflag(true);
}

// true: no edit is open, so 添加, 修改 and 删除 are on; false: an edit is open, so only 保存 and 取消 are
// on.
void Tmarkintroldlg::buttonflag(bool flag)
{
    ToolButton13->setEnabled(flag);
    ToolButton14->setEnabled(flag);
    ToolButton15->setEnabled(flag);
    ToolButton16->setEnabled(!flag);
    ToolButton17->setEnabled(!flag);
}

void Tmarkintroldlg::load(qint64 id, int row)
{
    // m_pending is cleared first because setRowCount(0) deletes the items it could point to.
    m_pending = nullptr;
    dxDBGrid1->setRowCount(0);
    runGuarded(m_prompter, [&] {
        const auto notes = PointsNotes(m_context.ADOConnection1()).list();
        dxDBGrid1->setRowCount(int(notes.size()));
        for (int r = 0; r < int(notes.size()); ++r) {
            auto *item = new QTableWidgetItem(notes[r].text);
            item->setData(IdRole, notes[r].id);
            item->setData(StoredRole, notes[r].text);
            // No item is editable here; beginEdit adds the flag to the one it opens.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            dxDBGrid1->setItem(r, 0, item);
            // A note found by id selects its own row. Otherwise the given row is used, clamped:
            // with 5 rows, row 7 becomes row 4, and -1 becomes row 0.
            if (id != 0 && notes[r].id == id)
                row = r;
        }
    });
    // Row heights follow the wrapped note text.
    dxDBGrid1->resizeRowsToContents();
    if (dxDBGrid1->rowCount() > 0)
        dxDBGrid1->setCurrentCell(std::clamp(row, 0, dxDBGrid1->rowCount() - 1), 0);
}

QLineEdit *Tmarkintroldlg::noteEditor() const
{
    // The open editor is found through the item's index; with no edit pending, or an editor that
    // isn't a QLineEdit, the result is null.
    return m_pending ? qobject_cast<QLineEdit *>(dxDBGrid1->indexWidget(dxDBGrid1->indexFromItem(m_pending))) : nullptr;
}

void Tmarkintroldlg::beginEdit(QTableWidgetItem *item)
{
    m_pending = item;
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    dxDBGrid1->setCurrentItem(item);
    dxDBGrid1->openPersistentEditor(item);
    if (QLineEdit *e = noteEditor()) {
        e->setFocus();
        e->selectAll();
    }
    buttonflag(false);
}

void Tmarkintroldlg::discard()
{
    // The current row is taken before the reload, so the selection stays on the same row.
    const int row = dxDBGrid1->currentRow();
    if (m_pending)
        dxDBGrid1->closePersistentEditor(m_pending);
    // Reloading drops the typing and restores the stored texts, and a newly added row with id 0
    // disappears because the store never held it.
    load(0, row);
    buttonflag(true);
}

void Tmarkintroldlg::BitBtn1Click()
{
    // The first click shows the panel; the second gives up any open edit and hides it again.
    if (Panel2->isHidden()) {
        Panel2->show();
        BitBtn1->setText(u"取消编辑(&E)"_s);
        return;
    }
    if (m_pending)
        discard();
    Panel2->hide();
    BitBtn1->setText(u"编辑(&E)"_s);
}

void Tmarkintroldlg::ToolButton13Click()
{
    // The new row goes at the end with id 0, which tells 保存 to add rather than change.
    const int row = dxDBGrid1->rowCount();
    dxDBGrid1->insertRow(row);
    auto *item = new QTableWidgetItem;
    item->setData(IdRole, qint64(0));
    dxDBGrid1->setItem(row, 0, item);
    beginEdit(item);
}

void Tmarkintroldlg::ToolButton14Click()
{
    QTableWidgetItem *item = dxDBGrid1->currentItem();
    // The guard covers an empty grid and a grid with no current item.
    if (dxDBGrid1->rowCount() == 0 || !item) {
        m_prompter.ask(Prompter::Message::warning(u"数据为空,没有可以修改的对象!"_s));
        return;
    }
    beginEdit(item);
}

void Tmarkintroldlg::ToolButton15Click()
{
    QTableWidgetItem *item = dxDBGrid1->currentItem();
    if (dxDBGrid1->rowCount() == 0 || !item) {
        m_prompter.ask(Prompter::Message::warning(u"数据为空,没有可以删除的对象!"_s));
        return;
    }
    const int row = dxDBGrid1->currentRow();
    // After removing, load(0, row) keeps the same row index: deleting row 2 of 3 selects the new
    // last row, row 1.
    runGuarded(m_prompter, [&] { PointsNotes(m_context.ADOConnection1()).remove(item->data(IdRole).toLongLong()); });
    load(0, row);
}

void Tmarkintroldlg::ToolButton16Click()
{
    if (!m_pending)
        return;
    QTableWidgetItem *item = m_pending;
    // The editor's text is pushed into the item before the editor closes, so item->text() reads
    // what was typed.
    if (QLineEdit *e = noteEditor())
        dxDBGrid1->itemDelegateForIndex(dxDBGrid1->indexFromItem(item))
            ->setModelData(e, dxDBGrid1->model(), dxDBGrid1->indexFromItem(item));
    const QString text = item->text();
    const qint64 id = item->data(IdRole).toLongLong();
    dxDBGrid1->closePersistentEditor(item);
    const Prompter::Message failed = Prompter::Message::warning(u"操作有误!"_s);
    // A new note returns the id add gives it; a changed one returns its own id when change
    // succeeds and 0 when it does not. An empty result means the guard stopped the call.
    const auto stored = runGuardedFor(m_prompter, failed, [&]() -> qint64 {
        PointsNotes notes(m_context.ADOConnection1());
        if (id == 0)
            return notes.add(text);
        return notes.change(id, text) ? id : 0;
    });
    // A failed post gives the change up, as the note is shown stored.
    const qint64 saved = stored.value_or(0);
    // The stored id selects the saved note; with 0, the current row is kept, clamped.
    load(saved, dxDBGrid1->currentRow());
    buttonflag(true);
    // The warning is shown only when the call returned 0.
    if (stored && saved == 0)
        m_prompter.ask(failed);
}

void Tmarkintroldlg::ToolButton17Click()
{
    discard();
}

void Tmarkintroldlg::BitBtn2Click()
{
    // The note as stored: a change being typed is given up.
    if (QTableWidgetItem *item = dxDBGrid1->currentItem(); item && item->data(IdRole).toLongLong() != 0)
        m_chosen = item->data(StoredRole).toString();
    // An open edit is given up before closing, so nothing typed is written.
    if (m_pending)
        discard();
    accept();
}

void Tmarkintroldlg::BitBtn3Click()
{
    // 取消 gives up an open edit too before the dialog rejects.
    if (m_pending)
        discard();
    reject();
}
