/*
 * Builds the shared body of the set-meal editors: a form of set-meal fields, a checkable dish list
 * showing all dishes or one category's, and a member list filled from ticked dishes. Subclasses
 * supply isAdding and post. BitBtn3Click collects a Draft from the fields and posts it under a
 * guard, then shows any refusal against its field. On success it reloads the owning TSetDishdlg,
 * closes, moves the list to the saved number and reports the add or the change. Dish numbers
 * travel with the list items under NumberRole, apart from their captions.
 */
#include "SetMealEditor.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "Database.h"
#include "Errors.h"
#include "SetDishdlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The item data role that holds a dish's number, in both the pick list and the member list.
constexpr int NumberRole = Qt::UserRole;

QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // autoDefault is off so that Enter in a field does not press one of these buttons.
    b->setAutoDefault(false);
    return b;
}

} // namespace

SetMealEditor::SetMealEditor(AppContext &context, TSetDishdlg &list, QWidget *parent)
    : QDialog(parent), m_context(context), m_list(list)
{
    GroupBox1 = new QGroupBox(u"套菜信息"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    auto edit = [this](const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        return e;
    };
    DBEdit1 = edit(u"DBEdit1"_s);
    DBEdit4 = edit(u"DBEdit4"_s);
    DBEdit5 = edit(u"DBEdit5"_s);
    DBEdit2 = edit(u"DBEdit2"_s);
    DBEdit3 = edit(u"DBEdit3"_s);
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(u"DBMemo1"_s);
    // Tab moves the focus on instead of typing a tab into the remark.
    DBMemo1->setTabChangesFocus(true);
    DBMemo1->setMaximumHeight(80);
    auto *form = new QFormLayout(GroupBox1);
    form->addRow(u"套菜编号"_s, DBEdit1);
    form->addRow(u"单    价"_s, DBEdit4);
    form->addRow(u"成本单价"_s, DBEdit5);
    form->addRow(u"套菜名称"_s, DBEdit2);
    form->addRow(u"备    注"_s, DBMemo1);
    form->addRow(u"套菜简称"_s, DBEdit3);

    RadioGroup1 = new QGroupBox(u"菜品显示方式"_s, this);
    RadioGroup1->setObjectName(u"RadioGroup1"_s);
    RadioButton1 = new QRadioButton(u"全部显示"_s, RadioGroup1);
    RadioButton1->setObjectName(u"RadioButton1"_s);
    RadioButton2 = new QRadioButton(u"分类显示"_s, RadioGroup1);
    RadioButton2->setObjectName(u"RadioButton2"_s);
    RadioButton1->setChecked(true);
    auto *radios = new QHBoxLayout(RadioGroup1);
    radios->addWidget(RadioButton1);
    radios->addWidget(RadioButton2);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(u"ComboBox2"_s);
    auto *lookups = new QFormLayout;
    lookups->addRow(u"菜品大类"_s, ComboBox1);
    lookups->addRow(u"菜品小类"_s, ComboBox2);

    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(u"CheckListBox1"_s);
    auto *dishColumn = new QVBoxLayout;
    dishColumn->addWidget(RadioGroup1);
    dishColumn->addLayout(lookups);
    dishColumn->addWidget(new QLabel(u"鼠标左键单击选择"_s, this));
    dishColumn->addWidget(CheckListBox1, 1);

    BitBtn1 = button(this, u"BitBtn1"_s, u"添加"_s);
    BitBtn2 = button(this, u"BitBtn2"_s, u"删除"_s);
    auto *between = new QVBoxLayout;
    between->addStretch(1);
    between->addWidget(BitBtn1);
    between->addWidget(BitBtn2);
    between->addStretch(1);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(u"ListBox1"_s);
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *memberColumn = new QVBoxLayout;
    memberColumn->addWidget(new QLabel(u"套菜菜品"_s, this));
    memberColumn->addWidget(ListBox1, 1);

    BitBtn3 = button(this, u"BitBtn3"_s, u"保存"_s);
    BitBtn4 = button(this, u"BitBtn4"_s, u"取消"_s);
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch(1);
    m_buttons->addWidget(BitBtn3);
    m_buttons->addWidget(BitBtn4);

    auto *panels = new QHBoxLayout;
    panels->addWidget(GroupBox1, 2);
    panels->addLayout(dishColumn, 3);
    panels->addLayout(between);
    panels->addLayout(memberColumn, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(panels, 1);
    layout->addLayout(m_buttons);
    resize(980, 480);

    // The look-ups are filled before their signals are connected. Both stay disabled while 全部显示,
    // the checked choice, is selected.
    fillLookups();
    ComboBox1->setEnabled(false);
    ComboBox2->setEnabled(false);

    // Both edits feed followName. Typing the name recomputes the short name, and typing in the
    // short name sets it back to the one derived from the name.
    connect(DBEdit2, &QLineEdit::textChanged, this, &SetMealEditor::followName);
    connect(DBEdit3, &QLineEdit::textChanged, this, &SetMealEditor::followName);
    connect(RadioButton1, &QRadioButton::toggled, this, &SetMealEditor::displayChanged);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &SetMealEditor::bigChosen);
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, &SetMealEditor::smallChosen);
    connect(BitBtn1, &QPushButton::clicked, this, &SetMealEditor::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &SetMealEditor::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &SetMealEditor::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &SetMealEditor::BitBtn4Click);
}

