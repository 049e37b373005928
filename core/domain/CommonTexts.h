#pragma once

#include "Prompter.h"

#include <QString>

// Texts that several windows and stores share, written once.

// The states a dining table is stored in (台位信息.状态).
namespace TableStates {
inline const QString Free = QStringLiteral("空闲");
inline const QString Occupied = QStringLiteral("占用");
inline const QString Reserved = QStringLiteral("预定");
} // namespace TableStates

namespace CommonMessages {
// Shown when a list has no row to delete.
inline Prompter::Message emptyRecord()
{
    return Prompter::Message::info(QStringLiteral("记录已经为空！"));
}

// A typed amount or quantity that a command refuses: no number, not above 0 (below 0 where 0 is
// allowed), or not below `limit`.
inline Prompter::Message numberOutOfRange(const QString &what, bool zeroAllowed, const QString &limit)
{
    return {Prompter::Icon::Information, QStringLiteral("提示"),
            QStringLiteral("您输入的%1有误！%1应%2且小于%3，请您重新输入！")
                .arg(what, zeroAllowed ? QStringLiteral("不小于0") : QStringLiteral("大于0"), limit),
            Prompter::Ok, Prompter::Ok};
}
} // namespace CommonMessages
