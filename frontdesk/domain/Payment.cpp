#include "Payment.h"

#include "Errors.h"

using namespace Qt::StringLiterals;

namespace Payment {

std::optional<Refusal> check(const TIniIo &, const Request &)
{
    return std::nullopt;
}

Outcome pay(Database &, TIniIo &, const Request &, const QDateTime &)
{
    throw AppError(u"买单尚未完成"_s);
}

bool postSales(Database &, const TIniIo &, const std::vector<SoldLine> &, const QString &, const QString &,
               const QDate &, const QString &)
{
    throw AppError(u"买单尚未完成"_s);
}

Prompter::Message doneMessage()
{
    return {Prompter::Icon::Information, u"提示"_s, u"操作完成！若打印小票，请按“打印小票”！否则按“退出”！"_s,
            Prompter::Ok, Prompter::Ok};
}

} // namespace Payment
