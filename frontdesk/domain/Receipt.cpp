#include "Receipt.h"

#include "Errors.h"

using namespace Qt::StringLiterals;

namespace Receipt {

Layout Layout::read(const TIniIo &)
{
    return {};
}

std::vector<ReturnedDish> returnedDishes(Database &, const QString &)
{
    return {};
}

QStringList categoryOrder(Database &)
{
    return {};
}

QList<QByteArray> lines(Kind, const Data &, const Layout &)
{
    return {};
}

std::optional<Prompter::Message> print(Kind, const Data &, const Layout &, Database &, TCustPrinter &,
                                       const QString &)
{
    return Prompter::Message{Prompter::Icon::Warning, u"警告"_s, u"小票打印尚未完成"_s, Prompter::Ok, Prompter::Ok};
}

} // namespace Receipt
