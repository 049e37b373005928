/*
 * Shows a report's laid-out pages in a modal dialog where the user can page through them, zoom,
 * print, or save them as PDF. ReportPageView scrolls a virtual column of pages whose height comes
 * from the page count and step(). Its paintEvent draws only the pages under the changed rectangle,
 * scaling layout units to screen pixels by the zoom and the viewport's DPI. Zooming and fitting
 * first read the current page, reset the scroll bars, then scroll back to that page.
 * ReportPreview::show keeps the printer, pages and dialog on its stack, and links the page spin
 * box and the view in both directions, with a signal blocker so that neither echoes the other.
 */
#include "ReportPreview.h"

#include "Placement.h"
#include "Prompter.h"
#include "ReportDocument.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
constexpr int Gap = 12; // around the pages, in screen pixels
// Each toolbar click multiplies or divides the zoom by ZoomStep. Every zoom, whether set or
// fitted, is clamped to LeastZoom..MostZoom.
constexpr qreal ZoomStep = 1.25, LeastZoom = 0.1, MostZoom = 4;
} // namespace

// The view holds the pages by reference, so the pages must outlive it. m_fit starts as Width, so
// the first resize event fits the page to the width.
ReportPageView::ReportPageView(const ReportPages &pages, QWidget *parent) : QAbstractScrollArea(parent), m_pages(pages)
{
    setObjectName(u"ReportPages"_s);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
}

int ReportPageView::pageCount() const
{
    return m_pages.count();
}

qreal ReportPageView::scale() const
{
    // Example: zoom 1, resolution 600 and 96 DPI give 0.16 screen pixels per layout unit. The
    // max(1, …) keeps a zero resolution from dividing by zero.
    return m_zoom * viewport()->logicalDpiX() / std::max(1, m_pages.resolution());
}

QSize ReportPageView::pageOnScreen() const
{
    // The 1×1 floor keeps step() and the divisions by it above zero even for an empty page or a
    // tiny zoom.
    return (m_pages.pageSize() * scale()).toSize().expandedTo(QSize(1, 1));
}

int ReportPageView::step() const
{
    return pageOnScreen().height() + Gap;
}

void ReportPageView::setZoomFactor(qreal zoom)
{
    // An explicit zoom ends fitting, so later resizes only adjust the scroll bars.
    m_fit = Fit::None;
    // This is read before the zoom changes, because currentPage derives from the scroll value and
    // step(), and both move with the zoom.
    const int page = currentPage();
    m_zoom = std::clamp(zoom, LeastZoom, MostZoom);
    updateScrollBars();
    setCurrentPage(page);
    viewport()->update();
}

void ReportPageView::fitToWidth()
{
    m_fit = Fit::Width;
    refit();
}

void ReportPageView::fitInView()
{
    m_fit = Fit::Page;
    refit();
}

void ReportPageView::refit()
{
    // The page size in screen pixels at zoom 1. Example: a viewport 824 wide leaves 800 after the
    // gaps, and a page 794 px wide gives byWidth ≈ 1.008. An empty page size leaves the zoom as it
    // is.
    const QSizeF page = m_pages.pageSize() / std::max(1, m_pages.resolution()) * viewport()->logicalDpiX();
    if (page.isEmpty())
        return;
    const int shown = currentPage();
    const qreal byWidth = (viewport()->width() - 2 * Gap) / page.width();
    const qreal byHeight = (viewport()->height() - 2 * Gap) / page.height();
    // Page takes the smaller ratio so that both dimensions fit; Width uses only the width.
    m_zoom = std::clamp(m_fit == Fit::Page ? std::min(byWidth, byHeight) : byWidth, LeastZoom, MostZoom);
    updateScrollBars();
    setCurrentPage(shown);
    viewport()->update();
}

void ReportPageView::updateScrollBars()
{
    const QSize page = pageOnScreen();
    // Each page and the gap under it, plus the gap on top. It is computed in qint64 because
    // thousands of pages times step() can pass int, and the range is capped at INT_MAX. Example: 3
    // pages with step 1135 give 3417.
    const qint64 height = qint64(pageCount()) * step() + Gap;
    verticalScrollBar()->setRange(
        0, int(std::min<qint64>(std::numeric_limits<int>::max(), std::max<qint64>(0, height - viewport()->height()))));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(std::max(1, page.height() / 20));
    // The range is zero while the page and both gaps fit across the viewport.
    horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * Gap - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(std::max(1, page.width() / 20));
}

