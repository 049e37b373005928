#include "CommandGuard.h"

#include "Errors.h"
#include "Prompter.h"

#include <QtGlobal>

using namespace Qt::StringLiterals;

bool runGuarded(Prompter &prompter, const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const AppError &e) {
        prompter.error(u"错误"_s, e.text());
    } catch (const std::exception &e) {
        qCritical("command failed: %s", e.what());
        prompter.error(u"错误"_s, u"操作失败："_s + QString::fromUtf8(e.what()));
    }
    return false;
}
