/*
 * Edits the recipe of the dish open in a TMInfordlg. The left grid lists stock from 库存表, filtered
 * by name or short code, and the right grid lists the 套餐成分 rows of DishNo. Adding and deleting go
 * through RecipeStore, and both reload the recipe list afterwards. Finishing reloads the editor's
 * own recipe and gives it the recipe's cost sum before the dialog is accepted. Every database step
 * runs inside runGuarded, so a failure is reported through the prompter and the step stops there.
 */
#include "Taocandlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "Database.h"
#include "MInfordlg.h"
#include "RecipeStore.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "SearchFilter.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Makes a text-only tool button whose object name and caption are the ones given.
QToolButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

Ttaocandlg::Ttaocandlg(AppContext &context, TMInfordlg &editor, QWidget *parent)
    : QDialog(parent), m_context(context), m_editor(editor)
{
    setObjectName(u"taocandlg"_s);
    setWindowTitle(u"添加菜品成分"_s);
    // DishNo is read only once, so later edits to the editor's number field are not seen here.
    DishNo = editor.dishNumber();

    auto *current = new QLabel(u"当前菜品:"_s, this);
    cp_name = new QLabel(editor.fullName(), this);
    cp_name->setObjectName(u"cp_name"_s);
    QFont bold = cp_name->font();
    bold.setBold(true);
    cp_name->setFont(bold);

    auto *left = new QGroupBox(u"库存清单"_s, this);
    left->setObjectName(u"GroupBox1"_s);
    stockModel = new RecordListModel({{u"货名"_s, u"货名"_s, 130},
                                      {u"存货单位"_s, u"存货单位"_s, 70},
                                      {u"进货单价"_s, u"进货单价"_s, 70, GridColumn::Kind::Money}},
                                     this);
    DBGridEh1 = new RecordGrid(u"DBGridEh1"_s, this);
    DBGridEh1->setRecordModel(stockModel);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(u"Edit1"_s);
    // The quantity starts at 1 and is set back to 1 after each add.
    Edit2 = new QLineEdit(u"1"_s, this);
    Edit2->setObjectName(u"Edit2"_s);
    Edit2->setMaximumWidth(80);
    SpeedButton1 = button(this, u"SpeedButton1"_s, u"[F4]添加"_s);
    auto *entry = new QHBoxLayout;
    entry->addWidget(new QLabel(u"名称/简码[F2]"_s, this));
    entry->addWidget(Edit1, 1);
    auto *add = new QHBoxLayout;
    add->addWidget(new QLabel(u"添加数量[F3]"_s, this));
    add->addWidget(Edit2);
    add->addWidget(SpeedButton1);
    add->addStretch(1);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->addLayout(entry);
    leftLayout->addWidget(DBGridEh1, 1);
    leftLayout->addLayout(add);

    auto *right = new QGroupBox(u"成分清单"_s, this);
    right->setObjectName(u"GroupBox2"_s);
    recipeModel = new RecordListModel({{u"名称"_s, u"名称"_s, 110},
                                       {u"单位"_s, u"单位"_s, 50},
                                       {u"数量"_s, u"数量"_s, 50},
                                       {u"类型"_s, u"类型"_s, 70},
                                       {u"单位成本"_s, u"单位成本"_s, 70, GridColumn::Kind::Money},
                                       {u"成本"_s, u"成本"_s, 70, GridColumn::Kind::Money},
                                       {u"编号"_s, u"编号"_s, 50}},
                                      this);
    DBGridEh2 = new RecordGrid(u"DBGridEh2"_s, this);
    DBGridEh2->setRecordModel(recipeModel);
    SpeedButton2 = button(this, u"SpeedButton2"_s, u"[F5]删除"_s);
    SpeedButton3 = button(this, u"SpeedButton3"_s, u"[F6]完成"_s);
    auto *done = new QHBoxLayout;
    done->addStretch(1);
    done->addWidget(SpeedButton2);
    done->addWidget(SpeedButton3);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->addWidget(DBGridEh2, 1);
    rightLayout->addLayout(done);

    auto *head = new QHBoxLayout;
    head->addWidget(current);
    head->addWidget(cp_name, 1);
    auto *panels = new QHBoxLayout;
    // The stock and recipe panels share the width 2:3.
    panels->addWidget(left, 2);
    panels->addWidget(right, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(panels, 1);
    resize(1040, 520);

    // Each shortcut calls the same slot as its button, so each slot checks its own preconditions,
    // such as having a current row.
    auto key = [this](Qt::Key k, void (Ttaocandlg::*slot)()) {
        auto *s = new QShortcut(QKeySequence(k), this);
        connect(s, &QShortcut::activated, this, slot);
    };
    key(Qt::Key_F2, &Ttaocandlg::F2Execute);
    key(Qt::Key_F3, &Ttaocandlg::F3Execute);
    key(Qt::Key_F4, &Ttaocandlg::SpeedButton1Click);
    key(Qt::Key_F5, &Ttaocandlg::SpeedButton2Click);
    key(Qt::Key_F6, &Ttaocandlg::SpeedButton3Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &Ttaocandlg::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &Ttaocandlg::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &Ttaocandlg::SpeedButton3Click);
    // Double-clicking a stock row adds it, and double-clicking a recipe row deletes it.
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &Ttaocandlg::SpeedButton1Click);
    connect(DBGridEh2, &QAbstractItemView::doubleClicked, this, &Ttaocandlg::SpeedButton2Click);
    // The stock query runs again on every keystroke.
    connect(Edit1, &QLineEdit::textChanged, this, &Ttaocandlg::filterStock);

    filterStock();
    reloadRecipe();
}

