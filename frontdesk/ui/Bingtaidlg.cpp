/*
 * Merges the bills of several occupied tables into one target table. fill loads an area's occupied
 * tables through TableMoves::occupiedTables into m_rows and mirrors them, in the same order, as
 * checkable rows of ListView1 and as entries of ComboBox2. ListView1Click and BitBtn1Click both
 * read the ticks by that shared index. BitBtn1Click builds a MergeRequest from the ticked rows,
 * the target and the cashier, checks it with TableMoves::checkMerge, and runs TableMoves::merge
 * behind a progress bar. On success it rebuilds the board, tells the other workstations and
 * closes; a refusal from the merge reloads the list and the board instead.
 */
#include "Bingtaidlg.h"

#include "AppContext.h"
#include "Board.h"
#include "CommandGuard.h"
#include "DialogParts.h"
#include "Placement.h"
#include "ProgressWindow.h"
#include "TableBoard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Tbingtaidlg::Tbingtaidlg(AppContext &context, Board &main)
    : QDialog(main.boardWindow(),
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint),
      m_context(context), m_main(main)
{
    setObjectName(u"bingtaidlg"_s);
    setWindowTitle(u"并台"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    // Modal and deleted on close, so the board must not keep the pointer after the dialog closes.
    setModal(true);
    resize(440, 460);

    auto *caption = new QLabel(u"选择您要并台结算的台位："_s, this);
    caption->setObjectName(u"Label1"_s);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(u"ListView1"_s);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setHeaderLabels({u"台位名称"_s, u"金额"_s});
    ListView1->header()->setSectionsMovable(false);
    ListView1->header()->setStretchLastSection(true);
    ListView1->setColumnWidth(0, 180);

    auto *areaLabel = new QLabel(u"台位区域："_s, this);
    areaLabel->setObjectName(u"Label2"_s);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    ComboBox1->setMinimumWidth(150);
    ComboBox1->installEventFilter(this);
    SpeedButton1 = new QPushButton(u"刷新"_s, this);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    auto *targetLabel = new QLabel(u"并 台 到:"_s, this);
    targetLabel->setObjectName(u"Label3"_s);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(u"ComboBox2"_s);
    ComboBox2->setMinimumWidth(150);
    ComboBox2->setMaxVisibleItems(15);
    auto *totalLabel = new QLabel(u"应付金额总计："_s, this);
    totalLabel->setObjectName(u"Label5"_s);
    Label6 = new QLabel(this);
    Label6->setObjectName(u"Label6"_s);
    QFont bold = Label6->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    Label6->setFont(bold);
    Label6->setStyleSheet(u"color: #b00000;"_s);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    grid->addWidget(areaLabel, 0, 0, Qt::AlignRight);
    grid->addWidget(ComboBox1, 0, 1);
    grid->addWidget(SpeedButton1, 0, 2);
    grid->addWidget(targetLabel, 1, 0, Qt::AlignRight);
    grid->addWidget(ComboBox2, 1, 1);
    grid->addWidget(totalLabel, 2, 0, Qt::AlignRight);
    grid->addWidget(Label6, 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    QHBoxLayout *buttons = DialogParts::buttonRow(this, BitBtn1, u"并台"_s, BitBtn2, u"取消"_s, true);
    // Enter never merges by accident: the merge is the button's alone.
    BitBtn1->setDefault(false);
    // With no auto-default buttons, Enter in the dialog triggers nothing by itself; eventFilter
    // turns Enter in the area box into a refresh.
    for (QPushButton *b : {SpeedButton1, BitBtn1, BitBtn2})
        b->setAutoDefault(false);
    for (QPushButton *b : {BitBtn1, BitBtn2})
        b->setMinimumSize(88, 30);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(8);
    layout->addWidget(caption);
    layout->addWidget(ListView1, 1);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(SpeedButton1, &QPushButton::clicked, this, &Tbingtaidlg::SpeedButton1Click);
    // A tick changes by mouse and by the space bar alike.
    connect(ListView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *, int column) {
        // Only column 0 carries the tick. fill blocks signals, so building the list does not land
        // here.
        if (column == 0)
            ListView1Click();
    });
    connect(BitBtn1, &QPushButton::clicked, this, &Tbingtaidlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tbingtaidlg::BitBtn2Click);
    onShow(*this, [this] { FormShow(); });
}

void Tbingtaidlg::FormShow()
{
    // The total starts at zero because no row is ticked yet.
    Label6->setText(TableMoves::totalText(Money()));
    fill(TableBoard::AllTables);
    // On show the first table is preselected as target, although a later refresh leaves the target
    // empty.
    if (ComboBox2->count() > 0)
        ComboBox2->setCurrentIndex(0);
    ComboBox1->clear();
    ComboBox1->addItem(TableBoard::AllTables);
    // A failed area query leaves only the all-tables entry.
    runGuarded(m_context.prompter(), [&] { ComboBox1->addItems(TableBoard::areas(m_context.ADOConnection1())); });
    ComboBox1->setCurrentIndex(0);
}

bool Tbingtaidlg::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the area box refreshes the list and is consumed, so it never reaches a button.
    if (watched == ComboBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SpeedButton1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tbingtaidlg::fill(const QString &area)
{
    // Blocks itemChanged while rows are added and unticked, so ListView1Click does not run once
    // per row.
    const QSignalBlocker quiet(ListView1);
    ListView1->clear();
    ComboBox2->clear();
    m_rows.clear();
    const auto rows = runGuardedFor(m_context.prompter(),
                                    [&] { return TableMoves::occupiedTables(m_context.ADOConnection1(), area); });
    // A failed query leaves m_rows, the list and the target box all empty.
    if (rows)
        m_rows = *rows;
    for (const TableMoves::MergeTable &t : m_rows) {
        auto *item = new QTreeWidgetItem(ListView1, {t.name, TableMoves::amountText(t.amount)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        ComboBox2->addItem(t.name);
    }
    // No target after a refill: the user has to pick one, and index -1 becomes an empty target in
    // BitBtn1Click.
    ComboBox2->setCurrentIndex(-1);
}

void Tbingtaidlg::SpeedButton1Click()
{
    const QString area = ComboBox1->currentText();
    fill(area);
    // A refill unticks every row, so the total is recomputed to zero.
    ListView1Click();
    // Also shown when the query failed, because m_rows is then empty as well.
    if (m_rows.empty())
        m_context.prompter().ask(TableMoves::noneInAreaMessage(area));
}

void Tbingtaidlg::ListView1Click()
{
    Money total;
    // Bounded by both counts so a list longer than m_rows cannot index past it. Ticks on rows 0
    // and 2 with 120.00 and 35.50 give 155.50.
    for (int i = 0; i < ListView1->topLevelItemCount() && i < int(m_rows.size()); ++i)
        if (ListView1->topLevelItem(i)->checkState(0) == Qt::Checked)
            total += m_rows[std::size_t(i)].amount;
    Label6->setText(TableMoves::totalText(total));
}

void Tbingtaidlg::BitBtn1Click()
{
    Prompter &prompter = m_context.prompter();
    TableMoves::MergeRequest request;
    for (int i = 0; i < ListView1->topLevelItemCount() && i < int(m_rows.size()); ++i)
        if (ListView1->topLevelItem(i)->checkState(0) == Qt::Checked)
            request.ticked.push_back(m_rows[std::size_t(i)]);
    // An empty target can be refused by checkMerge as the Target field, which points at ComboBox2.
    request.target = ComboBox2->currentIndex() < 0 ? QString() : ComboBox2->currentText();
    request.cashier = m_context.operatorName();
    const auto widgetOf = [this](TableMoves::MergeField f) -> QWidget * {
        return f == TableMoves::MergeField::Target ? ComboBox2 : nullptr;
    };
    // The request is checked before any database work.
    if (showRefusal(prompter, TableMoves::checkMerge(request), widgetOf))
        return;

    // The merge is one command, quick and all or nothing: the bar shows it running, then done.
    const auto merged = [&] {
        // The bar's range is the number of listed tables. The shared ProgressWindow points at it
        // only while the merge runs and is cleared before the scope ends.
        ProgressScope progress(u"并台"_s, u"正在进行并台操作,请稍候......"_s, ListView1->topLevelItemCount(), this);
        ProgressWindow = progress.window();
        auto result = runGuardedFor(prompter, [&] { return TableMoves::merge(m_context.ADOConnection1(), request); });
        ProgressWindow = nullptr;
        return result;
    }();
    // A merge that failed under the guard was already reported; the dialog stays open as it was.
    if (!merged)
        return;
    if (showRefusal(prompter, merged->refusal, widgetOf)) {
        // Another workstation changed a ticked table: the list and the board show them as they are now.
        m_main.RebuildTableBoard();
        fill(ComboBox1->currentText());
        ListView1Click();
        return;
    }
    // The board is rebuilt before the announcement, so it already shows the merged bill when the
    // message appears.
    m_main.RebuildTableBoard();
    m_main.announceChange(prompter, merged->done);
    accept();
}

void Tbingtaidlg::BitBtn2Click()
{
    // Cancel closes without writing anything.
    reject();
}
