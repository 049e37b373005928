/*
 * Reviews open bills page by page: a paged grid of bills with their totals, the lines of the
 * selected bill, and commands to find, refresh, delete, clean up, move, export and print. m_bills
 * reads pages into m_page, which BillPageView presents with captions, right-aligned money and
 * ticks. The totals may not be ready with the first page; settleTotals completes them after the
 * page has been painted. Every step that reads the page again saves the sort and the current bill
 * with place() and puts them back with restore().
 */
#include "Tmtotaldlg.h"

#include "AppContext.h"
#include "CommandBar.h"
#include "CommandGuard.h"
#include "DisplayFormat.h"
#include "Mfinddlg.h"
#include "MoneyMask.h"
#include "Placement.h"
#include "ReportPreview.h"
#include "Selectdatedlg.h"
#include "SettingsKeys.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlField>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Price mask for the lines' footer: yuan sign, thousands separator and two decimals, with the
// minus before the sign for negative amounts.
const QString LineMoneyMask = u"￥,0.00;-￥,0.00"_s;

// Matching is exact, so callers pass the names as fieldOf normalises them.
GridColumn::Kind kindOf(const QString &field)
{
    using K = GridColumn::Kind;
    static const QStringList money{u"服务费"_s,   u"应付金额"_s, u"折后金额"_s,
                                   u"抹零金额"_s, u"代金券"_s,   u"实付金额"_s};
    static const QStringList flags{u"支票结帐"_s, u"是否挂帐"_s, u"是否刷卡"_s, u"卡内扣除"_s};
    if (money.contains(field))
        return K::Money;
    if (flags.contains(field))
        return K::Check;
    if (field == u"营业日期"_s)
        return K::Date;
    return K::Text;
}

// The page as the grid shows it: captions, amounts with two decimals, the four flags as ticks.
class BillPageView : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const QString field = fieldOf(index.column());
        const GridColumn::Kind kind = kindOf(field);
        // The source is always read with DisplayRole, whatever role is asked for.
        const QVariant value = QIdentityProxyModel::data(index, Qt::DisplayRole);
        // Flag columns give only a check state and no text.
        if (kind == GridColumn::Kind::Check) {
            if (role == Qt::CheckStateRole)
                return value.toBool() ? Qt::Checked : Qt::Unchecked;
            if (role == Qt::DisplayRole)
                return QVariant();
        }
        if (role == Qt::DisplayRole)
            return DisplayFormat::text(value, kind);
        if (role == Qt::TextAlignmentRole && kind == GridColumn::Kind::Money)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        // EditRole gets the raw value, and every other role is empty, so none of the source's own
        // styling reaches the grid.
        return role == Qt::EditRole ? value : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Captions come from gridColumns, matched regardless of case. A field not among them shows
        // its own name.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            const QString field = fieldOf(section);
            for (const BillReview::Column &c : BillReview::gridColumns())
                if (c.field.compare(field, Qt::CaseInsensitive) == 0)
                    return c.caption;
            return field;
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // The view is read-only, and its ticks cannot be toggled.
        return QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable & ~Qt::ItemIsUserCheckable;
    }

private:
    QString fieldOf(int column) const
    {
        const QString f = sourceModel()->headerData(column, Qt::Horizontal).toString();
        // PostgreSQL gives the names as written; match them to ours whatever their case.
        for (const QString &known : BillReview::listFields())
            if (known.compare(f, Qt::CaseInsensitive) == 0)
                return known;
        // A name that is not in listFields is returned unchanged.
        return f;
    }
};

const QString BandStyle = u"background:#dfe6f0;border:1px solid #a0a8b8;padding:3px;font-weight:bold;"_s;

// Returns the field's position in the page, regardless of case, or -1 when it is absent.
// QVariantList::value(-1) then gives an empty value.
int fieldIndex(const PageModel &page, const QString &field)
{
    const QStringList &fields = page.fields();
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

} // namespace

