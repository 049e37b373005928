/*
 * Builds the stock-deduction dialog in code and keeps its widgets in step with StockDeduction,
 * working over the settings path and connection held in Services. The constructor lays out the
 * widgets and fills them through FormShow before connecting any slot. The radio buttons only
 * enable or disable the warehouse and area pickers. Choosing a warehouse ticks its areas, and
 * saving writes either the any-warehouse setting or the chosen warehouse's ticked areas. Each slot
 * opens its own TIniIo and StockDeduction, so it always sees the current file.
 */
#include "Autodecdlg.h"

#include "CommandGuard.h"
#include "Errors.h"
#include "IniIo.h"
#include "Services.h"
#include "StockDeduction.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Tautodecdlg::Tautodecdlg(Services &services, QWidget *parent) : QDialog(parent), m_services(services)
{
    setObjectName(u"autodecdlg"_s);
    setWindowTitle(u"库存扣除设置"_s);
    setModal(true);

    GroupBox1 = new QGroupBox(u"库存扣除选项"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    RadioButton1 = new QRadioButton(u"随机库房扣除"_s, GroupBox1);
    RadioButton1->setObjectName(u"RadioButton1"_s);
    RadioButton2 = new QRadioButton(u"指定库房扣除"_s, GroupBox1);
    RadioButton2->setObjectName(u"RadioButton2"_s);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    ComboBox1->setMinimumWidth(160);
    ListView1 = new QListWidget(GroupBox1);
    ListView1->setObjectName(u"ListView1"_s);
    auto *warehouseLabel = new QLabel(u"指定库房："_s, GroupBox1);
    warehouseLabel->setBuddy(ComboBox1);
    auto *areaLabel = new QLabel(u"所属区域："_s, GroupBox1);
    areaLabel->setBuddy(ListView1);

    auto *group = new QGridLayout(GroupBox1);
    auto *radios = new QHBoxLayout;
    radios->addWidget(RadioButton1);
    radios->addSpacing(24);
    radios->addWidget(RadioButton2);
    radios->addStretch(1);
    group->addLayout(radios, 0, 0, 1, 2);
    group->addWidget(warehouseLabel, 1, 0);
    group->addWidget(ComboBox1, 1, 1);
    group->addWidget(areaLabel, 2, 0, Qt::AlignTop);
    group->addWidget(ListView1, 2, 1);
    group->setColumnStretch(1, 1);
    group->setRowStretch(2, 1);

    BitBtn1 = new QPushButton(u"保存"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(u"退出"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(buttons);
    resize(400, 380);

    // Runs before the connects, so filling the combo and resetting its index to -1 do not call
    // ComboBox1Change.
    FormShow();
    // clicked rather than toggled: the setChecked in FormShow must not run a slot.
    connect(RadioButton1, &QRadioButton::clicked, this, &Tautodecdlg::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &Tautodecdlg::RadioButton2Click);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &Tautodecdlg::ComboBox1Change);
    connect(BitBtn1, &QPushButton::clicked, this, &Tautodecdlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void Tautodecdlg::FormShow()
{
    TIniIo ini(m_services.settingsPath());
    StockDeduction deduction(m_services.ADOConnection1, ini);
    // Starts false, so if the guarded block stops early the dialog opens in per-warehouse mode.
    bool any = false;
    runGuarded(m_services.prompter, [&] {
        ComboBox1->addItems(deduction.warehouses());
        for (const QString &area : deduction.areas()) {
            auto *item = new QListWidgetItem(area, ListView1);
            // Checkable but not selectable, so a click toggles the tick without leaving a
            // selection highlight.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        any = deduction.fromAnyWarehouse();
    });
    ComboBox1->setCurrentIndex(-1); // no warehouse chosen until the user picks one
    (any ? RadioButton1 : RadioButton2)->setChecked(true);
    // The pickers are usable only in per-warehouse mode.
    enableChoice(!any);
}

void Tautodecdlg::enableChoice(bool on)
{
    ComboBox1->setEnabled(on);
    ListView1->setEnabled(on);
}

void Tautodecdlg::RadioButton1Click()
{
    enableChoice(false);
}

void Tautodecdlg::RadioButton2Click()
{
    enableChoice(true);
}

QStringList Tautodecdlg::tickedAreas() const
{
    QStringList out;
    for (int i = 0; i < ListView1->count(); ++i)
        if (ListView1->item(i)->checkState() == Qt::Checked)
            out << ListView1->item(i)->text().trimmed();
    return out;
}

void Tautodecdlg::ComboBox1Change()
{
    QStringList assigned;
    runGuarded(m_services.prompter, [&] {
        TIniIo ini(m_services.settingsPath());
        // Looks up the trimmed combo text; at index -1 that text is empty.
        assigned = StockDeduction(m_services.ADOConnection1, ini).areasOf(ComboBox1->currentText().trimmed());
    });
    // Every item is set one way or the other, so ticks from an earlier warehouse or made by hand
    // are cleared; if the lookup failed, assigned stays empty and all ticks go.
    for (int i = 0; i < ListView1->count(); ++i) {
        QListWidgetItem *item = ListView1->item(i);
        item->setCheckState(assigned.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
}

void Tautodecdlg::BitBtn1Click()
{
    const bool saved = runGuarded(m_services.prompter, [this] {
        TIniIo ini(m_services.settingsPath());
        StockDeduction deduction(m_services.ADOConnection1, ini);
        if (RadioButton1->isChecked())
            deduction.saveAnyWarehouse();
        else
            // With no warehouse chosen the rows of the empty name are the ones replaced.
            deduction.saveAssigned(ComboBox1->currentText().trimmed(), tickedAreas());
    });
    // The success message comes only after a save that went through; the dialog stays open either
    // way.
    if (!saved)
        return;
    m_services.prompter.ask(StockDeduction::savedMessage());
}
