/*
 * Builds the customer list window from a generic TListWindow configuration, then adds a strip of
 * band titles above the grid and a totals footer below it. The band labels are repositioned
 * whenever header sections resize, the header's geometry changes, the grid scrolls sideways or the
 * model resets. The footer is recomputed on each model reset. The add, modify and find commands
 * are routed to this class's slots. Those slots open one non-modal Tcustodlg or a modal Tcusfcdlg,
 * and after a save the editor calls showSaved to refresh the list and move to the saved row.
 */
#include "Cumgradefdlg.h"

#include "AppContext.h"
#include "Cusfcdlg.h"
#include "Custodlg.h"
#include "CustomerStore.h"
#include "DisplayFormat.h"
#include "RecordGrid.h"
#include "RecordListModel.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Used as the list's full statement: every customer, ordered by number, with every column, so the
// fields the grid and footer read are all present.
const QString FullStatement = u"select * from 顾客信息 order by 顾客编号"_s;

// The titles over the grid's column groups: caption and how many columns each spans.
const std::pair<const char16_t *, int> Bands[]
    = {{u"顾客基本信息", 7}, {u"积分及储蓄金信息", 4}, {u"推荐人信息", 4}, {u"顾客其他信息", 7}};

// The list's handlers run on the customer list only, so the cast always holds.
void onCustomers(TListWindow &w, void (Tcumgradefdlg::*slot)())
{
    // A window of another type makes the handler do nothing rather than call a slot through a
    // wrong pointer.
    if (auto *list = qobject_cast<Tcumgradefdlg *>(&w))
        (list->*slot)();
}

// Formats the magnitude and puts a minus in front itself, so a total of -12.5 reads as "-"
// followed by the formatted 12.50.
QString yuan(const Money &m)
{
    const QString text = DisplayFormat::apply(m < Money() ? -m : m, u"￥,0.00"_s);
    return m < Money() ? u"-"_s + text : text;
}

// deleteRow captures context by reference, so the AppContext must outlive every list built from
// this configuration.
ListWindowConfig customerConfig(AppContext &context)
{
    using K = GridColumn::Kind;
    ListWindowConfig c;
    c.objectName = u"cumgradefdlg"_s;
    c.caption = u"顾客信息管理 "_s;
    c.table = u"顾客信息"_s;
    c.order = u"顾客编号"_s;
    c.fullStatement = FullStatement;
    // Bands consumes these entries in order: spans 7, 4, 4 and 7 take all 22. Adding, removing or
    // moving a column without changing a span shifts every band after it.
    c.columns = {{u"顾客编号"_s, u"编号"_s, 70},
                 {u"类型"_s, u"类型"_s, 80},
                 {u"顾客名"_s, u"姓名"_s, 80},
                 {u"性别"_s, u"性别"_s, 44},
                 {u"生日"_s, u"生日"_s, 90, K::Date},
                 {u"身份证号"_s, u"身份证号"_s, 150},
                 {u"联系电话"_s, u"联系电话"_s, 110},
                 {u"储蓄金额"_s, u"储蓄金额"_s, 100, K::Money, u"0.00"_s},
                 {u"积分"_s, u"总积分"_s, 64, K::Number, u"0"_s},
                 {u"可用积分"_s, u"可用积分"_s, 64, K::Number, u"0"_s},
                 {u"已用积分"_s, u"已用积分"_s, 64, K::Number, u"0"_s},
                 {u"推荐人编号"_s, u"编号"_s, 70},
                 {u"推荐人姓名"_s, u"姓名"_s, 80},
                 {u"推荐人性别"_s, u"性别"_s, 44},
                 {u"推荐人类型"_s, u"类型"_s, 80},
                 {u"电子邮箱"_s, u"电子邮箱"_s, 140},
                 {u"通信地址"_s, u"通信地址"_s, 180},
                 {u"邮编"_s, u"邮编"_s, 64},
                 {u"工作单位"_s, u"工作单位"_s, 140},
                 {u"兴趣"_s, u"兴趣"_s, 90},
                 {u"爱好"_s, u"爱好"_s, 90},
                 {u"备注"_s, u"备注"_s, 200}};
    c.commands = TListWindow::standardCommands(u"末一条"_s);
    // Only the add, modify and find commands get handlers here; every other standard command keeps
    // the handler standardCommands gave it.
    for (ListCommand &command : c.commands) {
        using R = ListCommand::Role;
        if (command.role == R::Add)
            command.handler = [](TListWindow &w) { onCustomers(w, &Tcumgradefdlg::ToolButton13Click); };
        else if (command.role == R::Modify)
            command.handler = [](TListWindow &w) { onCustomers(w, &Tcumgradefdlg::ToolButton14Click); };
        else if (command.role == R::Find)
            command.handler = [](TListWindow &w) { onCustomers(w, &Tcumgradefdlg::ToolButton2Click); };
    }
    c.navStateOnOpen = true;
    c.keyColumns = {u"顾客编号"_s};
    c.deleteQuestion = CustomerStore::deleteQuestion();
    // A customer whose number other rows still name stays: the number would come back with the next
    // customer, who would inherit bills, balance history and points.
    c.deleteRow = [&context](Database &db, const QSqlRecord &row) -> std::optional<Prompter::Message> {
        // Only HasHistory produces a message; every other result of remove returns nullopt.
        if (CustomerStore(db, context.Bast1()).remove(row.value(u"顾客编号"_s).toString())
            == CustomerStore::DeleteResult::HasHistory)
            return CustomerStore::historyMessage();
        return std::nullopt;
    };
    // A double-click runs the Modify command, which is ToolButton14Click.
    c.doubleClick = ListCommand::Role::Modify;

    ReportForm r;
    r.title = u"顾客信息一览表"_s;
    r.layout = ReportForm::Layout::Blocks;
    // The balance column has no source field: its text is computed for each row from 储蓄金额 with
    // DisplayFormat::yuan, not with the local yuan above.
    r.columns = {{u"顾客编号"_s, u"顾客编号"_s},
                 {u"顾客名"_s, u"顾客名"_s},
                 {u"性别"_s, u"性别"_s},
                 {u"生日"_s, u"生日"_s, K::Date},
                 {u"联系电话"_s, u"联系电话"_s},
                 {u"电子邮箱"_s, u"电子邮箱"_s},
                 {u"通信地址"_s, u"通信地址"_s},
                 {u"邮编"_s, u"邮编"_s},
                 {u"工作单位"_s, u"工作单位"_s},
                 {u"兴趣"_s, u"兴趣"_s},
                 {u"爱好"_s, u"爱好"_s},
                 {u"类型"_s, u"会员类型"_s},
                 {u"积分"_s, u"积分"_s, K::Number, u"0"_s},
                 {QString(), u"卡内余额"_s, K::Text, QString(), 1,
                  [](const QSqlRecord &row) -> QString { return DisplayFormat::yuan(row.value(u"储蓄金额"_s)); }},
                 {u"备注"_s, u"备注"_s},
                 {u"身份证号"_s, u"身份证号"_s}};
    r.pageFooter = u"第[PAGE#]页"_s;
    c.report = r;
    return c;
}

} // namespace

