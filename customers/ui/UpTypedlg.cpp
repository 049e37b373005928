/*
 * Lists the customers due for a type upgrade and upgrades the ticked ones. CheckCustomerUpgrades
 * first asks CustomerTypes whether any are due. It then reuses the open dialog tracked by
 * UpTypedlg, or creates one, loads the ado model with the due statement, and runs it modally.
 * FormShow copies the model's rows into the tree with unticked boxes. The upgrade sends each
 * ticked row's number, current type and new type. Print and export work from the model, not from
 * the tree.
 */
#include "UpTypedlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "CustomerTypes.h"
#include "CustomerWidgets.h"
#include "Placement.h"
#include "RecordListModel.h"
#include "ReportPreview.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Set by each new dialog and cleared by its destructor only if it still points to that dialog.
TUpTypedlg *UpTypedlg = nullptr;

namespace {

const QString NotUpgradedText = u"以下顾客的类型或可升级类型已被其他操作员更改，未升级："_s;
// Also the column order of the tree: BitBtn1Click reads the number from column 0 and the types
// from columns 4 and 5.
const QStringList Fields = {u"顾客编号"_s, u"顾客名"_s, u"性别"_s, u"联系电话"_s, u"当前所属类型"_s, u"可升级类型为"_s};

} // namespace

TUpTypedlg::TUpTypedlg(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    UpTypedlg = this;
    setObjectName(u"UpTypedlg"_s);
    setWindowTitle(u"顾客类型升级提醒"_s);
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose);

    std::vector<GridColumn> columns;
    for (const QString &f : Fields)
        columns.push_back({f, f});
    ado = new RecordListModel(columns, this);
    ado->setObjectName(u"ado"_s);

    auto *group = new QGroupBox(u"可升级类型的顾客列表"_s, this);
    group->setObjectName(u"GroupBox1"_s);
    ListView1 = CustomerWidgets::reportList(
        group, {u"升级|顾客编号"_s, u"顾客名"_s, u"性别"_s, u"联系电话"_s, u"当前所属类型"_s, u"可升级类型为"_s});
    ListView1->header()->setStretchLastSection(false);
    for (int c : {0, 1, 4, 5})
        ListView1->setColumnWidth(c, 100);
    ListView1->setColumnWidth(2, 50);
    // Only the phone column stretches; the others keep the widths set above.
    ListView1->header()->setSectionResizeMode(3, QHeaderView::Stretch);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(ListView1);

    using CustomerWidgets::button;
    BitBtn1 = button(this, u"BitBtn1"_s, u"对选中顾客进行升级操作"_s);
    BitBtn2 = button(this, u"BitBtn2"_s, u"打印数据"_s);
    BitBtn3 = button(this, u"BitBtn3"_s, u"excel导出"_s);
    BitBtn4 = button(this, u"BitBtn4"_s, u"退    出"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn4);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);
    resize(720, 420);

    Prompter &prompter = context.prompter();
    // Each handler runs guarded, so a failure goes to the prompter instead of leaving the slot.
    connect(BitBtn1, &QPushButton::clicked, this,
            [this, &prompter] { runGuarded(prompter, [this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this,
            [this, &prompter] { runGuarded(prompter, [this] { BitBtn2Click(); }); });
    connect(BitBtn3, &QPushButton::clicked, this,
            [this, &prompter] { runGuarded(prompter, [this] { BitBtn3Click(); }); });
    // Closing deletes the dialog because of WA_DeleteOnClose, and its destructor clears UpTypedlg.
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::close);
    onShow(*this, [this] { FormShow(); });
}

TUpTypedlg::~TUpTypedlg()
{
    if (UpTypedlg == this)
        UpTypedlg = nullptr;
}

void TUpTypedlg::FormShow()
{
    // Rebuilt from the model on each show, so showing again does not double the rows, and every
    // row starts unticked.
    ListView1->clear();
    for (int r = 0; r < ado->rowCount(); ++r) {
        QStringList texts;
        for (const QString &f : Fields)
            texts << ado->value(r, f).toString();
        auto *item = new QTreeWidgetItem(ListView1, texts);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
}

void TUpTypedlg::BitBtn1Click()
{
    std::vector<CustomerTypes::Upgrade> ticked;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ListView1->topLevelItem(i);
        // Rows are sent in list order as number, current type and new type.
        if (item->checkState(0) == Qt::Checked)
            ticked.push_back({item->text(0), item->text(4), item->text(5)});
    }
    // With no row ticked, a warning is shown and the dialog stays open.
    if (ticked.empty()) {
        m_context.ShowMessageKind(u"请在要更新的顾客信息前打钩!"_s, u"warn"_s);
        return;
    }
    const auto outcome = runGuardedFor(m_context.prompter(),
                                       [&] { return CustomerTypes::upgrade(m_context.ADOConnection1(), ticked); });
    if (!outcome)
        return;
    // Another workstation changed these members or their new type after the list was read.
    if (!outcome->notUpgraded.isEmpty())
        m_context.ShowMessageKind(NotUpgradedText + outcome->notUpgraded.join(u"、"_s), u"warn"_s);
    m_context.ShowMessageKind(u"操作完成!"_s, u"infor"_s);
    // The dialog closes even when some rows were not upgraded.
    close();
}

ReportDocument TUpTypedlg::report() const
{
    ReportForm report;
    report.title = u"可升级类型的顾客列表"_s;
    for (const QString &f : Fields)
        report.columns.push_back({f, f});
    report.pageFooter = u"第[PAGE#]页"_s;
    // The report takes every row of the model, ticked or not.
    return ReportDocument(report, ReportDocument::recordsOf(*ado));
}

void TUpTypedlg::BitBtn2Click()
{
    ReportDocument doc = report();
    // A viewer set on the dialog takes the document in place of the preview.
    if (m_viewer)
        m_viewer(doc);
    else
        ReportPreview::show(this, doc, m_context.prompter());
}

void TUpTypedlg::BitBtn3Click()
{
    m_context.ExportDataSetToExcel(*ado, 0, -1, windowTitle(), this);
}

void CheckCustomerUpgrades(AppContext &context, QWidget *owner, bool showWhenNone)
{
    Database &db = context.ADOConnection1();
    // The result is empty when the query failed, and otherwise tells whether any customer is due.
    const auto any = runGuardedFor(context.prompter(), [&] { return !CustomerTypes::due(db).empty(); });
    if (!any)
        return;
    if (!*any) {
        if (showWhenNone)
            context.ShowMessageKind(u"暂无可升级类型的顾客!"_s, u"infor"_s);
        return;
    }
    // An open dialog is reused, so only one exists at a time.
    TUpTypedlg *w = UpTypedlg ? UpTypedlg : new TUpTypedlg(context, owner);
    // If loading fails, the dialog is closed, which disposes of it, and it is not shown.
    if (!runGuarded(context.prompter(),
                    [&] { w->ado->load(db, CustomerTypes::dueStatement(), CustomerTypes::dueValues()); })) {
        w->close();
        return;
    }
    // Runs modally; the show handler fills the tree from the rows just loaded.
    w->exec();
}
