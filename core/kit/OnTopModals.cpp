#include "OnTopModals.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

bool anotherStaysOnTop(const QWidget *shown)
{
    for (const QWidget *w : QApplication::topLevelWidgets())
        if (w != shown && w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint))
            return true;
    return false;
}

class Watch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (!w->isWindow() || !w->isModal() || (w->windowFlags() & Qt::WindowStaysOnTopHint) || !anotherStaysOnTop(w))
            return false;
        // The show event comes before the window is mapped: its native window takes the hint now.
        // setWindowFlags() would hide the window in the middle of showing it.
        w->overrideWindowFlags(w->windowFlags() | Qt::WindowStaysOnTopHint);
        if (QWindow *handle = w->windowHandle())
            handle->setFlags(handle->flags() | Qt::WindowStaysOnTopHint);
        return false;
    }
};

} // namespace

namespace OnTopModals {

void install()
{
    static QPointer<Watch> watch;
    if (watch || !qApp)
        return;
    watch = new Watch(qApp);
    qApp->installEventFilter(watch);
}

} // namespace OnTopModals
