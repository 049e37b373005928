/*
 * Shows a modal reminder of members whose birthday is near. On every show it reads the warning
 * span in days from the settings and lists the matching members. It also loads those members' full
 * 顾客信息 rows into ADOQuery1. The print button turns those rows into a block report, sent to a
 * viewer set through setReportViewer or else to the preview. The list and the model are refilled
 * together, so printing always uses what was last shown.
 */
#include "Warningbirthdlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "CustomerWidgets.h"
#include "DisplayFormat.h"
#include "IniIo.h"
#include "Placement.h"
#include "RecordListModel.h"
#include "ReportPreview.h"
#include "SettingsKeys.h"
#include "Visits.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;

Twarningbirthdlg::Twarningbirthdlg(AppContext &context, QWidget *parent) : QDialog(parent), m_context(context)
{
    setObjectName(u"warningbirthdlg"_s);
    setWindowTitle(u"会员生日提醒"_s);
    setModal(true);

    const auto label = [this](const QString &name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    Label1 = label(u"Label1"_s, u"还有"_s);
    Label2 = label(u"Label2"_s, QString());
    Label2->setStyleSheet(u"color: red; font-weight: bold;"_s);
    Label3 = label(u"Label3"_s, u"天下列会员生日"_s);
    Label4 = label(u"Label4"_s, u"暂无要过生日的会员"_s);
    auto *heading = new QHBoxLayout;
    heading->addWidget(Label1);
    heading->addWidget(Label2);
    heading->addWidget(Label3);
    heading->addWidget(Label4);
    heading->addStretch(1);

    // Widths are set by column index against the five headings: number, name and birthday get 100,
    // sex 50, phone 120.
    ListView1 = CustomerWidgets::reportList(this, {u"顾客编号"_s, u"顾客名"_s, u"性别"_s, u"生日"_s, u"联系电话"_s});
    for (int c : {0, 1, 3})
        ListView1->setColumnWidth(c, 100);
    ListView1->setColumnWidth(2, 50);
    ListView1->setColumnWidth(4, 120);

    // Stays empty until FormShow loads it. report() reads its records.
    ADOQuery1 = new RecordListModel({}, this);
    ADOQuery1->setObjectName(u"ADOQuery1"_s);

    BitBtn1 = CustomerWidgets::button(this, u"BitBtn1"_s, u"打印详细会员信息"_s);
    BitBtn2 = CustomerWidgets::button(this, u"BitBtn2"_s, u"退出"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);
    resize(540, 360);

    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { runGuarded(m_context.prompter(), [this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
    // FormShow runs guarded on each show, so reopening recomputes the list against the current
    // date.
    onShow(*this, [this] { runGuarded(m_context.prompter(), [this] { FormShow(); }); });
}

void Twarningbirthdlg::FormShow()
{
    // Both views are cleared first. When nobody is due the model stays closed and holds no rows.
    ListView1->clear();
    ADOQuery1->close();
    const int days = m_context.IniIo1().ReadInteger(Tavro::Section, Tavro::WarnDate);
    Label2->setText(QString::number(days));
    Database &db = m_context.ADOConnection1();
    QStringList numbers;
    // Visits::birthdaysOn gets today from the services clock together with the span in days.
    for (const Visits::Birthday &b : Visits::birthdaysOn(db, m_context.services().clock.today(), days)) {
        new QTreeWidgetItem(ListView1, {b.number, b.name, b.sex, b.birthday.toString(u"yyyy-MM-dd"_s), b.phone});
        numbers << b.number;
    }
    const bool any = !numbers.isEmpty();
    // Uses one placeholder per number, so three members give "in (?, ?, ?)" with the numbers bound
    // in list order. The query runs only when someone is listed, since "in ()" is not valid SQL.
    if (any) {
        QStringList marks;
        QVariantList values;
        for (const QString &n : numbers) {
            marks << u"?"_s;
            values << n;
        }
        ADOQuery1->load(
            db, u"select * from 顾客信息 where 顾客编号 in ("_s + marks.join(u", "_s) + u") order by 顾客编号"_s,
            values);
    }
    // The heading reads 还有 N 天下列会员生日 only when someone is listed. Otherwise only 暂无要过生日的会员 shows.
    Label1->setVisible(any);
    Label2->setVisible(any);
    Label3->setVisible(any);
    Label4->setVisible(!any);
}

// 类型 is headed 会员类型, and the stored 储蓄金额 is printed as 卡内余额 through DisplayFormat::yuan.
ReportDocument Twarningbirthdlg::report() const
{
    using K = GridColumn::Kind;
    ReportForm report;
    report.title = u"顾客信息一览表"_s;
    report.layout = ReportForm::Layout::Blocks;
    for (const QString &f : {u"顾客编号"_s, u"顾客名"_s, u"性别"_s})
        report.columns.push_back({f, f});
    report.columns.push_back({u"生日"_s, u"生日"_s, K::Date});
    for (const QString &f :
         {u"联系电话"_s, u"电子邮箱"_s, u"通信地址"_s, u"邮编"_s, u"工作单位"_s, u"兴趣"_s, u"爱好"_s})
        report.columns.push_back({f, f});
    report.columns.push_back({u"类型"_s, u"会员类型"_s});
    report.columns.push_back({u"积分"_s, u"积分"_s});
    report.columns.push_back({u"储蓄金额"_s, u"卡内余额"_s, K::Text, QString(), 1, [](const QSqlRecord &r) -> QString {
                                  return DisplayFormat::yuan(r.value(u"储蓄金额"_s));
                              }});
    report.columns.push_back({u"备注"_s, u"备注"_s});
    report.pageFooter = u"第[PAGE#]页"_s;
    return ReportDocument(report, ReportDocument::recordsOf(*ADOQuery1));
}

// Checks the visible list rather than the model before building the document.
void Twarningbirthdlg::BitBtn1Click()
{
    if (ListView1->topLevelItemCount() == 0) {
        m_context.prompter().information(u"提示"_s, u"当前没有可以打印的数据!"_s);
        return;
    }
    ReportDocument doc = report();
    if (m_viewer)
        m_viewer(doc);
    else
        ReportPreview::show(this, doc, m_context.prompter());
}

// The dialog lives on the stack for the modal run and is destroyed when exec returns.
void OpenBirthdayReminder(AppContext &context, QWidget *owner)
{
    Twarningbirthdlg dialog(context, owner);
    dialog.exec();
}
