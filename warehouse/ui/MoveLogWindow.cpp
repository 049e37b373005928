/*
 * Shared base for the log windows. The constructor puts a count footer first in the given
 * configuration before the list pattern is built. The static commands() derives the log toolbar
 * from the standard commands.
 */
#include "MoveLogWindow.h"

using namespace Qt::StringLiterals;

namespace {
ListWindowConfig withCount(ListWindowConfig config, const QString &countFormat)
{
    using Footer = ListWindowConfig::ColumnFooter;
    // Inserted at the front, so the count comes before any footer the configuration already has.
    // Its name "FooterCount" is the one countFooter looks up.
    config.columnFooters.insert(config.columnFooters.begin(),
                                {u"FooterCount"_s, u"ID"_s, Footer::Value::Count, countFormat});
    return config;
}
} // namespace

MoveLogWindow::MoveLogWindow(AppContext &context, ListWindowConfig config, const QString &countFormat, QWidget *parent)
    : TListWindow(context, withCount(std::move(config), countFormat), parent)
{
}

std::vector<ListCommand> MoveLogWindow::commands(const QString &addCaption, std::function<void(TListWindow &)> open,
                                                 std::function<void(TListWindow &)> find)
{
    using R = ListCommand::Role;
    std::vector<ListCommand> out;
    // Modify is dropped, Add and Find get new handlers, and the other standard commands pass
    // through in their original order.
    for (ListCommand &c : TListWindow::standardCommands()) {
        if (c.role == R::Modify)
            continue;
        if (c.role == R::Add) {
            c.caption = addCaption;
            c.handler = open;
        } else if (c.role == R::Find) {
            c.handler = find;
        }
        out.push_back(std::move(c));
    }
    return out;
}
