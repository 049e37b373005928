#include "ReturnedDishes.h"

#include "Database.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;

namespace ReturnedDishes {

namespace {
// As the return command writes 退菜时间: text on SQLite, a timestamp the server reads from it.
QVariant midnightOf(const QDate &day)
{
    return QVariant(day.toString(u"yyyy-MM-dd"_s) + u" 00:00:00"_s);
}
} // namespace

QString rowsSource()
{
    // The server's timestamp would reach the grid as an ISO text with a "T"; SQLite keeps the text written.
    return u"(select id, 所属单号, 菜品名称, 退菜数量, cast(退菜时间 as varchar(19)) as 退菜时间, 退菜原因 from 退菜记录) r"_s;
}

QString listStatement()
{
    return u"select * from "_s + rowsSource() + u" order by 所属单号 desc, id"_s;
}

QString searchOrder()
{
    return u"所属单号, id"_s;
}

QString reasonsStatement()
{
    return u"select 退菜原因 from 退菜原因 where 退菜原因 is not null order by 退菜原因"_s;
}

SearchFilter filter(const Search &s)
{
    SearchFilter f;
    f.contains(u"菜品名称"_s, s.dish);
    f.contains(u"所属单号"_s, s.bill);
    if (s.from.isValid() && s.to.isValid())
        f.add(u"退菜时间 >= ? and 退菜时间 < ?"_s, {midnightOf(s.from), midnightOf(s.to.addDays(1))});
    f.contains(u"退菜原因"_s, s.reason);
    return f;
}

bool remove(Database &db, qint64 id)
{
    return runCommand(db, [&](Transaction &tx) {
        const bool gone = db.write(u"delete from 退菜记录 where id = ?"_s, {id}) == 1;
        tx.commit();
        return gone;
    });
}

Prompter::Message emptyDeleteMessage()
{
    return Prompter::Message::warning(u"数据为空，没有可以删除的对象！"_s);
}

Prompter::Message deleteQuestion()
{
    return Prompter::Message::question(u"您确信要删除次条记录吗？"_s);
}

} // namespace ReturnedDishes
