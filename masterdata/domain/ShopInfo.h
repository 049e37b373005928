#pragma once

#include "Prompter.h"

#include <QDate>
#include <QString>

class TIniIo;

// The shop's name and contact data in the section INFO of the settings file. The name is also the
// main window's title and heading.
struct ShopInfo {
    QString name; // INFO.NAME "店铺名称"
    QString boss; // INFO.BOSS "法人代表"
    QString telephone; // INFO.TEL "联系电话"
    QString mail; // INFO.MAIL "联系邮箱"
    QString address; // INFO.ADD "联系地址"
    QDate established; // INFO.BT "建立时间", written yyyy-MM-dd
    QString description; // INFO.MEMO "简介"

    // A missing key reads as an empty text, and a missing or unreadable date as `today`.
    static ShopInfo read(const TIniIo &ini, const QDate &today);
    // Every text trimmed; a line break becomes a blank, since a settings line ends there.
    static void write(TIniIo &ini, const ShopInfo &info);

    static Prompter::Message savedMessage(); // "操作完成！"
};
