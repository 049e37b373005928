/*
 * Builds the dish editor dialog: a form for one dish, a grid of that dish's recipe rows, and
 * buttons to save, start the next new dish or leave. After construction the owner calls
 * startAdding or startModifying, and from then on m_original tells a change (non-empty) from an
 * addition. Saving goes through DishStore, and on success the owning TMInputdlg list is requeried
 * and moved to the right row. recipeModel holds the rows of the number in m_recipeNumber.
 * discardUnsaved removes rows still unsaved and is guarded by m_discarded, which reloadRecipe
 * re-arms.
 */
#include "MInfordlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "Database.h"
#include "Frmselectfgoods.h"
#include "MInputdlg.h"
#include "NumberKeyFilter.h"
#include "RecipeStore.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "Taocandlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Editable so a value missing from the list can be typed; NoInsert keeps typed text out of the
// items, so the drop-down only ever shows what fillLists loaded.
QComboBox *pickList(QWidget *parent, const QString &name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// Turns a stored amount into DishStore's plain price text, the same form setUnitCost writes into
// the cost edit.
QString moneyText(const QVariant &v)
{
    return DishStore::plainPrice(Money::fromVariant(v));
}

} // namespace

// Only builds the widgets and fills the pick lists; the dish number and field values arrive later
// through startAdding or startModifying.
TMInfordlg::TMInfordlg(AppContext &context, TMInputdlg &list, QWidget *parent)
    : QDialog(parent), m_context(context), m_list(list)
{
    setObjectName(u"MInfordlg"_s);
    setWindowTitle(u"菜品信息设置"_s);

    GroupBox1 = new QGroupBox(u"菜品信息"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    auto *form = new QFormLayout(GroupBox1);
    auto edit = [this](const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        return e;
    };
    DBEdit1 = edit(u"DBEdit1"_s);
    DBEdit2 = edit(u"DBEdit2"_s);
    DBEdit3 = edit(u"DBEdit3"_s);
    dxCurrencyEdit1 = edit(u"dxCurrencyEdit1"_s);
    DBEdit4 = edit(u"DBEdit4"_s);
    // Only the cost and price edits get the number key filter; the number and name edits accept
    // any text.
    NumberKeyFilter::install(dxCurrencyEdit1, {true, false});
    NumberKeyFilter::install(DBEdit4, {true, false});
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton1->setText(u"…"_s);
    SpeedButton1->setToolTip(u"选择商品"_s);
    ComboBox2 = pickList(this, u"ComboBox2"_s);
    ComboBox1 = pickList(this, u"ComboBox1"_s);
    ComboBox3 = pickList(this, u"ComboBox3"_s);
    CheckBox1 = new QCheckBox(u"本菜品不参与打折优惠"_s, this);
    CheckBox1->setObjectName(u"CheckBox1"_s);

    auto *nameLine = new QHBoxLayout;
    nameLine->setSpacing(2);
    nameLine->addWidget(DBEdit2, 1);
    nameLine->addWidget(SpeedButton1);
    form->addRow(u"菜品编号"_s, DBEdit1);
    form->addRow(u"菜品全名"_s, nameLine);
    form->addRow(u"菜品简称"_s, DBEdit3);
    form->addRow(u"大    类"_s, ComboBox2);
    form->addRow(u"单    位"_s, ComboBox1);
    form->addRow(u"小    类"_s, ComboBox3);
    form->addRow(u"单位成本"_s, dxCurrencyEdit1);
    form->addRow(u"销售单价"_s, DBEdit4);
    form->addRow(CheckBox1);

    BitBtn4 = new QPushButton(u"添加菜品成分"_s, this);
    BitBtn4->setObjectName(u"BitBtn4"_s);
    recipeModel = new RecordListModel({{u"名称"_s, u"名称"_s, 110},
                                       {u"类型"_s, u"类型"_s, 80},
                                       {u"单位"_s, u"单位"_s, 50},
                                       {u"单位成本"_s, u"单位成本"_s, 70, GridColumn::Kind::Money},
                                       {u"数量"_s, u"数量"_s, 50},
                                       {u"成本"_s, u"成本"_s, 70, GridColumn::Kind::Money}},
                                      this);
    DBGridEh1 = new RecordGrid(u"DBGridEh1"_s, this);
    DBGridEh1->setRecordModel(recipeModel);

    BitBtn3 = new QPushButton(u"下一条"_s, this);
    BitBtn3->setObjectName(u"BitBtn3"_s);
    BitBtn1 = new QPushButton(u"保存"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn2 = new QPushButton(u"退出"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    // With auto-default off on every button there is no default button, so Enter typed in a field
    // presses none of them.
    for (QPushButton *b : {BitBtn4, BitBtn3, BitBtn1, BitBtn2})
        b->setAutoDefault(false);

    auto *recipeLine = new QHBoxLayout;
    recipeLine->addWidget(BitBtn4);
    recipeLine->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(recipeLine);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(buttons);
    resize(520, 640);

    // A fresh editor can save at once; 下一条 stays off until a new dish has been saved.
    BitBtn1->setEnabled(true);
    BitBtn3->setEnabled(false);
    dxCurrencyEdit1->setText(u"0"_s);

    // Both the full name and the short code call followName, so any change to either sets the
    // short code back to the one derived from the full name.
    connect(DBEdit2, &QLineEdit::textChanged, this, &TMInfordlg::followName);
    connect(DBEdit3, &QLineEdit::textChanged, this, &TMInfordlg::followName);
    connect(SpeedButton1, &QToolButton::clicked, this, &TMInfordlg::SpeedButton1Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TMInfordlg::BitBtn4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TMInfordlg::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TMInfordlg::BitBtn3Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TMInfordlg::BitBtn2Click);
    fillLists();
}

TMInfordlg::~TMInfordlg()
{
    // Destroyed with its owner without being closed: the unsaved rows still go.
    discardUnsaved();
}

// Units and both category lists come from one guarded query; if it fails the lists stay empty and
// the prompter reports it.
void TMInfordlg::fillLists()
{
    runGuarded(m_context.services().prompter, [this] {
        const DishStore::PickLists lists = DishStore(m_context.ADOConnection1(), m_context.Bast1()).pickLists();
        ComboBox1->addItems(lists.units);
        ComboBox2->addItems(lists.bigCategories);
        ComboBox3->addItems(lists.smallCategories);
    });
    // Blanked afterwards because adding items to an empty combo box selects its first item, which
    // would otherwise appear as a chosen value.
    for (QComboBox *c : {ComboBox1, ComboBox2, ComboBox3})
        c->setEditText(QString());
}

// Clearing m_original marks an addition; reloadRecipe then shows whatever recipe rows the offered
// number already has.
void TMInfordlg::startAdding(const QString &number)
{
    m_original.clear();
    DBEdit1->setText(number);
    reloadRecipe();
    ComboBox2->setFocus();
}

// m_original keeps the trimmed stored number and is later handed to save as the number being
// changed. The short code is not read from the record: setting the full name fires followName,
// which derives it.
void TMInfordlg::startModifying(const QSqlRecord &dish)
{
    m_original = dish.value(u"菜品编号"_s).toString().trimmed();
    DBEdit1->setText(m_original);
    DBEdit2->setText(dish.value(u"菜品全名"_s).toString());
    DBEdit4->setText(moneyText(dish.value(u"单价"_s)));
    ComboBox1->setEditText(dish.value(u"单位"_s).toString().trimmed());
    ComboBox2->setEditText(dish.value(u"大类"_s).toString().trimmed());
    ComboBox3->setEditText(dish.value(u"小类"_s).toString().trimmed());
    CheckBox1->setChecked(dish.value(u"不打折"_s).toBool());
    dxCurrencyEdit1->setText(moneyText(dish.value(u"成本"_s)));
    // A change ends by closing the editor, so 下一条 is hidden and 退出 reads 取消.
    BitBtn3->hide();
    BitBtn2->setText(u"取消"_s);
    reloadRecipe();
    ComboBox2->setFocus();
}

QString TMInfordlg::dishNumber() const
{
    return DBEdit1->text().trimmed();
}

QString TMInfordlg::fullName() const
{
    return DBEdit2->text().trimmed();
}

// A short code typed by hand is replaced at once.
void TMInfordlg::followName()
{
    const QString code = DishStore::shortCode(DBEdit2->text());
    // Returning on equality leaves the edit alone, e.g. when a full name change yields the same
    // code, so its cursor does not jump.
    if (DBEdit3->text() == code)
        return;
    // Blocked so this setText does not come back into followName through DBEdit3's textChanged.
    const QSignalBlocker block(DBEdit3);
    DBEdit3->setText(code);
}

void TMInfordlg::setUnitCost(Money cost)
{
    // Written in the plain price form that BitBtn1Click parses back with Money::parse.
    dxCurrencyEdit1->setText(DishStore::plainPrice(cost));
}

void TMInfordlg::reloadRecipe()
{
    // Rows of a number typed over since are cleaned up before the new number's are shown.
    const QString number = dishNumber();
    // For example, rows shown for 0012 while the number has been retyped as 0013: the unsaved rows
    // of 0012 are discarded, then those of 0013 are loaded.
    if (!m_recipeNumber.isEmpty() && m_recipeNumber != number)
        discardUnsaved();
    m_recipeNumber = number;
    // The new number may need its own discard later, so the once-only guard is re-armed here.
    m_discarded = false;
    // The reference captures are sound because runGuarded runs the lambda before returning; rows
    // are read for the current number in id order.
    runGuarded(m_context.services().prompter, [&] {
        recipeModel->load(m_context.ADOConnection1(), u"select * from 套餐成分 where 所属编号 = ? order by id"_s,
                          {number});
        DBGridEh1->applyColumns();
    });
}

// The stock goods picker opens over the menu goods. On acceptance the good's name becomes the full
// name, which also refreshes the short code, and its stock unit becomes the unit text; cancelling
// changes nothing.
void TMInfordlg::SpeedButton1Click()
{
    Tfrmselectfgoods picker(m_context.ADOConnection1(), m_context.services().prompter, u"menu"_s, this);
    if (picker.exec() != QDialog::Accepted)
        return;
    const QSqlRecord r = picker.chosen();
    DBEdit2->setText(r.value(u"货名"_s).toString());
    ComboBox1->setEditText(r.value(u"存货单位"_s).toString());
}

void TMInfordlg::BitBtn4Click()
{
    // The recipe editor stays shut until DishStore accepts the full name; on refusal the message
    // is shown and the full name edit gets focus.
    if (showRefusal(m_context.services().prompter, DishStore::checkRecipeOpen(DBEdit2->text()),
                    [this](DishStore::Field) { return DBEdit2; }))
        return;
    // Reloaded first so the rows of a number typed over since are discarded and the grid matches
    // the current number; Ttaocandlg then runs modally with this editor as its dish.
    reloadRecipe();
    Ttaocandlg recipe(m_context, *this, this);
    recipe.exec();
}

// Maps the field a refusal names to the widget that should take focus; None gives nullptr.
QWidget *TMInfordlg::widgetOf(DishStore::Field field) const
{
    switch (field) {
    case DishStore::Field::Number:
        return DBEdit1;
    case DishStore::Field::FullName:
        return DBEdit2;
    case DishStore::Field::Unit:
        return ComboBox1;
    case DishStore::Field::BigCategory:
        return ComboBox2;
    case DishStore::Field::Price:
        return DBEdit4;
    case DishStore::Field::None:
        break;
    }
    return nullptr;
}

// Gathers the trimmed form into a Draft and saves it through DishStore, passing m_original so the
// store can tell an addition from a change.
void TMInfordlg::BitBtn1Click()
{
    Prompter &prompter = m_context.services().prompter;
    DishStore::Draft d;
    d.number = DBEdit1->text().trimmed();
    d.fullName = DBEdit2->text().trimmed();
    d.unit = ComboBox1->currentText().trimmed();
    d.bigCategory = ComboBox2->currentText().trimmed();
    d.smallCategory = ComboBox3->currentText().trimmed();
    d.price = DBEdit4->text().trimmed();
    // A cost that does not parse is saved as a default Money instead of being refused.
    d.cost = Money::parse(dxCurrencyEdit1->text().trimmed()).value_or(Money());
    d.noDiscount = CheckBox1->isChecked();
    const auto refusal = runGuardedFor(prompter, DishStore::saveFailedMessage(), [&] {
        return DishStore(m_context.ADOConnection1(), m_context.Bast1()).save(d, m_original);
    });
    // If runGuardedFor yields nothing, the save threw and its failure message was already shown;
    // if DishStore refused, showRefusal shows why and focuses that field. Either way the editor
    // stays as it is.
    if (!refusal || showRefusal(prompter, *refusal, [this](DishStore::Field field) { return widgetOf(field); }))
        return;
    m_recipeNumber = d.number; // its rows are saved now
    prompter.ask(DishStore::savedMessage());
    // The full list is requeried so the saved row appears before the cursor is moved to it.
    m_list.showStatement(TMInputdlg::allStatement());
    // A change closes the editor on the changed row; an addition stays open and the list goes to
    // its last row.
    if (isModifying()) {
        m_list.moveToNumber(d.number);
        close();
        return;
    }
    m_list.moveLast();
    m_original = d.number; // a second "保存" would change this dish, not add it again
    // Saving is now off and 下一条 on, until 下一条 starts the next dish.
    BitBtn1->setEnabled(false);
    BitBtn3->setEnabled(true);
}

// Clears the form for another new dish and asks DishStore for the next number. If that request
// fails, NewNumber stays empty and the operator types the number.
void TMInfordlg::BitBtn3Click()
{
    ComboBox1->setEditText(QString());
    ComboBox2->setEditText(QString());
    ComboBox3->setEditText(QString());
    dxCurrencyEdit1->setText(u"0"_s);
    CheckBox1->setChecked(false);
    // Clearing the full name also clears the short code through followName.
    DBEdit2->clear();
    DBEdit4->clear();
    m_list.showStatement(TMInputdlg::allStatement());
    m_original.clear();
    m_list.NewNumber.clear();
    runGuarded(m_context.services().prompter,
               [this] { m_list.NewNumber = DishStore(m_context.ADOConnection1(), m_context.Bast1()).nextNumber(); });
    DBEdit1->setText(m_list.NewNumber);
    ComboBox2->setFocus();
    // Runs after the new number is in place, so any rows of the saved number that are still
    // unsaved are discarded before the new number's rows are shown.
    reloadRecipe();
    BitBtn1->setEnabled(true);
    BitBtn3->setEnabled(false);
}

// Whether adding or cancelling a change, leaves the list on the last row of the full list. close()
// reaches done through QDialog's reject, so unsaved recipe rows are discarded there.
void TMInfordlg::BitBtn2Click()
{
    m_list.showStatement(TMInputdlg::allStatement());
    m_list.moveLast();
    close();
}

// Escape, the window's close and each button's close all end here through reject or close, so
// unsaved recipe rows go before the dialog finishes.
void TMInfordlg::done(int result)
{
    discardUnsaved();
    QDialog::done(result);
}

// First the shown number's unsaved rows are discarded (or the typed number's if nothing was loaded
// yet), then the typed number's as well when it differs. For example, with 0012 shown and 0015
// typed, both are cleaned.
void TMInfordlg::discardUnsaved()
{
    if (m_discarded)
        return;
    m_discarded = true;
    try {
        RecipeStore(m_context.ADOConnection1())
            .discardUnsaved(m_recipeNumber.isEmpty() ? dishNumber() : m_recipeNumber);
        if (m_recipeNumber != dishNumber())
            RecipeStore(m_context.ADOConnection1()).discardUnsaved(dishNumber());
    } catch (const DbError &) {
        // Left for the next close of an editor over this number.
    }
}