Ttmtotaldlg::Ttmtotaldlg(AppContext &context, QWidget *parent)
    : QDialog(parent), m_context(context), m_bills(context.ADOConnection1())
{
    setObjectName(u"tmtotaldlg"_s);
    setWindowTitle(u"开单盘点"_s);
    // The window is created on its opener's stack and run with exec(), so it must not delete
    // itself on close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(1200, 720);
    maximise(*this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    buildToolBar();
    outer->addWidget(ToolBar1);

    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);
    buildBillPanel(body);
    buildLinePanel(body);
    wireSignals();
    // The footers start at zero before anything is shown.
    clearLines();
    // FormShow runs on the first show only.
    onShow(*this, [this] { FormShow(); }, {.once = true});
}

void Ttmtotaldlg::buildToolBar()
{
    ToolBar1 = new CommandBar(u"ToolBar1"_s, this);
    using SP = QStyle::StandardPixmap;
    ToolButton5 = ToolBar1->addCommand(u"ToolButton5"_s, u"查找"_s, SP::SP_FileDialogContentsView);
    ToolButton6 = ToolBar1->addCommand(u"ToolButton6"_s, u"刷新"_s, SP::SP_BrowserReload);
    ToolButton2 = ToolBar1->addCommand(u"ToolButton2"_s, u"删除"_s, SP::SP_TrashIcon);
    ToolButton1 = ToolBar1->addCommand(u"ToolButton1"_s, u"数据清理"_s, SP::SP_DialogDiscardButton);
    ToolBar1->addGap();
    ToolButton12 = ToolBar1->addCommand(u"ToolButton12"_s, u"第一条"_s, SP::SP_MediaSkipBackward);
    ToolButton14 = ToolBar1->addCommand(u"ToolButton14"_s, u"上一条"_s, SP::SP_MediaSeekBackward);
    ToolButton13 = ToolBar1->addCommand(u"ToolButton13"_s, u"下一条"_s, SP::SP_MediaSeekForward);
    ToolButton15 = ToolBar1->addCommand(u"ToolButton15"_s, u"最后一条"_s, SP::SP_MediaSkipForward);
    ToolBar1->addGap();
    ToolButton8 = ToolBar1->addCommand(u"ToolButton8"_s, u"Excel"_s, SP::SP_DialogSaveButton);
    ToolButton9 = ToolBar1->addCommand(u"ToolButton9"_s, u"打印报表"_s, SP::SP_FileIcon);
    ToolButton11 = ToolBar1->addCommand(u"ToolButton11"_s, u"退出"_s, SP::SP_DialogCloseButton);
}

