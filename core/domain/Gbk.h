#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The system's byte code page. Settings file, pinyin table, tickets, receipts and devices speak GBK;
// everything else is QString. Conversion happens only at those edges.
namespace Gbk {
// Characters GBK cannot hold become '?'.
QByteArray encode(const QString &text);
// Empty when the bytes are not valid GBK.
std::optional<QString> decode(const QByteArray &bytes);
// Invalid sequences become U+FFFD.
QString decodeLossy(const QByteArray &bytes);
// Width in GBK bytes, which is the width in printer columns.
int byteWidth(const QString &text);
} // namespace Gbk
