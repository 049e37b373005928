/*
 * Implements the context every window works through. It owns the services, the desktop that opens
 * workbooks, the line printer and the held money mask, and keeps the logged-in operator's name and
 * row. Exports build a workbook source from a model and hand it to SpreadsheetExport with the
 * prompter and the current desktop. Paged lists fill a PageModel owned by their view, and their
 * page count follows later on the event loop. The cash drawer pulse runs on the global thread pool
 * and reports back on the application thread, guarded against the context being gone by then.
 */
#include "AppContext.h"

#include "CashDrawer.h"
#include "CommandGuard.h"
#include "DesktopServices.h"
#include "MoneyMask.h"
#include "Prompter.h"
#include "QtPrintBackend.h"
#include "SpreadsheetExport.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QThreadPool>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

// m_desktop starts at the owned desktop; setDesktop can point it elsewhere while m_ownDesktop
// keeps the default alive.
AppContext::AppContext(const QString &home, Prompter &prompter, const Clock &clock)
    : m_services(std::make_unique<Services>(home, prompter, clock)), m_ownDesktop(std::make_unique<DesktopServices>()),
      m_desktop(m_ownDesktop.get()), m_custPrinter(std::make_unique<TCustPrinter>(std::make_unique<QtPrintBackend>())),
      m_moneyMask(std::make_unique<HeldMoneyMask>())
{
}

AppContext::~AppContext() = default;

QString AppContext::moneyMask()
{
    return m_moneyMask->current(IniIo1());
}

void AppContext::beginSession(const QString &operatorName, const QSqlRecord &operatorRow)
{
    m_operatorName = operatorName;
    m_operatorRow = operatorRow;
    // The right is read once from the row given here; a later setOperatorRow leaves it unchanged.
    CanDeleteBillData = operatorRow.value(u"开单数据删除"_s).toBool();
}

bool AppContext::ExportDataSetToExcel(QAbstractItemModel &dataSet, int firstField, int lastField,
                                      const QString &proposedName, QWidget *parent)
{
    auto source = XlsxExport::fromModel(dataSet, firstField, lastField);
    // Without a parent, the active window parents the questions, and it can be null when no window
    // is active.
    return SpreadsheetExport::run(parent ? parent : QApplication::activeWindow(), prompter(), *m_desktop, *source,
                                  proposedName);
}

bool AppContext::ExportListViewToExcel(QTreeWidget &listView, const QString &proposedName)
{
    auto source = XlsxExport::fromModel(*listView.model());
    return SpreadsheetExport::run(listView.window(), prompter(), *m_desktop, *source, proposedName);
}

RecordPager::Outcome AppContext::ShowRecordPage(RecordPager &query, QAbstractItemView &view, int mode, QLabel &label)
{
    // The page data set belongs to the view it is shown in, so two paged lists never share one.
    auto *page = qobject_cast<PageModel *>(view.model());
    if (!page) {
        page = new PageModel(&view);
        view.setModel(page);
    }
    // The pager may rewrite the footer text. It goes back onto the label only when the guarded
    // call yielded a value; otherwise the result is Empty and the label keeps its old text.
    QString text = label.text();
    const auto shown = runGuardedFor(
        prompter(), [&] { return query.show(RecordPager::Mode(std::clamp(mode, 0, 3)), *page, text, prompter()); });
    if (!shown)
        return RecordPager::Outcome::Empty;
    const RecordPager::Outcome outcome = *shown;
    label.setText(text);
    if (outcome == RecordPager::Outcome::Shown && page->rowCount() > 0)
        view.setCurrentIndex(page->index(0, 0));
    // The page is on the screen before the rows are counted: the count follows on a later turn of the
    // event loop, unless the pager goes first or learns it from a page meanwhile.
    if (outcome == RecordPager::Outcome::Shown && !query.pageCountKnown()) {
        // The query's lifetime handle is checked before the captured reference is used, and the
        // label is held by QPointer, so a pager or window gone by then is never touched.
        QTimer::singleShot(0, &label, [this, &query, alive = query.lifetime(), l = QPointer<QLabel>(&label)] {
            if (alive.expired() || query.pageCountKnown() || !l)
                return;
            const auto pages = runGuardedFor(prompter(), [&] { return query.countPages(); });
            // These checks run again after counting: the pager may have gone, or learned its count
            // from a page shown meanwhile, and that count is kept.
            if (!pages || alive.expired() || query.pageCountKnown())
                return;
            query.PageCount = *pages;
            l->setText(query.label());
        });
    }
    return outcome;
}