// The bill panel: band, grid, page bar, totals.
void Ttmtotaldlg::buildBillPanel(QHBoxLayout *body)
{
    auto *billPanel = new QVBoxLayout;
    body->addLayout(billPanel, 1);
    auto *band1 = new QLabel(u"开单一览表"_s, this);
    band1->setObjectName(u"Band1"_s);
    band1->setAlignment(Qt::AlignCenter);
    band1->setStyleSheet(BandStyle);
    billPanel->addWidget(band1);
    dxDBGrid1 = new QTableView(this);
    dxDBGrid1->setObjectName(u"dxDBGrid1"_s);
    dxDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    dxDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    dxDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The row height is the font height plus 8 pixels.
    dxDBGrid1->verticalHeader()->setDefaultSectionSize(dxDBGrid1->fontMetrics().height() + 8);
    m_page = new PageModel(this);
    auto *view = new BillPageView(this);
    view->setSourceModel(m_page);
    dxDBGrid1->setModel(view);
    // After a page has been painted, this helper calls settleTotals; showBills decides when it is
    // armed.
    m_afterPage = new AfterPagePainted(*this, *dxDBGrid1->viewport(), [this] { settleTotals(); });
    billPanel->addWidget(dxDBGrid1, 1);

    auto *panel2 = new QWidget(this);
    panel2->setObjectName(u"Panel2"_s);
    auto *pageBar = new QHBoxLayout(panel2);
    pageBar->setContentsMargins(0, 2, 0, 2);
    const auto pageButton = [&](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, panel2);
        b->setObjectName(name);
        b->setAutoDefault(false);
        pageBar->addWidget(b);
        return b;
    };
    BitBtn1 = pageButton(u"BitBtn1"_s, u"首页"_s);
    BitBtn2 = pageButton(u"BitBtn2"_s, u"上一页"_s);
    BitBtn3 = pageButton(u"BitBtn3"_s, u"下一页"_s);
    BitBtn4 = pageButton(u"BitBtn4"_s, u"尾页"_s);
    Label11 = new QLabel(panel2);
    Label11->setObjectName(u"Label11"_s);
    pageBar->addSpacing(12);
    pageBar->addWidget(Label11);
    pageBar->addStretch(1);
    billPanel->addWidget(panel2);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    auto *grid = new QGridLayout(GroupBox1);
    grid->setHorizontalSpacing(10);
    const auto pair
        = [&](int row, int column, const QString &caption, const QString &name, QLabel **captionOut = nullptr) {
              auto *c = new QLabel(caption, GroupBox1);
              auto *v = new QLabel(GroupBox1);
              v->setObjectName(name);
              v->setMinimumWidth(110);
              v->setStyleSheet(u"color:#0000c0;font-weight:bold;"_s);
              grid->addWidget(c, row, column * 2);
              grid->addWidget(v, row, column * 2 + 1);
              if (captionOut)
                  *captionOut = c;
              return v;
          };
    Label5 = pair(0, 0, u"光顾人数总计："_s, u"Label5"_s);
    Label6 = pair(0, 1, u"应付金额总计："_s, u"Label6"_s);
    Label7 = pair(0, 2, u"折后金额总计："_s, u"Label7"_s, &DiscountedCaption);
    // Label15 occupies the same grid cell as Label7. FormShow shows only one of them, depending on
    // ServiceChargeOn.
    Label15 = pair(0, 2, u"收服务费总计："_s, u"Label15"_s, &ServiceCaption);
    Label8 = pair(1, 0, u"实付金额总计："_s, u"Label8"_s);
    Label10 = pair(1, 1, u"抹零金额总计："_s, u"Label10"_s);
    Label14 = pair(1, 2, u"代金券额总计："_s, u"Label14"_s);
    ServiceCaption->hide();
    Label15->hide();
    grid->setColumnStretch(6, 1);
    billPanel->addWidget(GroupBox1);
}

// The lines of the selected bill, full height at the right.
void Ttmtotaldlg::buildLinePanel(QHBoxLayout *body)
{
    auto *linePanel = new QVBoxLayout;
    body->addLayout(linePanel);
    auto *band2 = new QLabel(u"消费清单"_s, this);
    band2->setObjectName(u"Band2"_s);
    band2->setAlignment(Qt::AlignCenter);
    band2->setStyleSheet(BandStyle);
    linePanel->addWidget(band2);
    dxDBGrid2 = new QTableWidget(0, 4, this);
    dxDBGrid2->setObjectName(u"dxDBGrid2"_s);
    dxDBGrid2->setHorizontalHeaderLabels({u"大类"_s, u"菜品全名"_s, u"数量"_s, u"价格"_s});
    dxDBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxDBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    dxDBGrid2->verticalHeader()->hide();
    const int widths[] = {80, 150, 70, 100};
    for (int i = 0; i < 4; ++i)
        dxDBGrid2->setColumnWidth(i, widths[i]);
    // The width is the four column widths plus 24 pixels.
    dxDBGrid2->setFixedWidth(80 + 150 + 70 + 100 + 24);
    linePanel->addWidget(dxDBGrid2, 1);
    auto *footer = new QWidget(this);
    footer->setObjectName(u"Footer"_s);
    // The footer has the grid's width, so the labels placed by placeFooter line up with its
    // columns.
    footer->setFixedWidth(dxDBGrid2->width());
    const auto footerLabel = [&](const QString &name) {
        auto *l = new QLabel(footer);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setStyleSheet(u"font-weight:bold;"_s);
        return l;
    };
    FooterCount = footerLabel(u"FooterCount"_s);
    FooterQuantity = footerLabel(u"FooterQuantity"_s);
    FooterPrice = footerLabel(u"FooterPrice"_s);
    footer->setFixedHeight(FooterCount->sizeHint().height() + 8);
    linePanel->addWidget(footer);
    // The footer labels move with the columns whenever a column is resized or the grid scrolls
    // sideways.
    connect(dxDBGrid2->horizontalHeader(), &QHeaderView::sectionResized, this, &Ttmtotaldlg::placeFooter);
    connect(dxDBGrid2->horizontalScrollBar(), &QScrollBar::valueChanged, this, &Ttmtotaldlg::placeFooter);
}

