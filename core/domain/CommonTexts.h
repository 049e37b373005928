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
} // namespace CommonMessages