SetMealStore SetMealEditor::store()
{
    return SetMealStore(m_context.ADOConnection1(), m_context.Bast1());
}

void SetMealEditor::fillLookups()
{
    // Signals are blocked while filling, so adding items or clearing the choice cannot trigger
    // bigChosen or smallChosen.
    const QSignalBlocker b1(ComboBox1), b2(ComboBox2);
    runGuarded(m_context.services().prompter, [this] {
        for (const QSqlRecord &r : m_context.ADOConnection1().rows(u"select 类型 from 菜品大类 order by ID"_s))
            ComboBox1->addItem(r.value(u"类型"_s).toString().trimmed());
        for (const QSqlRecord &r : m_context.ADOConnection1().rows(u"select 小类 from 菜品小类 order by ID"_s))
            ComboBox2->addItem(r.value(u"小类"_s).toString().trimmed());
    });
    // An index of -1 leaves both look-ups without a choice, and the handlers ignore a negative
    // index.
    ComboBox1->setCurrentIndex(-1);
    ComboBox2->setCurrentIndex(-1);
}

// A short name typed by hand is replaced at once.
void SetMealEditor::followName()
{
    // Returns early when the short name already matches. DBEdit3's signals are blocked while it is
    // set, so followName is not entered again.
    const QString code = SetMealStore::shortName(DBEdit2->text());
    if (DBEdit3->text() == code)
        return;
    const QSignalBlocker block(DBEdit3);
    DBEdit3->setText(code);
}

void SetMealEditor::showDishes(const std::vector<SetMealStore::DishItem> &dishes)
{
    // The pick list is rebuilt with every dish unchecked, each carrying its number.
    CheckListBox1->clear();
    for (const SetMealStore::DishItem &d : dishes) {
        auto *item = new QListWidgetItem(d.caption(), CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(NumberRole, d.number);
    }
}

void SetMealEditor::showAllDishes()
{
    runGuarded(m_context.services().prompter, [this] { showDishes(store().dishes()); });
}

void SetMealEditor::addMember(const SetMealStore::DishItem &dish)
{
    auto *item = new QListWidgetItem(dish.caption(), ListBox1);
    item->setData(NumberRole, dish.number);
}

void SetMealEditor::setPicking(bool on)
{
    // 取消 and the set-meal fields are left alone, so the dialog can still be cancelled while
    // picking is off.
    for (QWidget *w :
         std::initializer_list<QWidget *>{CheckListBox1, RadioButton1, RadioButton2, BitBtn1, BitBtn2, BitBtn3})
        w->setEnabled(on);
    // The look-ups come on only when picking is on and 分类显示 is selected.
    ComboBox1->setEnabled(on && RadioButton2->isChecked());
    ComboBox2->setEnabled(on && RadioButton2->isChecked());
}

// This is connected to RadioButton1's toggled signal, which fires whichever of the two exclusive
// buttons is chosen. Going back to 全部显示 clears both look-ups and reloads every dish. Choosing 分类显示
// keeps the pick list until a category is chosen.
void SetMealEditor::displayChanged()
{
    const bool byCategory = RadioButton2->isChecked();
    ComboBox1->setEnabled(byCategory);
    ComboBox2->setEnabled(byCategory);
    if (!byCategory) {
        const QSignalBlocker b1(ComboBox1), b2(ComboBox2);
        ComboBox1->setCurrentIndex(-1);
        ComboBox2->setCurrentIndex(-1);
        showAllDishes();
    }
}

void SetMealEditor::bigChosen()
{
    // A cleared big category, at index -1, loads nothing.
    if (ComboBox1->currentIndex() < 0)
        return;
    runGuarded(m_context.services().prompter, [this] { showDishes(store().dishes(ComboBox1->currentText())); });
}

void SetMealEditor::smallChosen()
{
    if (ComboBox2->currentIndex() < 0)
        return;
    // With no big category chosen, an empty QString is passed with the small one; for example,
    // small only gives dishes(QString(), small).
    const QString big = ComboBox1->currentIndex() < 0 ? QString() : ComboBox1->currentText();
    runGuarded(m_context.services().prompter, [&] { showDishes(store().dishes(big, ComboBox2->currentText())); });
}

QStringList SetMealEditor::memberNumbers() const
{
    QStringList out;
    for (int i = 0; i < ListBox1->count(); ++i)
        out << ListBox1->item(i)->data(NumberRole).toString();
    return out;
}

void SetMealEditor::BitBtn1Click()
{
    bool any = false;
    // Every ticked dish is appended, even one already among the members, and the ticks are kept.
    // If nothing is ticked, the user is told.
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        const QListWidgetItem *dish = CheckListBox1->item(i);
        if (dish->checkState() != Qt::Checked)
            continue;
        any = true;
        auto *item = new QListWidgetItem(dish->text(), ListBox1);
        item->setData(NumberRole, dish->data(NumberRole));
    }
    if (!any)
        m_context.services().prompter.ask(SetMealStore::nothingTickedMessage());
}

