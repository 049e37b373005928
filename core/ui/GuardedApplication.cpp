#include "GuardedApplication.h"

#include "ChineseQt.h"
#include "Errors.h"
#include "Prompter.h"

using namespace Qt::StringLiterals;

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    ChineseQt::install(*this);
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const AppError &e) {
        report(e.text());
    } catch (const std::exception &e) {
        report(u"操作失败："_s + QString::fromUtf8(e.what()));
    } catch (...) {
        report(u"操作失败：未知的错误"_s);
    }
    return false;
}

void GuardedApplication::report(const QString &text)
{
    ++m_failures;
    qCritical("uncaught failure: %s", qUtf8Printable(text));
    if (!m_prompter)
        return;
    // Shown once the event that failed is over, not from inside its delivery.
    Prompter *prompter = m_prompter;
    QMetaObject::invokeMethod(
        this, [prompter, text] { prompter->error(u"错误"_s, text); }, Qt::QueuedConnection);
}