SqlCondition AppContext::TimeWindowCondition(const QTimeEdit *from, const QTimeEdit *to, const QString &column,
                                             bool enabled) const
{
    // A missing box or an invalid time leaves that side of the window unbounded.
    auto timeOf = [](const QTimeEdit *box) -> std::optional<QTime> {
        if (!box || !box->time().isValid())
            return std::nullopt;
        return box->time();
    };
    return SharedServices::timeWindowCondition(timeOf(from), timeOf(to), column, enabled);
}

void AppContext::SortByColumn(QTableView &grid, int column)
{
    QAbstractItemModel *model = grid.model();
    if (!model || column < 0 || column >= model->columnCount())
        return;
    QHeaderView *header = grid.horizontalHeader();
    // For example, a first click on column 2 sorts it ascending. A second click finds it ascending
    // and sorts descending, and a click on column 3 starts ascending again.
    const bool ascendingNow = header->isSortIndicatorShown() && header->sortIndicatorSection() == column
        && header->sortIndicatorOrder() == Qt::AscendingOrder;
    const Qt::SortOrder order = ascendingNow ? Qt::DescendingOrder : Qt::AscendingOrder;
    model->sort(column, order);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, order);
}

QString AppContext::CenterPad(const QString &text) const
{
    try {
        return SharedServices::centerPad(text, m_services->IniIo1);
    } catch (const IniError &) {
        // A ticket still prints without its settings, at the wide paper's width.
        return SharedServices::centerPad(text, 42);
    }
}

bool AppContext::IsDiscountable(const QString &dishName)
{
    // When the lookup yields no value, the dish counts as discountable.
    return runGuardedFor(prompter(), [&] { return SharedServices::isDiscountable(ADOConnection1(), dishName); })
        .value_or(true);
}

void AppContext::ShowMessageKind(const QString &text, const QString &kind)
{
    m_services->Bast1.ShowMessage(text, kind);
}

void AppContext::setPrinterBackend(std::unique_ptr<LinePrinterBackend> backend)
{
    // The new printer takes over the old one's index, name and font size, so swapping the backend
    // keeps the chosen printer settings.
    auto printer = std::make_unique<TCustPrinter>(std::move(backend));
    printer->setPrinterIndex(m_custPrinter->PrinterIndex());
    printer->setPrinterName(m_custPrinter->PrinterName());
    printer->setPrinterFontSize(m_custPrinter->PrinterFontSize());
    m_custPrinter = std::move(printer);
}

void AppContext::OpenCashDrawer(std::function<void(bool)> done)
{
    const std::optional<QString> port = CashDrawer::configuredPort(IniIo1());
    // Without a configured port, the failure is reported at once and done gets false; no thread is
    // started.
    if (!port) {
        CashDrawer::reportFailure(prompter());
        if (done)
            done(false);
        return;
    }
    // The device may take up to its timeout to answer: wait for it away from the window.
    QPointer<AppContext> self(this);
    const QString device = *port;
    // The worker only sends the pulse. The result is posted as a queued call to the application
    // object, so the report and done run on the main thread.
    QThreadPool::globalInstance()->start([self, device, done = std::move(done)]() mutable {
        const bool ok = CashDrawer::pulse(device).ok();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, ok, done = std::move(done)]() {
                // The context may have been destroyed while the device answered; then neither the
                // report nor done runs.
                if (!self)
                    return;
                if (!ok)
                    CashDrawer::reportFailure(self->prompter());
                if (done)
                    done(ok);
            },
            Qt::QueuedConnection);
    });
}