// With an empty filter it lists all stock. Otherwise the same contains pattern is bound twice, so
// a row matches on either 货名 or 简码. The grid's columns are applied again after each load.
void Ttaocandlg::filterStock()
{
    const QString f = Edit1->text().trimmed();
    runGuarded(m_context.services().prompter, [&] {
        if (f.isEmpty()) {
            stockModel->load(m_context.ADOConnection1(), u"select * from 库存表 "_s);
        } else {
            const QString pattern = SearchFilter::containsPattern(f);
            stockModel->load(m_context.ADOConnection1(),
                             u"select * from 库存表 where "_s + SearchFilter::likeCondition(u"货名"_s) + u" or "_s
                                 + SearchFilter::likeCondition(u"简码"_s),
                             {pattern, pattern});
        }
        DBGridEh1->applyColumns();
    });
}

// Rows are ordered by id, so a newly added ingredient shows up last.
void Ttaocandlg::reloadRecipe()
{
    runGuarded(m_context.services().prompter, [this] {
        recipeModel->load(m_context.ADOConnection1(), u"select * from 套餐成分 where 所属编号 = ? order by id"_s,
                          {DishNo});
        DBGridEh2->applyColumns();
    });
}

// Selecting all lets the next keystrokes replace the search text.
void Ttaocandlg::F2Execute()
{
    Edit1->setFocus();
    Edit1->selectAll();
}

void Ttaocandlg::F3Execute()
{
    Edit2->setFocus();
    Edit2->selectAll();
}

// Needs a current stock row. If the quantity does not parse, a message is shown and nothing is
// added, with the typed text left in place. The stock key column is "ID", while recipe rows use
// "id".
void Ttaocandlg::SpeedButton1Click()
{
    const int row = DBGridEh1->currentRow();
    if (row < 0)
        return;
    const QString typed = Edit2->text().trimmed();
    const auto quantity = RecipeStore::parseQuantity(typed);
    if (!quantity) {
        m_context.services().prompter.ask(RecipeStore::notANumberMessage(typed));
        return;
    }
    runGuarded(m_context.services().prompter, [&] {
        RecipeStore(m_context.ADOConnection1()).add(DishNo, stockModel->value(row, u"ID"_s).toLongLong(), *quantity);
    });
    // Reloads even when the add failed, so the list shows what is really stored.
    reloadRecipe();
    Edit2->setText(u"1"_s);
}

// Removes one recipe row by its id. Afterwards the cursor is moved back to the same row index.
void Ttaocandlg::SpeedButton2Click()
{
    const int row = DBGridEh2->currentRow();
    if (row < 0)
        return;
    runGuarded(m_context.services().prompter, [&] {
        RecipeStore(m_context.ADOConnection1()).removeOne(recipeModel->value(row, u"id"_s).toLongLong());
    });
    reloadRecipe();
    DBGridEh2->moveTo(row);
}

// The editor's recipe is reloaded before its unit cost is set. If the cost sum or setUnitCost
// fails, runGuarded returns false and the dialog stays open.
void Ttaocandlg::SpeedButton3Click()
{
    m_editor.reloadRecipe();
    if (!runGuarded(m_context.services().prompter,
                    [this] { m_editor.setUnitCost(RecipeStore(m_context.ADOConnection1()).costSum(DishNo)); }))
        return;
    accept();
}