Tcumgradefdlg::Tcumgradefdlg(AppContext &context, QWidget *parent)
    : TListWindow(context, customerConfig(context), parent)
{
    m_bands = new QWidget(this);
    m_bands->setObjectName(u"bands"_s);
    for (const auto &[caption, span] : Bands) {
        auto *label = new QLabel(QString::fromUtf16(caption), m_bands);
        label->setAlignment(Qt::AlignCenter);
        label->setFrameShape(QFrame::StyledPanel);
        m_bandLabels.push_back(label);
    }
    // The strip is the height of one label's size hint plus 4 pixels; the labels are positioned by
    // hand in placeBands, not by a layout.
    m_bands->setFixedHeight(m_bandLabels.front()->sizeHint().height() + 4);
    m_footer = new QLabel(this);
    m_footer->setObjectName(u"footer"_s);
    m_footer->setContentsMargins(6, 2, 6, 2);
    // Only a QVBoxLayout gets the strip inserted directly above the grid and the footer added at
    // the end; with any other layout neither widget is placed.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout())) {
        box->insertWidget(box->indexOf(grid()), m_bands);
        box->addWidget(m_footer);
    }
    QHeaderView *header = grid()->horizontalHeader();
    // Each trigger queues placeBands with a zero timeout, so it runs after control returns to the
    // event loop, not inside the header's or scroll bar's signal.
    const auto later = [this] { QTimer::singleShot(0, this, [this] { placeBands(); }); };
    connect(header, &QHeaderView::sectionResized, this, later);
    connect(header, &QHeaderView::geometriesChanged, this, later);
    connect(grid()->horizontalScrollBar(), &QScrollBar::valueChanged, this, later);
    // A reset replaces every row, so the totals and the band positions are both redone.
    connect(model(), &QAbstractItemModel::modelReset, this, [this, later] {
        updateFooter();
        later();
    });
    // Covers the rows the model already holds when the window is built, before any reset.
    updateFooter();
}

Tcumgradefdlg::~Tcumgradefdlg() = default;

