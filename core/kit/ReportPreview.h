#pragma once

#include <QAbstractScrollArea>

class Prompter;
class QWidget;
class ReportDocument;
class ReportPages;

// The print preview of a report: zoom and page through it, print it, or save it as PDF.
class ReportPreview {
public:
    static void show(QWidget *parent, ReportDocument &report, Prompter &prompter);
};

// The pages of a report one under another. A page is drawn only while it is in view, scaled from its
// layout, so that a report of thousands of pages shows at once.
class ReportPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit ReportPageView(const ReportPages &pages, QWidget *parent = nullptr);

    int pageCount() const;
    // 1: a page as large on the screen as on paper.
    qreal zoomFactor() const { return m_zoom; }
    void setZoomFactor(qreal zoom);
    // Zooms so that a page fills the width, or the whole page is in view; kept as the view is resized.
    void fitToWidth();
    void fitInView();
    int currentPage() const; // from 1: the page at the middle of the view
    void setCurrentPage(int page);
    // How many times a page has been drawn.
    int pagesDrawn() const { return m_drawn; }

Q_SIGNALS:
    void currentPageChanged(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class Fit { None, Width, Page };
    qreal scale() const; // screen pixels of a layout unit
    QSize pageOnScreen() const;
    int step() const; // a page and the gap under it
    void updateScrollBars();
    void refit();

    const ReportPages &m_pages;
    qreal m_zoom = 1;
    Fit m_fit = Fit::Width;
    int m_drawn = 0;
    int m_shownPage = 0;
};
