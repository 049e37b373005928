/*
 * Shows the stock rows below the alarm threshold in a grid, with printing and spreadsheet export.
 * Rows load each time the dialog is shown, inside a guard that closes the model on failure. The
 * threshold is read from the application's settings. Printing builds a report from the rows
 * currently loaded. It goes to an injected viewer when one is set, otherwise to the standard
 * preview.
 */
#include "Warningstoredlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "DisplayFormat.h"
#include "Placement.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "ReportPreview.h"
#include "StockAlarm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Twarningstoredlg::Twarningstoredlg(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    using K = GridColumn::Kind;
    setObjectName(u"warningstoredlg"_s);
    setWindowTitle(u"低于库存预警数量的库存数据"_s);
    setModal(true);

    GroupBox1 = new QGroupBox(u"数据列表"_s, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    // 进货单价 is shown as money with two decimals and 存货数量 as a number; the rest use the model's
    // defaults.
    ADOQuery1 = new RecordListModel({{u"货名"_s, u"货名"_s},
                                     {u"货品类型"_s, u"货品类型"_s},
                                     {u"存货单位"_s, u"存货单位"_s},
                                     {u"进货单价"_s, u"进货单价"_s, 90, K::Money, u"0.00"_s},
                                     {u"存货数量"_s, u"存货数量"_s, 90, K::Number},
                                     {u"存货库房"_s, u"存货库房"_s}},
                                    this);
    ADOQuery1->setObjectName(u"ADOQuery1"_s);
    DBGrid1 = new RecordGrid(u"DBGrid1"_s, GroupBox1);
    DBGrid1->setRecordModel(ADOQuery1);
    auto *inGroup = new QVBoxLayout(GroupBox1);
    inGroup->addWidget(DBGrid1);

    const auto button = [this](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        return b;
    };
    BitBtn2 = button(u"BitBtn2"_s, u"打印报表"_s);
    BitBtn3 = button(u"BitBtn3"_s, u"excel导出"_s);
    BitBtn4 = button(u"BitBtn4"_s, u"退    出"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn4);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(buttons);
    resize(680, 420);

    Prompter &p = m_context.prompter();
    // Both buttons run their work under the context's prompter, so a failure is reported there
    // instead of leaving the slot.
    connect(BitBtn2, &QPushButton::clicked, this, [this, &p] { runGuarded(p, [this] { BitBtn2Click(); }); });
    connect(BitBtn3, &QPushButton::clicked, this, [this, &p] { runGuarded(p, [this] { BitBtn3Click(); }); });
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::close);
    // On each show the dialog is centred and loaded; if loading fails, the second action closes
    // the model so no partial rows remain.
    onShow(*this,
           [this, &p] {
               runGuarded(
                   p, [this] { FormShow(); }, [this] { ADOQuery1->close(); });
           },
           {.centre = true});
}

void Twarningstoredlg::FormShow()
{
    // The threshold from the settings file becomes the statement's bound values, so a changed
    // setting takes effect on the next showing.
    ADOQuery1->load(m_context.ADOConnection1(), StockAlarm::listStatement(),
                    StockAlarm::listValues(StockAlarm::threshold(m_context.IniIo1())));
    DBGrid1->applyColumns();
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    DBGrid1->moveTo(0);
    // The group title doubles as the empty-list notice, so an empty grid is still explained.
    GroupBox1->setTitle(ADOQuery1->rowCount() > 0 ? u"数据列表"_s : u"暂无低于库存预警数量的货品!"_s);
}

ReportDocument Twarningstoredlg::report() const
{
    ReportForm r;
    r.title = u"库存预警数据"_s;
    r.columns = {{u"货名"_s, u"货名"_s},
                 {u"货品类型"_s, u"货品类型"_s},
                 {u"存货单位"_s, u"存货单位"_s},
                 {u"进货单价"_s, u"成本均价"_s, GridColumn::Kind::Text, QString(), 1,
                  [](const QSqlRecord &row) { return DisplayFormat::yuan(row.value(u"进货单价"_s)); }},
                 {u"存货数量"_s, u"存货数量"_s, GridColumn::Kind::Number},
                 {u"存货库房"_s, u"存货库房"_s}};
    r.printTime = true;
    // The report uses the rows the model holds now, so it matches the grid as last loaded.
    return ReportDocument(r, ReportDocument::recordsOf(*ADOQuery1));
}

void Twarningstoredlg::BitBtn2Click()
{
    ReportDocument doc = report();
    // A viewer set through setReportViewer replaces the preview entirely.
    if (m_viewer)
        m_viewer(doc);
    else
        ReportPreview::show(this, doc, m_context.prompter());
}

void Twarningstoredlg::BitBtn3Click()
{
    // The export takes the dialog title as its caption.
    m_context.ExportDataSetToExcel(*ADOQuery1, 0, -1, windowTitle());
}

void OpenStockAlarm(AppContext &context, QWidget *owner)
{
    Twarningstoredlg dialog(context, owner);
    dialog.exec();
}
