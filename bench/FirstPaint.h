#pragma once

#include "BenchOutput.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <malloc.h>

namespace BenchOutput {

// Notes when a widget's first paint is done: on the first turn of the event loop after it, before
// work queued behind it (a list's count).
class PaintedAt : public QObject {
public:
    PaintedAt(QWidget *widget, const QElapsedTimer &clock) : m_clock(clock) { widget->installEventFilter(this); }
    bool painted = false;
    double ms = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_queued) {
            m_queued = true;
            QTimer::singleShot(0, this, [this] {
                ms = double(m_clock.nsecsElapsed()) / 1e6;
                painted = true;
            });
        }
        return false;
    }

private:
    const QElapsedTimer &m_clock;
    bool m_queued = false;
};

// The memory the process holds in use, freed pages handed back first.
inline qint64 residentInUseKb()
{
    malloc_trim(0);
    return residentKb();
}

} // namespace BenchOutput
