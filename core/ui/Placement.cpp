#include "Placement.h"

#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// One per window, holding every action asked for it in the order asked: a window class's own work
// runs before that of the classes built on it.
class ShowHook : public QObject {
public:
    explicit ShowHook(QWidget &window) : QObject(&window), m_window(window) { window.installEventFilter(this); }

    static ShowHook &of(QWidget &window)
    {
        for (QObject *child : window.children())
            if (auto *hook = dynamic_cast<ShowHook *>(child))
                return *hook;
        return *new ShowHook(window);
    }

    void add(std::function<void()> action, ShowOptions options) { m_actions.push_back({std::move(action), options}); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &m_window || event->type() != QEvent::Show || event->spontaneous())
            return false;
        const auto due = [](const Action &a) { return !(a.options.once && a.done); };
        if (std::none_of(m_actions.begin(), m_actions.end(), due))
            return false;
        // The window handles its show first (a dialog places itself over its parent there).
        static_cast<QObject &>(m_window).event(event);
        // By index: an action may ask for another.
        for (size_t i = 0; i < m_actions.size(); ++i) {
            if (!due(m_actions[i]))
                continue;
            m_actions[i].done = true;
            if (m_actions[i].options.centre)
                centreOnScreen(m_window);
            if (const std::function<void()> action = m_actions[i].action)
                action();
        }
        return true;
    }

private:
    struct Action {
        std::function<void()> action;
        ShowOptions options;
        bool done = false;
    };
    QWidget &m_window;
    std::vector<Action> m_actions;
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
    ShowHook::of(window).add(std::move(action), options);
}
