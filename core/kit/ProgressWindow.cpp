/*
 * Builds the tool window's text and bar, adds the cancel button on request and keeps every value
 * inside the bar's range. open() creates, centres, shows and paints the window at once.
 * ProgressScope owns the window that open() returns and finishes, closes and deletes it in its
 * destructor.
 */
#include "ProgressWindow.h"

#include "CancelToken.h"
#include "Placement.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

const QString TProgressWindow::CancellingText = u"正在取消操作,请稍候......"_s;

TProgressWindow::TProgressWindow(const QString &caption, const QString &text, int maximum, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(u"ProgressWindow"_s);
    setWindowTitle(caption);
    setFixedSize(300, 140);
    m_text = new QLabel(text, this);
    m_text->setObjectName(u"ProgressText"_s);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(u"ProgressBar1"_s);
    // A negative maximum becomes 0, giving a range of 0 to 0.
    m_bar->setRange(0, std::max(0, maximum));
    m_bar->setValue(0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
}

void TProgressWindow::offerCancel(CancelToken &token)
{
    // A second offer is ignored and the first token stays connected.
    if (m_cancel)
        return;
    m_cancel = new QPushButton(u"取消"_s, this);
    m_cancel->setObjectName(u"CancelButton"_s);
    m_cancel->setAutoDefault(false);
    m_cancel->setMinimumWidth(80);
    static_cast<QVBoxLayout *>(layout())->addWidget(m_cancel, 0, Qt::AlignHCenter);
    // Taller by 40 pixels to make room for the button.
    setFixedSize(300, 180);
    // The token is captured by reference, so it must outlive the window. Disabling the button on
    // the first press lets only one request through; the text changes only when request() returns
    // true.
    connect(m_cancel, &QPushButton::clicked, this, [this, &token] {
        m_cancel->setEnabled(false);
        if (token.request())
            m_text->setText(CancellingText);
    });
}

void TProgressWindow::withdrawCancel()
{
    if (m_cancel)
        m_cancel->setEnabled(false);
}

void TProgressWindow::step()
{
    // Goes through setValue for the clamp: with a maximum of 10, a step at 10 stays at 10.
    setValue(m_bar->value() + 1);
}

void TProgressWindow::setValue(int value)
{
    m_bar->setValue(std::clamp(value, m_bar->minimum(), m_bar->maximum()));
}

void TProgressWindow::finish()
{
    m_bar->setValue(m_bar->maximum());
}

TProgressWindow *TProgressWindow::open(const QString &caption, const QString &text, int maximum, QWidget *parent)
{
    auto *w = new TProgressWindow(caption, text, maximum, parent);
    centreOnScreen(*w);
    w->show();
    // repaint paints synchronously, whereas update would wait for an event loop that the work
    // keeps busy.
    w->repaint();
    return w;
}

ProgressScope::ProgressScope(const QString &caption, const QString &text, int maximum, QWidget *parent)
    : m_window(TProgressWindow::open(caption, text, maximum, parent))
{
}

ProgressScope::~ProgressScope()
{
    m_window->finish();
    m_window->close();
    // Deleted directly right after closing, so the window is gone at the end of the scope and not
    // only when its parent goes.
    delete m_window;
}
