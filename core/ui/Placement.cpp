#include "Placement.h"

#include <QEvent>
#include <QTimer>

namespace {

class ShowHook : public QObject {
public:
    ShowHook(QWidget &window, std::function<void()> action, ShowOptions options)
        : QObject(&window), m_window(window), m_action(std::move(action)), m_options(options)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &m_window || event->type() != QEvent::Show || event->spontaneous() || (m_options.once && m_done))
            return false;
        m_done = true;
        // The window handles its show first (a dialog places itself over its parent there).
        static_cast<QObject &>(m_window).event(event);
        if (m_options.centre)
            centreOnScreen(m_window);
        if (m_action)
            m_action();
        return true;
    }

private:
    QWidget &m_window;
    std::function<void()> m_action;
    ShowOptions m_options;
    bool m_done = false;
};

class PaintHook : public QObject {
public:
    PaintHook(QWidget &widget, std::function<void()> painted) : QObject(&widget), m_painted(std::move(painted))
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Queued: the paint and whatever else handles it run first.
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, this, m_painted);
        return false;
    }

private:
    std::function<void()> m_painted;
};

} // namespace

void afterEachPaint(QWidget &widget, std::function<void()> painted)
{
    new PaintHook(widget, std::move(painted));
}

AfterPagePainted::AfterPagePainted(QWidget &window, QWidget &grid, std::function<void()> work)
    : QObject(&window), m_window(window), m_work(std::move(work))
{
    afterEachPaint(grid, [this] {
        m_painted = true;
        if (m_waiting) {
            m_waiting = false;
            m_work();
        }
    });
}

void AfterPagePainted::post()
{
    if (m_posted)
        return;
    m_posted = true;
    QTimer::singleShot(0, this, [this] {
        m_posted = false;
        // A window shown but not yet painted (not yet exposed, say) waits for its grid's paint.
        if (m_window.isVisible() && !m_painted) {
            m_waiting = true;
            return;
        }
        m_work();
    });
}

void maximise(QWidget &window)
{
    if (QScreen *s = window.screen())
        window.setGeometry(s->availableGeometry());
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void onShow(QWidget &window, std::function<void()> action, ShowOptions options)
{
    new ShowHook(window, std::move(action), options);
}
