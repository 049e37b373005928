/*
 * Provides the building blocks that the ordering and add/return windows share. Tcountdlg checks a
 * typed quantity and hands it to the opener's callback. DishMenuPanel fills a dish tree from
 * OrderStore reads chosen by two category boxes or three finders. It runs every read through
 * runGuarded and reports double clicks, single finds and right clicks as signals. The free
 * functions lay out the whole picking window, build the line list and the quantity menus, and sum
 * a column. They also print kitchen tickets with failures reported by kind. Quantities pass
 * through a caller-owned variable that runWithQuantity sets for one command and then resets to 1.
 */
#include "DishPicking.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "Database.h"
#include "IniIo.h"
#include "NumberKeyFilter.h"
#include "Prompter.h"
#include "Workstation.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using OrderStore::Dish;
using OrderStore::Finder;

// ---- Tcountdlg ------------------------------------------------------------------------------

Tcountdlg::Tcountdlg(Prompter &prompter, const QString &mode, std::function<void(double)> run, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), Mode(mode), m_prompter(prompter),
      m_run(std::move(run))
{
    setObjectName(u"countdlg"_s);
    setWindowTitle(u"设置数量"_s);
    setAttribute(Qt::WA_DeleteOnClose);

    auto *label = new QLabel(u"数量 = "_s, this);
    // The box starts at "1" with its text selected, so typing a digit replaces it and plain Enter
    // confirms one item.
    Edit1 = new QLineEdit(u"1"_s, this);
    Edit1->setObjectName(u"Edit1"_s);
    Edit1->setMinimumWidth(160);
    QFont big = Edit1->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    Edit1->setFont(big);
    label->setFont(big);
    Edit1->selectAll();
    NumberKeyFilter::install(Edit1, NumberKeyOptions{.fraction = true});

    BitBtn1 = new QPushButton(u"确定"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    // As the default button, 确定 is pressed by Enter in the quantity box.
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(u"取消"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(Edit1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->setSpacing(14);
    layout->addLayout(row);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &Tcountdlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void Tcountdlg::BitBtn1Click()
{
    // The checks run in order: an empty box gets a notice, then text that is not a positive number
    // gets an error, then OrderStore may refuse the quantity. Each check returns early with focus
    // back in the box.
    const QString text = Edit1->text().trimmed();
    if (text.isEmpty()) {
        m_prompter.information(u"提示"_s, u"请您输入数量！"_s);
        Edit1->setFocus();
        return;
    }
    bool ok = false;
    const double quantity = text.toDouble(&ok);
    if (!ok || quantity <= 0) {
        m_prompter.error(u"错误"_s, u"“"_s + text + u"”不是有效的数量！"_s);
        Edit1->setFocus();
        Edit1->selectAll();
        return;
    }
    // A refusal message is shown through ask. The typed text stays selected so it can be
    // corrected.
    if (const auto refusal = OrderStore::quantityRefusal(quantity)) {
        m_prompter.ask(*refusal);
        Edit1->setFocus();
        Edit1->selectAll();
        return;
    }
    // Closed before the command: the command may open windows of its own.
    accept();
    // Without a callback, 确定 only closes the dialog.
    if (m_run)
        m_run(quantity);
}

// ---- DishMenuPanel --------------------------------------------------------------------------

namespace {

// Each finder row gets one of these 查找 buttons, with the same meaning as Enter in its box.
QToolButton *searchButton(const QString &name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(u"查找"_s);
    b->setToolTip(u"查找"_s);
    return b;
}

// Shared by the menu tree and the line lists so that both keep the same cell spacing.
const QString ItemPadding = u"QTreeView::item { padding: 2px 6px; }"_s;

// Runs a command on every key press a widget receives, also on keys that change no text.
class KeyPressWatcher : public QObject {
public:
    KeyPressWatcher(QObject *parent, std::function<void()> onPress) : QObject(parent), m_onPress(std::move(onPress)) { }

protected:
    // Returns false, so the key still reaches the edit. The callback runs before the edit applies
    // the key, and runs even for keys such as arrows that change no text.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            m_onPress();
        return false;
    }

private:
    std::function<void()> m_onPress;
};

} // namespace

DishMenuPanel::DishMenuPanel(Database &db, Prompter &prompter, QWidget *parent)
    : QWidget(parent), m_db(db), m_prompter(prompter)
{
    setObjectName(u"DishMenuPanel"_s);
    auto *filters = new QGroupBox(this);
    filters->setObjectName(u"GroupBoxFilters"_s);
    auto *grid = new QGridLayout(filters);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);

    RadioButton2 = new QRadioButton(u"全部显示"_s, filters);
    RadioButton2->setObjectName(u"RadioButton2"_s);
    RadioButton1 = new QRadioButton(u"分类显示"_s, filters);
    RadioButton1->setObjectName(u"RadioButton1"_s);
    auto *modes = new QHBoxLayout;
    modes->addWidget(RadioButton2);
    modes->addWidget(keyHint(u"【F1】"_s, filters));
    modes->addSpacing(12);
    modes->addWidget(RadioButton1);
    modes->addWidget(keyHint(u"【F2】"_s, filters));
    modes->addStretch();
    grid->addLayout(modes, 0, 0, 1, 4);

    DBLookupComboBox1 = new QComboBox(filters);
    DBLookupComboBox1->setObjectName(u"DBLookupComboBox1"_s);
    DBLookupComboBox2 = new QComboBox(filters);
    DBLookupComboBox2->setObjectName(u"DBLookupComboBox2"_s);
    // Both category boxes get the same width and show up to 20 entries before scrolling.
    for (QComboBox *c : {DBLookupComboBox1, DBLookupComboBox2}) {
        c->setMinimumWidth(120);
        c->setMaxVisibleItems(20);
    }
    grid->addWidget(new QLabel(u"菜品大类"_s, filters), 1, 0);
    grid->addWidget(DBLookupComboBox1, 1, 1);
    grid->addWidget(keyHint(u"【F3】"_s, filters), 1, 2);
    grid->addWidget(new QLabel(u"菜品小类"_s, filters), 2, 0);
    grid->addWidget(DBLookupComboBox2, 2, 1);
    grid->addWidget(keyHint(u"【F4】"_s, filters), 2, 2);

    Edit1 = new QLineEdit(filters);
    Edit1->setObjectName(u"Edit1"_s);
    Edit2 = new QLineEdit(filters);
    Edit2->setObjectName(u"Edit2"_s);
    Edit6 = new QLineEdit(filters);
    Edit6->setObjectName(u"Edit6"_s);
    SpeedButton6 = searchButton(u"SpeedButton6"_s, filters);
    SpeedButton3 = searchButton(u"SpeedButton3"_s, filters);
    SpeedButton4 = searchButton(u"SpeedButton4"_s, filters);
    // This one table drives the labels, the grid rows and the connections of all three finders, so
    // a new finder needs only a new entry here.
    const struct {
        const char16_t *label;
        QLineEdit *edit;
        QToolButton *button;
        const char16_t *key;
    } finders[] = {{u"菜品编号", Edit1, SpeedButton6, u"【F5】"},
                   {u"菜品名称", Edit2, SpeedButton3, u"【F6】"},
                   {u"菜品简称", Edit6, SpeedButton4, u"【F7】"}};
    // Rows 0 to 2 are taken by the mode buttons and the two category boxes, so the finders fill
    // rows 3 to 5.
    int r = 3;
    for (const auto &f : finders) {
        grid->addWidget(new QLabel(QString::fromUtf16(f.label), filters), r, 0);
        auto *cell = new QHBoxLayout;
        cell->setSpacing(2);
        cell->addWidget(f.edit, 1);
        cell->addWidget(f.button);
        grid->addLayout(cell, r, 1);
        grid->addWidget(keyHint(QString::fromUtf16(f.key), filters), r, 2);
        ++r;
    }
    grid->setColumnStretch(1, 1);

    auto *listBox = new QGroupBox(u"菜谱"_s, this);
    listBox->setObjectName(u"GroupBoxMenu"_s);
    ListView2 = new QTreeWidget(listBox);
    ListView2->setObjectName(u"ListView2"_s);
    ListView2->setRootIsDecorated(false);
    ListView2->setUniformRowHeights(true);
    ListView2->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView2->setAlternatingRowColors(true);
    ListView2->setHeaderLabels({u"名称"_s, u"类型"_s, u"单价"_s, u"单位"_s});
    ListView2->setContextMenuPolicy(Qt::CustomContextMenu);
    ListView2->setStyleSheet(ItemPadding);
    ListView2->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ListView2->header()->setStretchLastSection(false);
    ListView2->setColumnWidth(1, 80);
    ListView2->setColumnWidth(2, 70);
    ListView2->setColumnWidth(3, 50);
    auto *listLayout = new QVBoxLayout(listBox);
    ListHint = keyHint(u"Ctr+W选择菜品"_s, listBox);
    ListHint->setObjectName(u"ListHint"_s);
    listLayout->addWidget(ListHint);
    listLayout->addWidget(ListView2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(filters);
    layout->addWidget(listBox, 1);

    connect(RadioButton2, &QRadioButton::clicked, this, &DishMenuPanel::showAll);
    connect(RadioButton1, &QRadioButton::clicked, this, &DishMenuPanel::showByCategory);
    connect(DBLookupComboBox1, &QComboBox::activated, this, &DishMenuPanel::bigCategoryChosen);
    connect(DBLookupComboBox2, &QComboBox::activated, this, &DishMenuPanel::smallCategoryChosen);
    for (const auto &f : finders) {
        // Edit1 maps to Number and Edit2 to Name; any other edit, here Edit6, maps to ShortCode.
        const Finder which = f.edit == Edit1 ? Finder::Number : f.edit == Edit2 ? Finder::Name : Finder::ShortCode;
        connect(f.edit, &QLineEdit::returnPressed, this, [this, which] { find(which); });
        connect(f.button, &QToolButton::clicked, this, [this, which] { find(which); });
        // Any key pressed in one finder (or text typed through an input method) empties the other two.
        auto emptyOthers = [this, edit = f.edit] {
            for (QLineEdit *other : {Edit1, Edit2, Edit6})
                if (other != edit)
                    other->clear();
        };
        f.edit->installEventFilter(new KeyPressWatcher(f.edit, emptyOthers));
        // textEdited fires only on user edits, not on clear(), so emptying the other two finders
        // does not set off their own handlers.
        connect(f.edit, &QLineEdit::textEdited, this, emptyOthers);
    }
    // No item is passed on; receivers read the selection themselves.
    connect(ListView2, &QTreeWidget::itemDoubleClicked, this, [this] { Q_EMIT dishActivated(); });
    // The position comes in viewport coordinates because the tree is a scroll area, so it is
    // mapped from the viewport, not from the tree.
    connect(ListView2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { Q_EMIT menuRequested(ListView2->viewport()->mapToGlobal(at)); });
}

// Returns runGuarded's result, which callers such as find use to leave the list untouched after a
// failed read.
bool DishMenuPanel::run(const std::function<void()> &read)
{
    return runGuarded(m_prompter, read);
}

void DishMenuPanel::load()
{
    run([&] {
        // While m_loading is set, bigCategoryChosen and smallCategoryChosen return at once. Index
        // -1 leaves both boxes blank after filling.
        m_loading = true;
        DBLookupComboBox1->clear();
        DBLookupComboBox1->addItems(OrderStore::bigCategories(m_db));
        DBLookupComboBox1->setCurrentIndex(-1);
        DBLookupComboBox2->clear();
        DBLookupComboBox2->addItems(OrderStore::smallCategories(m_db));
        DBLookupComboBox2->setCurrentIndex(-1);
        m_loading = false;
        fill(OrderStore::allDishes(m_db));
    });
    // These resets run whether or not the read succeeded, so the panel always ends in 分类显示 mode
    // with empty finders and no remembered big category.
    m_lastBigCategory.clear();
    clearFinders();
    RadioButton1->setChecked(true);
    DBLookupComboBox1->setEnabled(true);
    DBLookupComboBox2->setEnabled(true);
}

void DishMenuPanel::fill(const QList<Dish> &dishes)
{
    // The rows are built first and added in one call, which replaces everything the list showed
    // before.
    ListView2->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(dishes.size());
    for (const Dish &d : dishes) {
        auto *item = new QTreeWidgetItem({d.name, d.category, d.price.format(u"0.00"_s), d.unit});
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        items << item;
    }
    ListView2->addTopLevelItems(items);
}

void DishMenuPanel::showAll()
{
    RadioButton2->setChecked(true);
    // Disabled boxes also make bigCategoryChosen and smallCategoryChosen ignore choices, and make
    // F3 and F4 report failure.
    DBLookupComboBox1->setEnabled(false);
    DBLookupComboBox2->setEnabled(false);
    run([&] { fill(OrderStore::allDishes(m_db)); });
}

// The boxes are only re-enabled. The list keeps what it shows until a category is chosen.
void DishMenuPanel::showByCategory()
{
    RadioButton1->setChecked(true);
    DBLookupComboBox1->setEnabled(true);
    DBLookupComboBox2->setEnabled(true);
}

bool DishMenuPanel::focusBigCategory()
{
    if (!DBLookupComboBox1->isEnabled())
        return false;
    DBLookupComboBox1->setFocus();
    return true;
}

bool DishMenuPanel::focusSmallCategory()
{
    if (!DBLookupComboBox2->isEnabled())
        return false;
    DBLookupComboBox2->setFocus();
    return true;
}

void DishMenuPanel::bigCategoryChosen(int index)
{
    // An index below 0 means no entry.
    if (m_loading || index < 0 || !DBLookupComboBox1->isEnabled())
        return;
    // Remembered so that a later small-category choice is narrowed to this big category.
    m_lastBigCategory = DBLookupComboBox1->itemText(index);
    run([&] { fill(OrderStore::dishesOfCategory(m_db, m_lastBigCategory)); });
}

void DishMenuPanel::smallCategoryChosen(int index)
{
    if (m_loading || index < 0 || !DBLookupComboBox2->isEnabled())
        return;
    const QString small = DBLookupComboBox2->itemText(index);
    // Until a big category has been chosen since load(), m_lastBigCategory is empty and is passed
    // on as it is.
    run([&] { fill(OrderStore::dishesOfSmallCategory(m_db, small, m_lastBigCategory)); });
}

QLineEdit *DishMenuPanel::finderEdit(Finder finder) const
{
    return finder == Finder::Number ? Edit1 : finder == Finder::Name ? Edit2 : Edit6;
}

void DishMenuPanel::focusFinder(Finder finder)
{
    QLineEdit *e = finderEdit(finder);
    e->setFocus();
    e->selectAll();
}

void DishMenuPanel::addKeys(WindowKeys &keys, std::function<void()> categoriesOff)
{
    keys.add(Qt::Key_F1, [this] { showAll(); });
    keys.add(Qt::Key_F2, [this] { showByCategory(); });
    // The callback runs only when focusing fails because the boxes are disabled and a callback was
    // given. Otherwise F3 just moves the focus.
    keys.add(Qt::Key_F3, [this, categoriesOff] {
        if (!focusBigCategory() && categoriesOff)
            categoriesOff();
    });
    keys.add(Qt::Key_F4, [this, categoriesOff] {
        if (!focusSmallCategory() && categoriesOff)
            categoriesOff();
    });
    keys.add(Qt::Key_F5, [this] { focusFinder(Finder::Number); });
    keys.add(Qt::Key_F6, [this] { focusFinder(Finder::Name); });
    keys.add(Qt::Key_F7, [this] { focusFinder(Finder::ShortCode); });
}

void DishMenuPanel::clearFinders()
{
    for (QLineEdit *e : {Edit1, Edit2, Edit6})
        e->clear();
}

void DishMenuPanel::find(Finder finder)
{
    QLineEdit *e = finderEdit(finder);
    // The other finders are emptied even if the read then fails, so the remaining text always
    // matches the last search attempted.
    for (QLineEdit *other : {Edit1, Edit2, Edit6})
        if (other != e)
            other->clear();
    QList<Dish> found;
    // On a failed read the list keeps its previous rows. An empty result, by contrast, leaves the
    // list empty.
    if (!run([&] { found = OrderStore::findDishes(m_db, finder, e->text()); }))
        return;
    fill(found);
    // Focus stays in the finder with its text selected, so the next search can be typed straight
    // over it.
    e->setFocus();
    e->selectAll();
    // Only a single match is selected automatically. For example, a number that matches one dish
    // selects row 0 and emits singleDishFound, while two matches only fill the list.
    if (found.size() == 1) {
        ListView2->setCurrentItem(ListView2->topLevelItem(0));
        ListView2->topLevelItem(0)->setSelected(true);
        Q_EMIT singleDishFound();
    }
}

void DishMenuPanel::focusList()
{
    ListView2->setFocus();
    // An empty list just takes the focus.
    if (QTreeWidgetItem *first = ListView2->topLevelItem(0)) {
        ListView2->setCurrentItem(first);
        first->setSelected(true);
    }
}

bool DishMenuPanel::hasSelection() const
{
    return !ListView2->selectedItems().isEmpty();
}

std::optional<Dish> DishMenuPanel::selectedDish()
{
    const auto items = ListView2->selectedItems();
    if (items.isEmpty())
        return std::nullopt;
    std::optional<Dish> dish;
    // The dish is looked up by the name in column 0. A failed read leaves `dish` empty, so the
    // caller gets nullopt as if the dish were gone.
    run([&] { dish = OrderStore::dishByName(m_db, items.front()->text(0)); });
    return dish;
}

void DishMenuPanel::setListEnabled(bool on)
{
    ListView2->setEnabled(on);
}

// ---- Shared pieces --------------------------------------------------------------------------

QLabel *keyHint(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QPalette p = l->palette();
    // Every hint gets the same dark blue text through its palette, so it keeps its colour without
    // a style sheet.
    p.setColor(QPalette::WindowText, QColor(0x1f, 0x4e, 0x9a));
    l->setPalette(p);
    return l;
}

PickingParts buildPickingWindow(QDialog *window, QWidget *head, Database &db, Prompter &prompter,
                                const PickingCaptions &captions, const QList<QPushButton *> &windowButtons)
{
    PickingParts parts;
    auto *box = new QGroupBox(u"点菜单"_s, window);
    box->setObjectName(u"GroupBox2"_s);
    // The line list, its two commands and the two quantity buttons all live in the 点菜单 box, which
    // the middle row places beside the menu panel.
    parts.list = lineList(box);
    parts.add = new QPushButton(captions.add, box);
    parts.add->setObjectName(captions.addName);
    parts.remove = new QPushButton(captions.remove, box);
    parts.remove->setObjectName(captions.removeName);
    parts.addQuantity = new QToolButton(box);
    parts.addQuantity->setObjectName(u"SpeedButton1"_s);
    parts.addQuantity->setText(captions.addQuantity);
    parts.removeQuantity = new QToolButton(box);
    parts.removeQuantity->setObjectName(u"SpeedButton2"_s);
    parts.removeQuantity->setText(captions.removeQuantity);
    for (QPushButton *b : {parts.add, parts.remove})
        b->setMinimumSize(110, 32);
    for (QToolButton *b : {parts.addQuantity, parts.removeQuantity})
        b->setMinimumHeight(32);
    auto *commands = new QHBoxLayout;
    commands->addWidget(parts.add);
    commands->addWidget(parts.addQuantity);
    commands->addSpacing(16);
    commands->addWidget(parts.remove);
    commands->addWidget(parts.removeQuantity);
    commands->addStretch();
    // The quantity keys sit under the quantity buttons; beside the list hint they were cut off.
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(keyHint(captions.listHint, box));
    boxLayout->addWidget(parts.list, 1);
    boxLayout->addLayout(commands);
    boxLayout->addWidget(keyHint(u"添加数量选择：Ctr+A删除数量选择：Ctr+S"_s, box));

    parts.menu = new DishMenuPanel(db, prompter, window);
    // The panel's default Ctrl+W hint is replaced by the key that this window uses for its menu
    // list.
    parts.menu->ListHint->setText(captions.menuHint);
    auto *middle = new QHBoxLayout;
    // The stretch factors 5 and 4 give the line box a little more width than the menu when the
    // window grows.
    middle->addWidget(box, 5);
    middle->addWidget(parts.menu, 4);

    parts.total = totalField(window);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(u"金额总计"_s, window));
    bottom->addWidget(parts.total);
    bottom->addWidget(new QLabel(u"元"_s, window));
    bottom->addStretch();
    for (QPushButton *b : windowButtons) {
        b->setMinimumSize(120, 36);
        bottom->addWidget(b);
    }
    // Push buttons in a dialog are auto-default by default, so each of them would take Enter. The
    // quantity buttons are tool buttons and are not affected.
    for (QPushButton *b : windowButtons + QList<QPushButton *>{parts.add, parts.remove})
        b->setAutoDefault(false);

    auto *hintLine = new QLabel(u"列表中鼠标左键双击菜品直接选择，鼠标右键单击显示数量菜单"_s, window);
    hintLine->setObjectName(u"HintLine"_s);
    auto *layout = new QVBoxLayout(window);
    layout->addWidget(head);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    layout->addWidget(hintLine);
    window->resize(1000, 640);
    return parts;
}

QLineEdit *totalField(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(u"Edit8"_s);
    e->setReadOnly(true);
    // ClickFocus keeps the read-only total out of the Tab order while still allowing its text to
    // be selected by mouse.
    e->setFocusPolicy(Qt::ClickFocus);
    e->setAlignment(Qt::AlignRight);
    QFont f = e->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    e->setFont(f);
    e->setMaximumWidth(160);
    return e;
}

bool printKitchenTicket(AppContext &context, const Tickets::Ticket &ticket, PrinterFailure printerFailure)
{
    Prompter &prompter = context.services().prompter;
    // The settings are read inside the guard, so a failing read or send yields an empty result.
    // The function then returns false with no further message.
    const auto sent = runGuardedFor(prompter, [&] {
        const TIniIo &ini = context.IniIo1();
        return Tickets::send(context.ADOConnection1(), Workstation::shownName(ini), ticket,
                             Tickets::Settings::read(ini), context.CustPrinter1());
    });
    if (!sent)
        return false;
    const Tickets::SendResult &result = *sent;
    if (result.printed)
        return true;
    // The technical detail goes only to the log; the user sees `message`.
    if (!result.detail.isEmpty())
        qWarning("kitchen ticket not printed: %s", qPrintable(result.detail));
    // A port that is not ready is always a warning, whatever `printerFailure` asks for. Only other
    // failures follow it.
    if (result.failure == Tickets::Failure::PortNotReady)
        prompter.warning(u"警告"_s, result.message);
    else if (printerFailure == PrinterFailure::Notice)
        prompter.information(u"提示"_s, result.message);
    else
        prompter.error(u"错误"_s, result.message);
    return false;
}

void runWithQuantity(double &quantity, double value, const std::function<void()> &command)
{
    // The caller's quantity is 1 between commands. For example, value 3 makes the command see 3,
    // and the next plain command sees 1 again.
    quantity = value;
    command();
    quantity = 1.0;
}

void askQuantity(Prompter &prompter, QWidget *parent, const QString &mode, double &quantity,
                 const std::function<void()> &command)
{
    auto *dialog = new Tcountdlg(
        prompter, mode, [&quantity, command](double q) { runWithQuantity(quantity, q, command); }, parent);
    // exec blocks until the dialog closes, and the command runs inside that call, from 确定.
    dialog->exec();
}

QMenu *quantityMenu(QWidget *parent, const QString &objectName, std::function<void(double)> runWith,
                    std::function<void()> custom)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(objectName);
    // The entries 1 to 9 get the object names `objectName`_1 to `objectName`_9, and each passes
    // its number to `runWith`.
    for (int n = 1; n <= 9; ++n) {
        QAction *a = menu->addAction(u"数量="_s + QString::number(n));
        a->setObjectName(objectName + u"_"_s + QString::number(n));
        // The menu is the connection's context, so the connection ends when the menu is destroyed.
        QObject::connect(a, &QAction::triggered, menu, [runWith, n] { runWith(double(n)); });
    }
    menu->addSeparator();
    QAction *own = menu->addAction(u"自己定义"_s);
    own->setObjectName(objectName + u"_自己定义"_s);
    QObject::connect(own, &QAction::triggered, menu, [custom] { custom(); });
    return menu;
}

QTreeWidget *lineList(QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(u"ListView1"_s);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAlternatingRowColors(true);
    list->setHeaderLabels({u"名称"_s, u"数量"_s, u"价格"_s, u"单位"_s, u"类型"_s});
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Right-aligned amounts would otherwise touch the unit beside them.
    list->setStyleSheet(ItemPadding);
    // Only the name column stretches; the other columns keep the fixed widths set below.
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setStretchLastSection(false);
    list->setColumnWidth(1, 64);
    list->setColumnWidth(2, 72);
    list->setColumnWidth(3, 48);
    list->setColumnWidth(4, 72);
    return list;
}

void setLine(QTreeWidgetItem *item, const QString &name, const QString &quantity, const QString &amount,
             const QString &unit, const QString &category)
{
    const QString texts[] = {name, quantity, amount, unit, category};
    // The five texts go in the column order set by lineList: 名称, 数量, 价格, 单位, 类型.
    for (int c = 0; c < 5; ++c)
        item->setText(c, texts[c]);
    // Quantity and amount are right-aligned so that their digits line up down the list.
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
}

Money sumColumn(const QTreeWidget *list, int column)
{
    // A list without rows returns this default-constructed Money unchanged.
    Money sum;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (const auto m = Money::parse(list->topLevelItem(i)->text(column)))
            sum += *m;
    return sum;
}