int ReportPageView::currentPage() const
{
    if (pageCount() == 0)
        return 0;
    // The page whose slot holds the viewport's middle. Example: scroll 0, viewport 600, step 1135:
    // middle 300, which gives page 1. The result is clamped to 1..pageCount.
    const int middle = verticalScrollBar()->value() + viewport()->height() / 2;
    return std::clamp(middle / std::max(1, step()) + 1, 1, pageCount());
}

void ReportPageView::setCurrentPage(int page)
{
    // With no pages this scrolls to 0. Near the end, the scroll bar's range can stop a page from
    // reaching the top.
    page = std::clamp(page, 1, std::max(1, pageCount()));
    verticalScrollBar()->setValue((page - 1) * step());
}

void ReportPageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // While fitting, the zoom is recomputed for the new size; otherwise only the scroll ranges
    // change.
    if (m_fit != Fit::None)
        refit();
    else
        updateScrollBars();
}

// The whole viewport is repainted on each scroll. The signal fires only when the middle page
// differs from the last one reported; m_shownPage starts at 0, so the first scroll always reports.
void ReportPageView::scrollContentsBy(int, int)
{
    viewport()->update();
    const int page = currentPage();
    if (page != m_shownPage) {
        m_shownPage = page;
        Q_EMIT currentPageChanged(page);
    }
}

void ReportPageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QSize page = pageOnScreen();
    // A page narrower than the viewport is centred. Otherwise it sits at Gap and moves with the
    // horizontal scroll.
    const int left = std::max(Gap, (viewport()->width() - page.width()) / 2) - horizontalScrollBar()->value();
    const int top = verticalScrollBar()->value();
    const QRect dirty = event->rect();
    // Only the pages the changed part of the view shows.
    const int first = std::max(0, (top + dirty.top() - Gap) / step());
    const int last = std::min(pageCount() - 1, (top + dirty.bottom()) / step());
    // Example: scroll 2000, changed rows 0–599, step 1135: first (2000−12)/1135 = 1, last
    // 2599/1135 = 2.
    for (int p = first; p <= last; ++p) {
        const QRect frame(left, Gap + p * step() - top, page.width(), page.height());
        if (!frame.intersects(dirty))
            continue;
        painter.fillRect(frame, Qt::white);
        painter.setPen(palette().color(QPalette::Shadow));
        // The outline falls on the pixel just above and left of the frame's edge.
        painter.drawRect(frame.adjusted(-1, -1, 0, 0));
        painter.save();
        // The clip keeps the layout's drawing inside the page and the changed area. save/restore
        // lets the next page start untransformed.
        painter.setClipRect(frame & dirty);
        painter.translate(frame.topLeft());
        painter.scale(scale(), scale());
        // Smooth letters on crisp lines: grid lines of a fraction of a pixel would blur into grey bands.
        painter.setRenderHint(QPainter::TextAntialiasing);
        m_pages.draw(painter, p);
        painter.restore();
        // Counted per page drawn, so pagesDrawn shows whether only the visible pages were painted.
        ++m_drawn;
    }
}