void SetMealEditor::BitBtn2Click()
{
    // Deleting a QListWidgetItem takes it out of its list, so every selected member goes.
    qDeleteAll(ListBox1->selectedItems());
}

SetMealStore::Draft SetMealEditor::draft() const
{
    SetMealStore::Draft d;
    // The number, the name and the prices are trimmed, the remark is kept as typed, and the short
    // name is not part of the draft.
    d.number = DBEdit1->text().trimmed();
    d.name = DBEdit2->text().trimmed();
    d.price = DBEdit4->text().trimmed();
    d.costPrice = DBEdit5->text().trimmed();
    d.remark = DBMemo1->toPlainText();
    d.members = memberNumbers();
    return d;
}

// Shows a refusal and puts the focus on its field; true when there was one.
bool SetMealEditor::refuse(const std::optional<SetMealStore::Refusal> &refusal)
{
    // Each field maps to its widget. Field::None gives nullptr, so no widget is focused for it.
    return showRefusal(m_context.services().prompter, refusal, [this](SetMealStore::Field field) -> QWidget * {
        using Field = SetMealStore::Field;
        switch (field) {
        case Field::Number:
            return DBEdit1;
        case Field::Name:
            return DBEdit2;
        case Field::Price:
            return DBEdit4;
        case Field::CostPrice:
            return DBEdit5;
        case Field::Members:
            return ListBox1;
        case Field::None:
            break;
        }
        return nullptr;
    });
}

void SetMealEditor::saveFailed()
{
    CheckListBox1->clear();
}

void SetMealEditor::BitBtn3Click()
{
    Prompter &prompter = m_context.services().prompter;
    // The store checks in the editors' order: the four fields, then the members.
    const SetMealStore::Draft d = draft();
    // The optional is empty when the guarded call fails, with the save-failed message. Otherwise
    // it holds post's own optional refusal.
    const auto posted = runGuardedFor(prompter, SetMealStore::saveFailedMessage(), [&] {
        SetMealStore s = store();
        return post(s, d);
    });
    // A failed post leaves the set meal pending, to be corrected and saved again.
    if (!posted) {
        saveFailed();
        return;
    }
    // A refusal of reason Post also clears the dish list, like a failed call. Other refusals keep
    // everything for correction.
    if (const std::optional<SetMealStore::Refusal> &refusal = *posted) {
        refuse(refusal);
        if (refusal->reason == SetMealStore::Reason::Post)
            saveFailed();
        return;
    }
    // The adding flag, the list reference and the draft's number are all taken before close,
    // because TSetDishdlg opens its editors with WA_DeleteOnClose. The list is reloaded before the
    // close and moved to the number after it.
    const bool adding = isAdding();
    TSetDishdlg &list = m_list;
    list.showRows(TSetDishdlg::allStatement(), {});
    close();
    list.moveToNumber(d.number);
    prompter.ask(adding ? SetMealStore::addedMessage() : SetMealStore::changedMessage());
}

void SetMealEditor::BitBtn4Click()
{
    // Closes without writing anything.
    close();
}