void Tcumgradefdlg::placeBands()
{
    // The grid's sections are the query's columns, moved into the configured order: a band spans
    // the sections of its fields wherever they are shown.
    QHeaderView *header = grid()->horizontalHeader();
    const std::vector<GridColumn> &columns = config().columns;
    // Converts a viewport x into an x inside the strip. For example, with grid and strip both at x
    // 10 and the viewport at x 2 inside the grid, origin is 2.
    const int origin = grid()->x() - m_bands->x() + grid()->viewport()->x();
    size_t first = 0;
    // first walks the configured columns: band 0 covers columns 0–6, band 1 columns 7–10, and so
    // on. The field of each column is mapped to the model's section to find where it is shown.
    for (size_t i = 0; i < m_bandLabels.size(); ++i) {
        int left = std::numeric_limits<int>::max(), right = std::numeric_limits<int>::min();
        for (size_t c = first; c < first + size_t(Bands[i].second) && c < columns.size(); ++c) {
            const int section = model()->fieldIndex(columns[c].field);
            // A field the query lacks, or one that is hidden, adds nothing to the band's extent.
            if (section < 0 || header->isSectionHidden(section))
                continue;
            left = std::min(left, header->sectionViewportPosition(section));
            right = std::max(right, header->sectionViewportPosition(section) + header->sectionSize(section));
        }
        first += size_t(Bands[i].second);
        QLabel *label = m_bandLabels[i];
        // With no visible section, left stays at the int maximum and right at the minimum, so the
        // label is hidden. A band scrolled partly off gets a negative x and is clipped.
        label->setVisible(left < right);
        if (left < right)
            label->setGeometry(origin + left, 0, right - left, m_bands->height());
    }
}

// Totals cover only the rows the model holds now, so after a finder search they sum the customers
// found. A null value adds 0, since QVariant::toLongLong returns 0 for it.
void Tcumgradefdlg::updateFooter()
{
    Money balance;
    qint64 points = 0, usable = 0, used = 0;
    RecordListModel *m = model();
    const int rows = m->rowCount();
    for (int r = 0; r < rows; ++r) {
        balance += Money::fromVariant(m->value(r, u"储蓄金额"_s));
        points += m->value(r, u"积分"_s).toLongLong();
        usable += m->value(r, u"可用积分"_s).toLongLong();
        used += m->value(r, u"已用积分"_s).toLongLong();
    }
    m_footer->setText(u"合计:    %1人    储蓄金额 %2    总积分 %3    可用积分 %4    已用积分 %5"_s.arg(rows)
                          .arg(yuan(balance))
                          .arg(points)
                          .arg(usable)
                          .arg(used));
}

Tcustodlg *Tcumgradefdlg::editor() const
{
    // m_editor is a QPointer and the editor deletes itself on close, so this reads null once it is
    // closed.
    return m_editor;
}

Tcustodlg *Tcumgradefdlg::newEditor()
{
    // One editor at a time: a new add or modify replaces the one open.
    if (m_editor)
        m_editor->close();
    // The editor reads EditMode in its constructor, so each caller sets EditMode before calling
    // this.
    m_editor = new Tcustodlg(*this);
    return m_editor;
}

void Tcumgradefdlg::ToolButton13Click()
{
    // Set before newEditor, because the editor fixes its add or modify mode when it is
    // constructed.
    EditMode = 0;
    refresh();
    Tcustodlg *e = newEditor();
    e->show();
    e->startNew();
}

void Tcumgradefdlg::ToolButton14Click()
{
    // With no rows there is no current number to load, so no editor opens.
    if (rowCount() == 0) {
        prompter().ask(CustomerStore::modifyEmptyMessage());
        return;
    }
    EditMode = 1;
    // The number is trimmed because showSaved and the editor compare trimmed numbers.
    const QString number = currentValue(u"顾客编号"_s).toString().trimmed();
    Tcustodlg *e = newEditor();
    e->load(number);
    e->show();
    e->focusNumber();
}

void Tcumgradefdlg::ToolButton2Click()
{
    // Modal and on the stack: a successful search replaces the list's rows before exec returns.
    Tcusfcdlg finder(*this);
    finder.exec();
}

void Tcumgradefdlg::showSaved(const QString &number)
{
    // Refreshes first, so the saved row is searched for among the full list.
    refresh();
    // The add path passes no number; the current row is then wherever refresh left it.
    if (number.isEmpty())
        return;
    // A linear scan over trimmed numbers; if none matches, the current row stays as refresh left
    // it.
    for (int r = 0; r < rowCount(); ++r)
        if (model()->value(r, u"顾客编号"_s).toString().trimmed() == number.trimmed()) {
            grid()->moveTo(r);
            return;
        }
}
