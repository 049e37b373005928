/*
 * Stores the receipt printers and the receipt texts. Printer rows live in the 打印机 table under the
 * receipt kind, with the workstation in 菜品类型. The test print borrows the ticket printers' lines,
 * and the title and closing lines are kept in the POS section of the settings.
 */
#include "ReceiptSettings.h"

#include "Database.h"
#include "Devices.h"
#include "IniIo.h"
#include "SettingsKeys.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;
namespace Pos = Settings::Pos;

namespace ReceiptSettings {

namespace {
QString receiptKind()
{
    return QStringView(Tickets::ReceiptKind).toString();
}
} // namespace

QList<Tickets::PrinterRow> receiptPrinters(Database &db, const QString &workstation)
{
    return Tickets::printersOfKind(db, receiptKind(), workstation);
}

void replaceReceiptPrinters(Database &db, const QString &workstation, const QList<Tickets::PrinterChoice> &printers)
{
    runCommand(db, [&](Transaction &tx) {
        // Only rows of the receipt kind for this workstation are deleted. Each insert trims the
        // name, and commit comes after every insert.
        db.write(u"delete from 打印机 where 打印类型 = ? and 菜品类型 = ?"_s, {receiptKind(), workstation});
        for (const Tickets::PrinterChoice &p : printers)
            db.write(u"insert into 打印机 (打印机名称, 打印类型, 序号, 菜品类型) values (?, ?, ?, ?)"_s,
                     {p.name.trimmed(), receiptKind(), p.index, workstation});
        tx.commit();
    });
}

QStringList testPrintLines(Tickets::Output output, bool wide)
{
    // The ticket printers' test print with the receipt printer's name in its middle line.
    QStringList lines = Tickets::testPrintLines(output, wide);
    // The fourth line of the ticket test print carries 下单, which is replaced by 结帐.
    lines[3].replace(u"下单"_s, u"结帐"_s);
    return lines;
}

Tickets::SendResult printPortTest(const QString &port, bool wide)
{
    Tickets::SendResult result;
    const Devices::Result written
        = Devices::writeLines(port, ReceiptSettings::testPrintLines(Tickets::Output::Port, wide));
    if (!written.ok())
        return Tickets::portNotReady(written.describe());
    result.printed = true;
    result.printers = {port.trimmed()};
    return result;
}

Texts Texts::read(const TIniIo &ini)
{
    const QStringList saved = ini.ReadSection(Pos::Section);
    const auto text = [&](const QString &key, const char16_t *fallback) {
        // The key check ignores case. A key that was saved with an empty value stays empty instead
        // of taking the built-in text.
        return saved.contains(key, Qt::CaseInsensitive) ? ini.ReadString(Pos::Section, key)
                                                        : QStringView(fallback).toString();
    };
    return {text(Pos::PrintTitle, DefaultTitle), text(Pos::PrintEnd1, DefaultEnd1), text(Pos::PrintEnd2, DefaultEnd2)};
}

void Texts::write(TIniIo &ini) const
{
    // Texts are trimmed on the way in, so blanks at their ends are never stored.
    ini.WriteString(Pos::Section, Pos::PrintTitle, title.trimmed());
    ini.WriteString(Pos::Section, Pos::PrintEnd1, end1.trimmed());
    ini.WriteString(Pos::Section, Pos::PrintEnd2, end2.trimmed());
}

} // namespace ReceiptSettings
