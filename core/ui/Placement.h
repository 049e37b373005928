#pragma once

#include <QScreen>
#include <QWidget>

#include <functional>

// Centres a window on the free area of the screen it is on; without a screen it stays where it is.
inline void centreOnScreen(QWidget &window)
{
    if (QScreen *s = window.screen())
        window.move(s->availableGeometry().center() - window.rect().center());
}

// Asks for the window to be maximised and gives it the free area of its screen itself: without a
// window manager to honour the request it still covers the screen.
void maximise(QWidget &window);

struct ShowOptions {
    bool centre = false; // centred on its screen before the action runs
    bool once = false; // only on the first show; a window hidden and shown again keeps what it holds
};

// A window's own work when it is shown: each time the program shows it (a window restored from the
// task bar keeps what it holds), after the window's own handling of the show, it is placed as asked
// and `action` runs. Several actions on one window run in the order they were asked for.
void onShow(QWidget &window, std::function<void()> action, ShowOptions options = {});

// Runs `painted` after each paint of the widget: work that may wait until what the widget shows is on
// the screen (a count after the first page of a list).
void afterEachPaint(QWidget &widget, std::function<void()> painted);

// Work that follows a page shown in `grid` (a list's count after its first page): posted, it runs on a
// later turn of the event loop, and, while `window` is on the screen, only once the grid has painted
// the page shown since.
class AfterPagePainted : public QObject {
public:
    AfterPagePainted(QWidget &window, QWidget &grid, std::function<void()> work);
    // A new page is in the grid, not yet painted.
    void pageShown() { m_painted = false; }
    bool painted() const { return m_painted; }
    void post();

private:
    QWidget &m_window;
    std::function<void()> m_work;
    bool m_posted = false;
    bool m_painted = false;
    bool m_waiting = false; // the work waits for the grid's paint
};
