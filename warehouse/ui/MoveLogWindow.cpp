#include "MoveLogWindow.h"

#include "DisplayFormat.h"
#include "RecordListModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

MoveLogWindow::MoveLogWindow(AppContext &context, ListWindowConfig config, QString countFormat, QWidget *parent)
    : TListWindow(context, std::move(config), parent), m_countFormat(std::move(countFormat))
{
    m_count = new QLabel(this);
    m_count->setObjectName(u"FooterCount"_s);
    if (auto *v = qobject_cast<QVBoxLayout *>(layout()); v && footer()) {
        const int at = v->indexOf(footer());
        v->removeWidget(footer());
        auto *row = new QHBoxLayout;
        row->setContentsMargins(6, 2, 6, 2);
        row->addWidget(m_count);
        row->addStretch(1);
        row->addWidget(footer());
        v->insertLayout(at, row);
    }
    connect(model(), &QAbstractItemModel::modelReset, this, &MoveLogWindow::updateCount);
    updateCount();
}

void MoveLogWindow::updateCount()
{
    m_count->setText(DisplayFormat::apply(double(rowCount()), m_countFormat));
}

std::vector<ListCommand> MoveLogWindow::commands(const QString &addCaption, std::function<void(TListWindow &)> open,
                                                 std::function<void(TListWindow &)> find)
{
    using R = ListCommand::Role;
    std::vector<ListCommand> out;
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
