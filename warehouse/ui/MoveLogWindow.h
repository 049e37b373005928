#pragma once

#include "ListWindow.h"

class QLabel;

// What the transfer and issue logs share: the list pattern with the count of the rows under the grid
// beside the value total. Deleting a log row never touches stock.
class MoveLogWindow : public TListWindow {
    Q_OBJECT
public:
    // `countFormat`: the count's display format ("纪录总数: 0条").
    MoveLogWindow(AppContext &context, ListWindowConfig config, const QString &countFormat, QWidget *parent);

    QLabel *countFooter() const { return columnFooter(QStringLiteral("FooterCount")); }

    // The log's commands: the pattern's toolbar without " 修改 ", " 添加 " captioned `addCaption` and
    // opening `open`, " 查询 " running `find`.
    static std::vector<ListCommand> commands(const QString &addCaption, std::function<void(TListWindow &)> open,
                                             std::function<void(TListWindow &)> find);
};