void Ttmtotaldlg::wireSignals()
{
    connect(ToolButton5, &QToolButton::clicked, this, &Ttmtotaldlg::find);
    connect(ToolButton6, &QToolButton::clicked, this, &Ttmtotaldlg::refresh);
    connect(ToolButton2, &QToolButton::clicked, this, &Ttmtotaldlg::deleteCurrent);
    connect(ToolButton1, &QToolButton::clicked, this, &Ttmtotaldlg::cleanUp);
    connect(ToolButton12, &QToolButton::clicked, this, [this] { moveTo(0); });
    // With no current row this asks for row -2, which moveTo clamps to 0.
    connect(ToolButton14, &QToolButton::clicked, this, [this] { moveTo(dxDBGrid1->currentIndex().row() - 1); });
    connect(ToolButton13, &QToolButton::clicked, this, [this] { moveTo(dxDBGrid1->currentIndex().row() + 1); });
    connect(ToolButton15, &QToolButton::clicked, this, [this] { moveTo(billCount() - 1); });
    connect(ToolButton8, &QToolButton::clicked, this, &Ttmtotaldlg::exportBills);
    connect(ToolButton9, &QToolButton::clicked, this, &Ttmtotaldlg::printReport);
    connect(ToolButton11, &QToolButton::clicked, this, &QDialog::reject);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { showPage(RecordPager::First); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { showPage(RecordPager::Previous); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { showPage(RecordPager::Next); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { showPage(RecordPager::Last); });
    connect(dxDBGrid1, &QTableView::clicked, this, &Ttmtotaldlg::showLines);

    QHeaderView *header = dxDBGrid1->horizontalHeader();
    header->setSectionsClickable(true);
    // Clicking the same header again flips the order; clicking another column starts it ascending.
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        // Only the page shown is sorted, as the list's order pages the bills.
        m_sortDescending = m_sortColumn == section ? !m_sortDescending : false;
        m_sortColumn = section;
        m_page->sort(section, m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
        dxDBGrid1->horizontalHeader()->setSortIndicatorShown(true);
        dxDBGrid1->horizontalHeader()->setSortIndicator(section,
                                                        m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    // A freshly read page arrives unsorted, so the indicator is dropped, and only the fields
    // listed in gridColumns keep a visible column.
    connect(m_page, &QAbstractItemModel::modelReset, this, [this] {
        m_sortColumn = -1;
        dxDBGrid1->horizontalHeader()->setSortIndicatorShown(false);
        // Only the grid's columns show; the rest are in the export alone.
        const QStringList &fields = m_page->fields();
        for (qsizetype i = 0; i < fields.size(); ++i) {
            const bool shown = std::any_of(
                BillReview::gridColumns().begin(), BillReview::gridColumns().end(),
                [&](const BillReview::Column &c) { return c.field.compare(fields[i], Qt::CaseInsensitive) == 0; });
            dxDBGrid1->setColumnHidden(int(i), !shown);
        }
    });
}

void Ttmtotaldlg::FormShow()
{
    // The one permission controls both 数据清理 and 删除.
    const bool mayDelete = m_context.CanDeleteBillData;
    // A tool bar shows its buttons through their actions.
    for (QAction *a : ToolBar1->actions())
        if (QWidget *b = ToolBar1->widgetForAction(a); b == ToolButton1 || b == ToolButton2)
            a->setVisible(mayDelete);
    // If reading the settings fails, ServiceChargeOn and MoneyFormat keep the values they already
    // held.
    runGuarded(m_context.prompter(), [this] {
        TIniIo &ini = m_context.IniIo1();
        ServiceChargeOn = ini.ReadBool(Settings::Tavro::Section, Settings::Tavro::ServerF);
        MoneyFormat = m_context.moneyMask();
    });
    DiscountedCaption->setVisible(!ServiceChargeOn);
    Label7->setVisible(!ServiceChargeOn);
    ServiceCaption->setVisible(ServiceChargeOn);
    Label15->setVisible(ServiceChargeOn);
    // An empty filter shows the first page of all bills.
    showBills(SearchFilter());
}

QString Ttmtotaldlg::moneyText(const Money &m) const
{
    // The context's money format is turned into a mask, and 元 is appended.
    return m.format(MoneyMask::of(MoneyFormat)) + u"元"_s;
}

void Ttmtotaldlg::showTotals()
{
    // Until m_bills has settled its totals, every total shows an ellipsis instead of a partial
    // sum.
    if (!m_bills.settled()) {
        for (QLabel *l : {Label5, Label6, Label7, Label15, Label8, Label10, Label14})
            l->setText(u"…"_s);
        return;
    }
    const BillReview::Totals &t = m_bills.totals();
    // The guest count has no decimals and is followed by 人.
    Label5->setText(DisplayFormat::apply(double(t.guests), u"0"_s) + u"人"_s);
    Label6->setText(moneyText(t.due));
    Label7->setText(moneyText(t.discounted));
    Label15->setText(moneyText(t.serviceCharge));
    Label8->setText(moneyText(t.paid));
    Label10->setText(moneyText(t.roundedOff));
    Label14->setText(moneyText(t.voucher));
}

int Ttmtotaldlg::showBills(const SearchFilter &filter)
{
    // The label is passed by reference for m_bills to update, and it reaches Label11 only when the
    // read succeeded.
    QString label = Label11->text();
    Prompter &p = m_context.prompter();
    const auto outcome = runGuardedFor(p, [&] { return m_bills.showFirst(filter, *m_page, label, p); });
    clearLines();
    // A failed read leaves an empty page without fields, the empty pager label and ellipsis
    // totals.
    if (!outcome) {
        m_bills.clear();
        m_page->reset({}, {});
        Label11->setText(RecordPager::EmptyLabel);
        showTotals();
        return -1;
    }
    Label11->setText(label);
    showTotals();
    if (billCount() > 0)
        dxDBGrid1->setCurrentIndex(dxDBGrid1->model()->index(0, 0));
    // The page counts as shown; the call back to settleTotals is posted only while the totals are
    // still open.
    m_afterPage->pageShown();
    if (!m_bills.settled())
        m_afterPage->post();
    // Returns the number of bills on the page, or -1 after a failure.
    return billCount();
}

bool Ttmtotaldlg::settleTotals()
{
    if (m_bills.settled())
        return true;
    // The first page on the screen before the bills are counted.
    if (isVisible() && !m_afterPage->painted())
        repaint();
    Prompter &p = m_context.prompter();
    // Settling may read the page again, so the sort, the current bill and the pager label are
    // saved first.
    const Place was = place();
    QString label = Label11->text();
    // On failure the saved place and label are not put back.
    if (!runGuardedFor(p, [&] { return m_bills.settle(*m_page, label); }))
        return false;
    restore(was);
    Label11->setText(label);
    showTotals();
    return true;
}

Ttmtotaldlg::Place Ttmtotaldlg::place() const
{
    // The bill is kept by number and mark as well as by row, so restore can find it again after
    // re-sorting.
    return {m_sortColumn, m_sortDescending, currentBill(), dxDBGrid1->currentIndex().row()};
}

void Ttmtotaldlg::restore(const Place &place)
{
    // The sort is applied again only when its column exists in the new page.
    if (place.sortColumn >= 0 && place.sortColumn < m_page->columnCount()) {
        m_sortColumn = place.sortColumn;
        m_sortDescending = place.sortDescending;
        const Qt::SortOrder order = m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder;
        m_page->sort(m_sortColumn, order);
        dxDBGrid1->horizontalHeader()->setSortIndicatorShown(true);
        dxDBGrid1->horizontalHeader()->setSortIndicator(m_sortColumn, order);
    }
    if (billCount() == 0) {
        clearLines();
        return;
    }
    int row = -1;
    // The first row whose trimmed number and mark both match is taken.
    if (!place.bill.first.isEmpty()) {
        const int number = fieldIndex(*m_page, u"单号"_s), mark = fieldIndex(*m_page, BillReview::MarkField);
        for (int r = 0; r < billCount() && row < 0; ++r) {
            const QVariantList &values = m_page->rows()[size_t(r)];
            if (values.value(number).toString().trimmed() == place.bill.first
                && values.value(mark).toString() == place.bill.second)
                row = r;
        }
    }
    // The lines grid shows the bill last clicked: one no longer listed takes its lines away.
    if (row < 0 && !place.bill.first.isEmpty())
        clearLines();
    // The fallback is the old row number, clamped: row 7 on a five-row page becomes 4, and row -1
    // becomes 0.
    if (row < 0)
        row = std::clamp(place.row, 0, billCount() - 1);
    dxDBGrid1->setCurrentIndex(dxDBGrid1->model()->index(row, 0));
}

void Ttmtotaldlg::showNothing()
{
    m_bills.clear();
    // Unlike the failure path in showBills, this keeps the field list, so the columns remain, and
    // shows zero totals instead of ellipses.
    m_page->reset(m_page->fields(), {});
    Label11->setText(RecordPager::EmptyLabel);
    Label5->setText(u"0人"_s);
    for (QLabel *l : {Label6, Label7, Label15, Label8, Label10, Label14})
        l->setText(u"0元"_s);
    clearLines();
}

void Ttmtotaldlg::refresh()
{
    showBills(SearchFilter());
}

void Ttmtotaldlg::showPage(RecordPager::Mode mode)
{
    QString label = Label11->text();
    Prompter &p = m_context.prompter();
    const auto outcome = runGuardedFor(p, [&] { return m_bills.show(mode, *m_page, label, p); });
    // A failed read, or a request past the first or last page, leaves the page, the label and the
    // totals as they are.
    if (!outcome || *outcome == RecordPager::Outcome::AlreadyFirst || *outcome == RecordPager::Outcome::AlreadyLast)
        return;
    // A page read comes with the totals of the same moment, also when no bill is left.
    Label11->setText(label);
    showTotals();
    if (billCount() > 0)
        dxDBGrid1->setCurrentIndex(dxDBGrid1->model()->index(0, 0));
}

void Ttmtotaldlg::moveTo(int row)
{
    if (billCount() == 0)
        return;
    // Out-of-range rows from the step buttons are clamped to the page.
    row = std::clamp(row, 0, billCount() - 1);
    dxDBGrid1->setCurrentIndex(dxDBGrid1->model()->index(row, 0));
    dxDBGrid1->scrollTo(dxDBGrid1->currentIndex());
}

int Ttmtotaldlg::billCount() const
{
    // This counts only the rows of the current page.
    return m_page->rowCount();
}

std::pair<QString, QString> Ttmtotaldlg::currentBill() const
{
    const int row = dxDBGrid1->currentIndex().row();
    // With no valid current row, an empty pair is returned, which callers treat as no bill.
    if (row < 0 || row >= billCount())
        return {};
    const QVariantList &values = m_page->rows()[size_t(row)];
    const int number = fieldIndex(*m_page, u"单号"_s), mark = fieldIndex(*m_page, BillReview::MarkField);
    // The number is trimmed; the mark is compared as it is.
    return {values.value(number).toString().trimmed(), values.value(mark).toString()};
}

void Ttmtotaldlg::clearLines()
{
    dxDBGrid2->setRowCount(0);
    FooterCount->setText(u"0"_s);
    FooterQuantity->setText(u"0.00"_s);
    FooterPrice->setText(DisplayFormat::apply(Money(), LineMoneyMask));
    placeFooter();
}

void Ttmtotaldlg::showLines()
{
    const auto [number, mark] = currentBill();
    if (number.isEmpty()) {
        clearLines();
        return;
    }
    const auto lines = runGuardedFor(m_context.prompter(),
                                     [&] { return BillReview::lines(m_context.ADOConnection1(), number, mark); });
    // The grid is cleared after the read, so a failed read leaves it empty instead of showing the
    // previous bill.
    clearLines();
    if (!lines)
        return;
    dxDBGrid2->setRowCount(int(lines->size()));
    for (int r = 0; r < int(lines->size()); ++r) {
        const BillReview::Line &l = (*lines)[size_t(r)];
        const QString texts[]
            = {l.category, l.name.isEmpty() ? l.dishNo : l.name, DisplayFormat::number(l.quantity, u"0.00"_s),
               DisplayFormat::apply(l.price, u"0.00"_s)};
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            if (c >= 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            dxDBGrid2->setItem(r, c, item);
        }
    }
    const BillReview::LineTotals t = BillReview::lineTotals(*lines);
    FooterCount->setText(DisplayFormat::apply(t.quantity, u"0"_s));
    FooterQuantity->setText(DisplayFormat::apply(t.quantity, u"0.00"_s));
    FooterPrice->setText(DisplayFormat::apply(t.price, LineMoneyMask));
    placeFooter();
}

void Ttmtotaldlg::placeFooter()
{
    const QHeaderView *h = dxDBGrid2->horizontalHeader();
    // x0 maps the grid's viewport into the footer's coordinates. sectionViewportPosition already
    // accounts for horizontal scrolling.
    const int x0 = dxDBGrid2->viewport()->x() + dxDBGrid2->x() - FooterCount->parentWidget()->x();
    const auto under = [&](QLabel *l, int section) {
        // Each label is inset 2 pixels from the left of its column and is 6 pixels narrower than
        // it.
        l->setGeometry(x0 + h->sectionViewportPosition(section) + 2, 0, h->sectionSize(section) - 6,
                       FooterCount->parentWidget()->height());
    };
    // Column 1 (菜品全名) has no footer label.
    under(FooterCount, 0);
    under(FooterQuantity, 2);
    under(FooterPrice, 3);
}

void Ttmtotaldlg::deleteCurrent()
{
    Prompter &p = m_context.prompter();
    // An empty page gets a message, and nothing is asked or deleted.
    if (billCount() == 0) {
        p.ask(BillReview::emptyListMessage());
        return;
    }
    if (p.ask(BillReview::deleteQuestion()) != Prompter::Yes)
        return;
    // The current bill is read after the question has been answered.
    const auto [number, mark] = currentBill();
    if (number.isEmpty())
        return;
    const auto refusal = runGuardedFor(
        p, [&] { return BillReview::deleteBill(m_context.ADOConnection1(), m_context.operatorName(), number, mark); });
    // The method stops when the call failed or showRefusal reports a refusal. Otherwise the list
    // is read again from the first page.
    if (!refusal || showRefusal(p, *refusal))
        return;
    refresh();
    clearLines();
}

void Ttmtotaldlg::cleanUp()
{
    // The first callback does the cleanup for the chosen dates under the operator's name; the
    // second reloads the list afterwards.
    Tselectdatedlg::RefusingCleanUp c{[this](Database &db, const QDate &from, const QDate &to) {
                                          return BillReview::cleanUp(db, m_context.operatorName(), from, to);
                                      },
                                      [this] { refresh(); }};
    Tselectdatedlg d(m_context.ADOConnection1(), m_context.prompter(), m_context.services().clock.today(),
                     u"tmtotaldlg"_s, std::move(c), this);
    d.exec();
}

void Ttmtotaldlg::find()
{
    // The finder works on this window.
    Tmfinddlg finder(m_context, *this, this);
    finder.exec();
}

ReportForm Ttmtotaldlg::reportForm() const
{
    using K = GridColumn::Kind;
    // Builds a formatter that prints one field's value as yuan.
    const auto yuan = [](const QString &field) {
        return [field](const QSqlRecord &row) { return DisplayFormat::yuan(row.value(field)); };
    };
    ReportForm r;
    r.title = u"消费单统计表"_s;
    r.landscape = true;
    r.columns = {{u"单号"_s, u"单号"_s, K::Text, QString(), 2},
                 {u"收银员"_s, u"收银员"_s},
                 {u"人数"_s, u"人数"_s, K::Number},
                 {u"开单服务员"_s, u"服务员"_s},
                 {u"营业日期"_s, u"营业时间"_s, K::Date, QString(), 2},
                 {u"点菜时间"_s, u"点菜时间"_s},
                 {u"结帐时间"_s, u"结帐时间"_s},
                 {u"应付金额"_s, u"应付金额"_s, K::Text, QString(), 1, yuan(u"应付金额"_s)},
                 {u"折后金额"_s, u"折后金额"_s, K::Text, QString(), 1, yuan(u"折后金额"_s)},
                 {u"实付金额"_s, u"实付金额"_s, K::Text, QString(), 1, yuan(u"实付金额"_s)},
                 {u"是否挂帐"_s, u"挂帐"_s, K::Text, QString(), 1,
                  [](const QSqlRecord &row) { return row.value(u"是否挂帐"_s).toBool() ? u"是"_s : u"否"_s; }}};
    // The footer copies the totals exactly as the labels show them, which is why printReport
    // refreshes them first. The third line follows ServiceChargeOn, as the screen does.
    r.footerLines = {u"光顾人数总计："_s + Label5->text(),
                     u"应付金额总计："_s + Label6->text(),
                     ServiceChargeOn ? u"收服务费总计："_s + Label15->text() : u"折后金额总计："_s + Label7->text(),
                     u"实付金额总计："_s + Label8->text(),
                     u"抹零金额总计："_s + Label10->text(),
                     u"代金券额总计："_s + Label14->text()};
    r.printTime = true;
    return r;
}

void Ttmtotaldlg::printReport()
{
    // The rows, the totals that the footer carries and the page shown, all from one read.
    Prompter &p = m_context.prompter();
    // allRows reads the page again, so the place and the label are saved first.
    const Place was = place();
    QString label = Label11->text();
    const auto rows = runGuardedFor(p, [&] { return m_bills.allRows(*m_page, label); });
    // If the read failed, nothing is put back and nothing is printed.
    if (!rows)
        return;
    restore(was);
    Label11->setText(label);
    showTotals();
    ReportDocument report(reportForm(), *rows, m_context.services().clock.now());
    if (m_viewer)
        m_viewer(report);
    else
        ReportPreview::show(this, report, p);
}

void Ttmtotaldlg::exportBills()
{
    Prompter &p = m_context.prompter();
    auto rows = runGuardedFor(p, [&] { return m_bills.exportRows(); });
    if (!rows)
        return;
    // Every column of every listed bill but the mark, which is the program's own.
    QStringList fields = BillReview::listFields();
    // This assumes the mark is the last field of listFields.
    fields.removeLast();
    PageModel all;
    // A separate model holds the export rows, so the grid's page is left untouched.
    all.reset(fields, std::move(*rows));
    m_context.ExportDataSetToExcel(all, 0, -1, windowTitle(), this);
}
