/*
 * Lets the user pick one ticket printer and tick the big dish categories it should receive, then
 * saves that choice. Each time the dialog is shown, FormShow reloads the printer box with nothing
 * selected and lists every big category unticked. Choosing a printer ticks the categories already
 * stored for that printer's name. Saving writes the ticked categories under that name. The box
 * shows trimmed names, but every lookup and save uses the untrimmed stored name that chosenName
 * reads back from NameRole.
 */
#include "Chokitchendlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "DialogParts.h"
#include "Errors.h"
#include "Placement.h"
#include "Prompter.h"
#include "Tickets.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString Hint = u"提示"_s;
// The box's display text is trimmed and its default item data holds the ID, so the untrimmed name
// needs a role of its own for the database calls.
constexpr int NameRole = Qt::UserRole + 1; // the name exactly as stored

} // namespace

Tchokitchendlg::Tchokitchendlg(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_prompter(context.services().prompter)
{
    setObjectName(u"chokitchendlg"_s);
    setWindowTitle(u"分厨打印设置"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);

    auto *printerBox = new QGroupBox(u"选择下单打印机"_s, this);
    printerBox->setObjectName(u"GroupBox1"_s);
    DBLookupComboBox1 = new QComboBox(printerBox);
    DBLookupComboBox1->setObjectName(u"DBLookupComboBox1"_s);
    DBLookupComboBox1->setMinimumWidth(300);
    auto *printerLayout = new QVBoxLayout(printerBox);
    printerLayout->addWidget(DBLookupComboBox1);

    auto *categoryBox = new QGroupBox(u"选择打印类型"_s, this);
    categoryBox->setObjectName(u"GroupBox2"_s);
    ListView1 = new QListWidget(categoryBox);
    ListView1->setObjectName(u"ListView1"_s);
    // Columns top to bottom, as a list view in list style shows many categories.
    ListView1->setFlow(QListView::TopToBottom);
    ListView1->setWrapping(true);
    ListView1->setResizeMode(QListView::Adjust);
    ListView1->setSpacing(2);
    ListView1->setMinimumSize(360, 220);
    auto *categoryLayout = new QVBoxLayout(categoryBox);
    categoryLayout->addWidget(ListView1);

    auto *buttons = DialogParts::buttonRow(this, BitBtn1, u"保存"_s, BitBtn2, u"退出"_s);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addWidget(printerBox);
    layout->addWidget(categoryBox, 1);
    layout->addLayout(buttons);

    // currentIndexChanged also fires on programmatic changes. fillPrinters blocks it so that
    // refilling does not run the category query.
    connect(DBLookupComboBox1, &QComboBox::currentIndexChanged, this, &Tchokitchendlg::DBLookupComboBox1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tchokitchendlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    onShow(*this, [this] { FormShow(); }, {.centre = true});
}

void Tchokitchendlg::fillPrinters()
{
    // Without the blocker, clear() and the first addItem() would each emit currentIndexChanged,
    // and DBLookupComboBox1Click would query and tick categories in the middle of the refill.
    const QSignalBlocker blocker(DBLookupComboBox1);
    DBLookupComboBox1->clear();
    for (const Tickets::PrinterRow &row : Tickets::allTicketPrinters(m_context.ADOConnection1())) {
        DBLookupComboBox1->addItem(row.name.trimmed(), row.id);
        DBLookupComboBox1->setItemData(DBLookupComboBox1->count() - 1, row.name, NameRole);
    }
    // Nothing is chosen until the user chooses.
    DBLookupComboBox1->setCurrentIndex(-1);
}

void Tchokitchendlg::FormShow()
{
    // Cleared outside the guard so that every showing starts from an empty list. A failed read
    // then leaves the list empty rather than repeating the categories from an earlier showing.
    ListView1->clear();
    runGuarded(m_prompter, [this] {
        fillPrinters();
        for (const QString &category : Tickets::bigCategories(m_context.ADOConnection1())) {
            auto *item = new QListWidgetItem(category, ListView1);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    });
}

QString Tchokitchendlg::chosenName() const
{
    const int i = DBLookupComboBox1->currentIndex();
    // With no printer chosen (index -1), the result is an empty string.
    return i < 0 ? QString() : DBLookupComboBox1->itemData(i, NameRole).toString();
}

void Tchokitchendlg::DBLookupComboBox1Click()
{
    // Every box is unticked before anything else, so a printer with no stored categories, or no
    // printer at all, leaves the whole list unticked.
    for (int i = 0; i < ListView1->count(); ++i)
        ListView1->item(i)->setCheckState(Qt::Unchecked);
    if (DBLookupComboBox1->currentIndex() < 0)
        return;
    runGuarded(m_prompter, [this] {
        const QStringList routed = Tickets::categoriesOfName(m_context.ADOConnection1(), chosenName());
        QStringList wanted;
        // Both the stored categories and the list texts are trimmed before comparing, so a stored
        // value padded with spaces still ticks its list row.
        for (const QString &c : routed)
            wanted.append(c.trimmed());
        for (int i = 0; i < ListView1->count(); ++i) {
            QListWidgetItem *item = ListView1->item(i);
            if (wanted.contains(item->text().trimmed()))
                item->setCheckState(Qt::Checked);
        }
    });
}

void Tchokitchendlg::BitBtn1Click()
{
    if (DBLookupComboBox1->currentIndex() < 0) {
        m_prompter.warning(Hint, u"请您选择所要设置的打印机！"_s);
        DBLookupComboBox1->setFocus();
        return;
    }
    QStringList categories;
    for (int i = 0; i < ListView1->count(); ++i)
        if (ListView1->item(i)->checkState() == Qt::Checked)
            categories.append(ListView1->item(i)->text());
    if (categories.isEmpty()) {
        m_prompter.warning(Hint, u"请您选择此打印机所要打印的菜品类型！"_s);
        ListView1->setFocus();
        return;
    }
    const QString name = chosenName();
    // The block yields true when the categories were saved. It yields false when setCategories
    // refused the name, after reloading the printers. An empty result means the block did not
    // finish, and the handler returns without a further message.
    const auto set = runGuardedFor(m_prompter, [&] {
        if (Tickets::setCategories(m_context.ADOConnection1(), name, categories))
            return true;
        // Another workstation replaced its printers since the list was read.
        fillPrinters();
        return false;
    });
    if (!set)
        return;
    if (!*set) {
        m_prompter.warning(Hint, u"请您选择所要设置的打印机！"_s);
        DBLookupComboBox1->setFocus();
        return;
    }
    // The confirmation shows the trimmed name, as the box does.
    m_prompter.information(Hint, name.trimmed() + u"上的打印类型已经设置成功！"_s);
}