void ReportPreview::show(QWidget *parent, ReportDocument &report, Prompter &prompter)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(report.definition().landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(report.definition().title);
    const ReportPages pages(report, printer, QSizeF(printer.width(), printer.height()));

    QDialog dialog(parent);
    dialog.setObjectName(u"ReportPreview"_s);
    dialog.setWindowTitle(u"打印预览 - "_s + report.definition().title);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QToolBar(&dialog);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *view = new ReportPageView(pages, &dialog);
    layout->addWidget(bar);
    layout->addWidget(view, 1);

    QAction *print = bar->addAction(u"打印"_s);
    print->setObjectName(u"Print"_s);
    // The lambda captures printer, dialog and report by reference; these stay valid because
    // dialog.exec() blocks in this function. Settings chosen in the print dialog stay on the same
    // printer.
    QObject::connect(print, &QAction::triggered, &dialog, [&] {
        QPrintDialog ask(&printer, &dialog);
        if (ask.exec() == QDialog::Accepted)
            report.print(printer);
    });
    bar->addSeparator();
    QAction *firstPage = bar->addAction(u"首页"_s);
    firstPage->setObjectName(u"First"_s);
    QAction *previous = bar->addAction(u"上一页"_s);
    previous->setObjectName(u"Previous"_s);
    auto *number = new QSpinBox(bar);
    number->setObjectName(u"PageNumber"_s);
    // The range floor is 1 even for a report without pages.
    number->setRange(1, std::max(1, pages.count()));
    // A typed number takes effect on Enter or when the focus leaves, not on each keystroke.
    number->setKeyboardTracking(false);
    bar->addWidget(number);
    bar->addWidget(new QLabel(u" / %1 "_s.arg(pages.count()), bar));
    QAction *next = bar->addAction(u"下一页"_s);
    next->setObjectName(u"Next"_s);
    QAction *lastPage = bar->addAction(u"末页"_s);
    lastPage->setObjectName(u"Last"_s);
    QObject::connect(firstPage, &QAction::triggered, view, [view] { view->setCurrentPage(1); });
    QObject::connect(previous, &QAction::triggered, view, [view] { view->setCurrentPage(view->currentPage() - 1); });
    QObject::connect(next, &QAction::triggered, view, [view] { view->setCurrentPage(view->currentPage() + 1); });
    QObject::connect(lastPage, &QAction::triggered, view, [view] { view->setCurrentPage(view->pageCount()); });
    // If the middle already shows the page, it is not snapped to the top.
    QObject::connect(number, &QSpinBox::valueChanged, view, [view](int page) {
        if (page != view->currentPage())
            view->setCurrentPage(page);
    });
    QObject::connect(view, &ReportPageView::currentPageChanged, number, [number](int page) {
        // The blocker stops the spin box's valueChanged from calling setCurrentPage back, which
        // would snap the scroll to the page top mid-scroll.
        const QSignalBlocker quiet(number);
        number->setValue(page);
    });
    bar->addSeparator();
    QAction *zoomIn = bar->addAction(u"放大"_s);
    zoomIn->setObjectName(u"ZoomIn"_s);
    QAction *zoomOut = bar->addAction(u"缩小"_s);
    zoomOut->setObjectName(u"ZoomOut"_s);
    QAction *width = bar->addAction(u"适合宽度"_s);
    width->setObjectName(u"FitWidth"_s);
    QAction *whole = bar->addAction(u"整页"_s);
    whole->setObjectName(u"FitPage"_s);
    // Example: 3.5 × 1.25 = 4.375, which setZoomFactor clamps to 4.
    QObject::connect(zoomIn, &QAction::triggered, view, [view] { view->setZoomFactor(view->zoomFactor() * ZoomStep); });
    QObject::connect(zoomOut, &QAction::triggered, view,
                     [view] { view->setZoomFactor(view->zoomFactor() / ZoomStep); });
    QObject::connect(width, &QAction::triggered, view, &ReportPageView::fitToWidth);
    QObject::connect(whole, &QAction::triggered, view, &ReportPageView::fitInView);
    bar->addSeparator();
    QAction *pdf = bar->addAction(u"保存PDF"_s);
    pdf->setObjectName(u"SavePdf"_s);
    QObject::connect(pdf, &QAction::triggered, &dialog, [&report, &prompter] {
        QString path = prompter.saveFileName(
            u"保存为PDF"_s, QDir::home().filePath(report.definition().title + u".pdf"_s), u"PDF 文件 (*.pdf)"_s);
        if (path.isEmpty())
            return;
        // The case-insensitive test keeps a name already ending in ".PDF" unchanged.
        if (!path.endsWith(u".pdf"_s, Qt::CaseInsensitive))
            path += u".pdf"_s;
        if (!report.savePdf(path))
            prompter.error(u"错误"_s, u"无法保存文件："_s + path);
    });
    // The dialog is declared after pages and printer, so it and the view are destroyed first,
    // while the pages they reference still exist.
    maximise(dialog);
    view->setFocus();
    dialog.exec();
}
