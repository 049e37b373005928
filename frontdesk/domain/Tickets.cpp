/*
 * Keeps each workstation's ticket printers and the categories routed to them in the 打印机 and 打印类别
 * tables, lays a kitchen ticket out as GBK byte lines, and sends it. send() is the entry point. It
 * refuses an add/return ticket without lines. Otherwise it either writes the whole ticket, grouped
 * by every 菜品大类, to the raw port as one byte stream, or it reads this workstation's printers and
 * their categories in one query. Each printer that has a routed dish then gets a layout limited to
 * its own categories, cut into jobs of Settings::pageLength lines. Settings::read supplies the
 * width, blank lines, feeds and page length, clamped by feedsOf and linesPerJobOf, and the test
 * prints reuse the same port write and printer loop.
 */
#include "Tickets.h"

#include "CustPrinter.h"
#include "Database.h"
#include "Devices.h"
#include "Errors.h"
#include "Gbk.h"
#include "IniIo.h"
#include "Money.h"
#include "SettingsKeys.h"
#include "Transaction.h"

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;
namespace Pos = Settings::Pos;

namespace Tickets {

namespace {

// Columns are read by name, so every query passed here must select ID, 打印机名称, 打印类型, 菜品类型 and 序号
// under those names; a column that is not there reads as an invalid value, giving 0 or an empty
// string.
PrinterRow toRow(const QSqlRecord &r)
{
    PrinterRow row;
    row.id = r.value(u"ID"_s).toInt();
    row.name = r.value(u"打印机名称"_s).toString();
    row.kind = r.value(u"打印类型"_s).toString();
    row.workstation = r.value(u"菜品类型"_s).toString();
    row.index = r.value(u"序号"_s).toInt();
    return row;
}

QList<PrinterRow> printerRows(Database &db, const QString &sql, const QVariantList &values)
{
    QList<PrinterRow> out;
    for (const QSqlRecord &r : db.rows(sql, values))
        out.append(toRow(r));
    return out;
}

QString ticketKind()
{
    return QStringView(TicketKind).toString();
}

// The text padded with blanks and cut to `bytes` GBK bytes; the cut may split a character.
QByteArray cell(const QString &text, int pad, int bytes)
{
    // Example: "宫保鸡丁" is 8 GBK bytes; cell(name, 12, 14) adds 12 blanks to make 20 bytes and keeps
    // 14, which is the name and 6 blanks. The result is exactly `bytes` long only while the text's
    // bytes plus `pad` reach that length.
    QByteArray b = Gbk::encode(text);
    b.append(QByteArray(pad, ' '));
    return b.left(bytes);
}

// Quantities print as the masks show them, rounded half away from zero.
Money quantity(double v)
{
    // A double that Money cannot take counts as a default Money instead of failing the ticket.
    return Money::fromDouble(v).value_or(Money());
}

} // namespace

QList<PrinterRow> printersOfKind(Database &db, const QString &kind, const QString &workstation)
{
    // Rows saved with the same 序号 fall back to ID, so they keep their insertion order.
    return printerRows(db,
                       u"select ID, 打印机名称, 打印类型, 菜品类型, 序号 from 打印机 "
                       u"where 打印类型 = ? and 菜品类型 = ? order by 序号, ID"_s,
                       {kind, workstation});
}

QList<PrinterRow> ticketPrinters(Database &db, const QString &workstation)
{
    return printersOfKind(db, ticketKind(), workstation);
}

QList<PrinterRow> allTicketPrinters(Database &db)
{
    return printerRows(db,
                       u"select ID, 打印机名称, 打印类型, 菜品类型, 序号 from 打印机 where 打印类型 = ? order by ID"_s,
                       {ticketKind()});
}

QStringList categoriesOf(Database &db, int printerId)
{
    QStringList out;
    // There is no order by, so the categories come back in the database's order.
    for (const QSqlRecord &r : db.rows(u"select 类型 from 打印类别 where 打印机 = ?"_s, {printerId}))
        out.append(r.value(u"类型"_s).toString());
    return out;
}

QStringList categoriesOfName(Database &db, const QString &name)
{
    QStringList out;
    // A name shared by several printer rows, for instance on two workstations, yields the
    // categories of all of them together.
    for (const QSqlRecord &r : db.rows(u"select c.类型 from 打印类别 c join 打印机 p on c.打印机 = p.ID "
                                       u"where p.打印机名称 = ?"_s,
                                       {name}))
        out.append(r.value(u"类型"_s).toString());
    return out;
}

void replaceTicketPrinters(Database &db, const QString &workstation, const QList<PrinterChoice> &printers)
{
    runCommand(db, [&](Transaction &tx) {
        // The routing is deleted first because its subquery finds the printers through the rows
        // the next statement deletes; in the other order the routing rows would be left with no
        // printer.
        db.write(u"delete from 打印类别 where 打印机 in (select ID from 打印机 where 打印类型 = ? and 菜品类型 = ?)"_s,
                 {ticketKind(), workstation});
        db.write(u"delete from 打印机 where 打印类型 = ? and 菜品类型 = ?"_s, {ticketKind(), workstation});
        // Each choice becomes a new row with a new ID, so no old routing carries over. Names are
        // stored trimmed, and setCategories() has to be given the trimmed name to find them.
        for (const PrinterChoice &p : printers)
            db.write(u"insert into 打印机 (打印机名称, 打印类型, 序号, 菜品类型) values (?, ?, ?, ?)"_s,
                     {p.name.trimmed(), ticketKind(), p.index, workstation});
        tx.commit();
    });
}

bool setCategories(Database &db, const QString &name, const QStringList &categories)
{
    return runCommand(db, [&](Transaction &tx) {
        // A ticket printer of any workstation qualifies; ordering by ID makes the oldest row of
        // that name the one that is routed.
        const QVariant id = db.scalar(u"select ID from 打印机 where 打印类型 = ? and 打印机名称 = ? order by ID"_s,
                                      {ticketKind(), name});
        // When no printer has that name, the result is false and nothing has been written or
        // committed.
        if (!id.isValid())
            return false;
        // The printer's earlier routing is replaced as a whole, so an empty list clears it.
        db.write(u"delete from 打印类别 where 打印机 = ?"_s, {id.toInt()});
        for (const QString &c : categories)
            db.write(u"insert into 打印类别 (打印机, 类型) values (?, ?)"_s, {id.toInt(), c});
        tx.commit();
        return true;
    });
}

void selectPrinter(TCustPrinter &printer, const PrinterRow &row)
{
    printer.setPrinterIndex(row.index);
    printer.setPrinterName(row.name);
}

int feedsOf(int stored)
{
    // Example: 5 stays 5 and 60 becomes 0. A negative value such as -1 passes through unchanged,
    // and portBytes() then adds no feed for it.
    return stored <= MaxFeeds ? stored : 0;
}

int linesPerJobOf(int stored)
{
    // Example: 100 stays 100, while 0, -1 and 1001 all become 60.
    return stored >= 1 && stored <= MaxLinesPerJob ? stored : DefaultLinesPerJob;
}

Settings Settings::read(const TIniIo &ini)
{
    Settings s;
    try {
        s.rawPort = ini.ReadBool(Tavro::Section, Tavro::XPrintKind);
        s.port = ini.ReadString(Pos::Section, Pos::Port1);
        // Only "58", with blanks trimmed, selects the 32-character width; any other value, an
        // empty one included, gives 42.
        s.width = ini.ReadString(Pos::Section, Pos::XPos).trimmed() == u"58"_s ? 32 : 42;
        s.lineFlag = ini.ReadBool(Pos::Section, Pos::LineFlag);
        s.lineControl = feedsOf(ini.ReadInteger(Pos::Section, Pos::LineControl));
    } catch (const IniError &) {
        // Unreadable, the defaults: the ticket goes to the printers, none of the port's settings apply.
        s = Settings{};
    }
    try {
        // This read has its own try, so a failure in the block above does not lose the page
        // length, and a failure here keeps the port settings already read.
        s.pageLength = ini.ReadInteger(Tavro::Section, Tavro::LCount);
    } catch (const IniError &) {
        s.pageLength = 0; // out of range: the default length below
    }
    // Both a value that was read and the 0 from a failure go through the clamp, so 0 becomes 60.
    s.pageLength = linesPerJobOf(s.pageLength);
    return s;
}

bool hasLinesFor(const Ticket &ticket, const QStringList &groups)
{
    // Returns true at the first dish whose category is in the list; an empty list, or a ticket
    // without lines, gives false.
    for (const DishLine &l : ticket.lines)
        if (groups.contains(l.category))
            return true;
    return false;
}

QList<QByteArray> layout(const Ticket &ticket, Output output, const QStringList &groups, const Settings &settings)
{
    // Only an add/return ticket on the port gets "单号: " with a blank and "台号: …人数:" without one;
    // every other case gets the reverse.
    const bool order = ticket.kind == Kind::Order;
    const bool port = output == Output::Port;
    const QByteArray rule(settings.width, '-');
    QList<QByteArray> out;
    auto add = [&](const QString &text) { out.append(Gbk::encode(text)); };

    add((order || !port ? u"单号:"_s : u"单号: "_s) + ticket.billNo);
    if (!order && port)
        add(u"台号: "_s + ticket.table + u"人数:"_s + ticket.guests);
    else
        add(u"台号:"_s + ticket.table + u" 人数:"_s + ticket.guests);
    out.append(rule);
    add(order ? QString(u"菜名"_s + QString(18, u' ') + u"数量"_s)
              : QString(u"菜名"_s + QString(10, u' ') + u"数量"_s + QString(9, u' ') + u"状态"_s));
    out.append(rule);

    Money groupedTotal;
    // Groups print in the given order, and only when some dish has that category; a category
    // listed twice prints twice and is counted twice.
    for (const QString &group : groups) {
        if (!hasLinesFor(ticket, {group}))
            continue;
        add(group + u":"_s);
        out.append(QByteArray(10, '*'));
        for (const DishLine &l : ticket.lines) {
            if (l.category != group)
                continue;
            // Only dishes of a listed group are counted here, so a printer's total covers just its
            // own categories.
            groupedTotal += quantity(l.quantity);
            add(u"单号:"_s + ticket.billNo + u"  台号:"_s + ticket.table);
            // Order line: the name in 22 bytes, then the "0.00" quantity cut to 3 bytes (3 prints
            // as "3.0"), then the unit.
            if (order)
                out.append(cell(l.name, 22, 22) + cell(quantity(l.quantity).format(u"0.00"_s), 3, 3)
                           + Gbk::encode(l.unit));
            else
                out.append(cell(l.name, 12, 14) + cell(quantity(l.quantity).format(u"0.0"_s) + l.unit, 13, 13)
                           + Gbk::encode(l.state));
            // This empty entry becomes LF CR LF in portBytes() and a NewLine() call in the printer
            // loop.
            if (settings.lineFlag)
                out.append(QByteArray());
        }
        out.append(rule);
    }
    // This rule comes after the last group's own rule, so the total stands below two rules.
    out.append(rule);

    // The port counts every line, also those of categories it does not know.
    Money total = groupedTotal;
    // Example: one dish of 1 in 热菜 and one of 1 in a category absent from the groups. A printer
    // routed to 热菜 prints 1.0, while the port prints 2.0.
    if (port) {
        total = {};
        for (const DishLine &l : ticket.lines)
            total += quantity(l.quantity);
    }
    // Quantities are summed whatever their state, so one added dish and one returned dish total
    // 2.0.
    add(u"***总数:"_s + total.format(u"0.0"_s) + u"***"_s);
    // Fixed formats, whatever the locale: a long time with its zone would not fit 58 mm paper.
    add(u"下单时间:"_s + ticket.at.date().toString(u"yyyy-MM-dd"_s) + u"   "_s
        + ticket.at.time().toString(u"hh:mm:ss"_s));
    return out;
}

QByteArray portBytes(const QList<QByteArray> &lines, int lineControl)
{
    QByteArray bytes;
    for (const QByteArray &l : lines) {
        // Example: the lines {"A", ""} with lineControl 1 give "A\r\n", then "\n\r\n" for the
        // empty line, then "\n\r\n" for the feed.
        if (l.isEmpty())
            bytes.append('\n');
        bytes.append(l).append("\r\n");
    }
    for (int i = 0; i < lineControl; ++i)
        bytes.append("\n\r\n");
    return bytes;
}

QList<DishLine> scratchLines(Database &db, const QString &billNo)
{
    QList<DishLine> out;
    for (const QSqlRecord &r :
         db.rows(u"select 菜名, 数量, 单位, 状态, 类型 from 加菜退菜零时表 where 单号 = ?"_s, {billNo})) {
        DishLine l;
        l.name = r.value(u"菜名"_s).toString();
        l.quantity = r.value(u"数量"_s).toDouble();
        l.unit = r.value(u"单位"_s).toString();
        l.state = r.value(u"状态"_s).toString();
        l.category = r.value(u"类型"_s).toString();
        out.append(l);
    }
    return out;
}

QStringList bigCategories(Database &db)
{
    QStringList out;
    for (const QSqlRecord &r : db.rows(u"select 类型 from 菜品大类 order by ID"_s))
        out.append(r.value(u"类型"_s).toString());
    return out;
}

namespace {

SendResult sendToPort(Database &db, const Ticket &ticket, const Settings &settings)
{
    SendResult result;
    // The port ticket is grouped by every big category, not by any printer's routing.
    const QByteArray bytes = portBytes(layout(ticket, Output::Port, bigCategories(db), settings), settings.lineControl);
    const Devices::Result written = Devices::write(settings.port, bytes);
    // The device's own description goes into detail for the log, and printed stays false.
    if (!written.ok())
        return portNotReady(written.describe());
    result.printed = true;
    result.printers = {settings.port.trimmed()};
    return result;
}

struct RoutedPrinter {
    PrinterRow row;
    QStringList categories;
};

// This workstation's ticket printers by list position, each with its categories as categoriesOf()
// gives them (in the order they were stored), in one read however many printers there are.
QList<RoutedPrinter> routedPrinters(Database &db, const QString &workstation)
{
    // Sorting each printer's categories by the row's storage id (rowid on SQLite, ctid otherwise)
    // returns them in the order they were stored.
    const QString stored = db.engine() == Engine::SQLite ? u"c.rowid"_s : u"c.ctid"_s;
    QList<RoutedPrinter> out;
    for (const QSqlRecord &r :
         db.rows(u"select p.ID, p.打印机名称, p.打印类型, p.菜品类型, p.序号, c.打印机 as routed, c.类型 "
                 u"from 打印机 p left join 打印类别 c on c.打印机 = p.ID "
                 u"where p.打印类型 = ? and p.菜品类型 = ? order by p.序号, p.ID, "_s
                     + stored,
                 {ticketKind(), workstation})) {
        const PrinterRow row = toRow(r);
        // A printer's rows arrive together because the ordering starts with 序号 and ID, so a new
        // entry starts whenever the ID changes.
        if (out.isEmpty() || out.back().row.id != row.id)
            out.append(RoutedPrinter{row, {}});
        // For a printer with no routing, the left join gives one row whose c columns are null;
        // routed is then null and the entry keeps an empty category list.
        if (!r.isNull(u"routed"_s))
            out.back().categories.append(r.value(u"类型"_s).toString());
    }
    return out;
}

SendResult sendToPrinters(Database &db, const QString &workstation, const Ticket &ticket, const Settings &settings,
                          TCustPrinter &printer)
{
    SendResult result;
    try {
        for (const auto &[row, groups] : routedPrinters(db, workstation)) {
            // A printer with no dish in any of its categories gets no job at all.
            if (!hasLinesFor(ticket, groups))
                continue;
            const QList<QByteArray> lines = layout(ticket, Output::Printer, groups, settings);
            selectPrinter(printer, row);
            printer.BeginDoc();
            int count = 0;
            for (qsizetype i = 0; i < lines.size(); ++i) {
                // A full page ends the job; the next one starts only when lines remain, so no
                // empty page comes out.
                if (count == settings.pageLength) {
                    // Example: with pageLength 60, 130 lines make jobs of 60, 60 and 10, while
                    // exactly 120 lines make two jobs, the second one ended below.
                    printer.EndDoc();
                    printer.BeginDoc();
                    count = 0;
                }
                if (lines[i].isEmpty())
                    printer.NewLine();
                else
                    printer.PrintLine(Gbk::decodeLossy(lines[i]));
                ++count;
            }
            printer.EndDoc();
            result.printers.append(printer.CurrentPrinter());
        }
    } catch (const AppError &e) {
        // Only the open job is aborted; jobs already ended on earlier printers stand, and the
        // printers after this one are skipped.
        printer.Abort();
        result.failure = Failure::PrinterFailed;
        // An order ticket shows NoPrinterText and an add/return ticket shows the error's own text;
        // the log detail is the error text in both cases.
        result.message = ticket.kind == Kind::Order ? QStringView(NoPrinterText).toString() : e.text();
        result.detail = e.text();
        return result;
    }
    // This is also reached when no printer had a routed dish, giving printed true with an empty
    // printers list.
    result.printed = true;
    return result;
}

} // namespace

SendResult send(Database &db, const QString &workstation, const Ticket &ticket, const Settings &settings,
                TCustPrinter &printer)
{
    // Only an add/return ticket is refused for having no lines; an order ticket goes on.
    if (ticket.kind == Kind::AddReturn && ticket.lines.isEmpty()) {
        SendResult result;
        result.failure = Failure::NothingToPrint;
        result.message = QStringView(NothingToPrintText).toString();
        return result;
    }
    if (settings.rawPort)
        return sendToPort(db, ticket, settings);
    return sendToPrinters(db, workstation, ticket, settings, printer);
}

// ---- Test prints of the printer settings ----------------------------------------------------

QStringList testPrintLines(Output output, bool wide)
{
    const bool port = output == Output::Port;
    // The rule width matches Settings::width: 42 on wide paper and 32 on 58 mm paper.
    const QString rule(wide ? 42 : 32, u'-');
    const QString passed = port ? u"***下单POS机端口测试通过***"_s : u"***下单打印机端口测试通过***"_s;
    // The blanks centre the texts by eye on each paper width.
    const int title = wide ? 14 : (port ? 10 : 8);
    const int pass = wide ? 7 : 2;
    const int done = wide ? 8 : (port ? 6 : 5);
    return {QString(title, u' ') + u"小票打印测试"_s,
            QString(title, u' ') + QString(12, u'*'),
            rule,
            QString(pass, u' ') + passed,
            rule,
            QString(done, u' ') + u"通过测试,请保存退出"_s};
}

QByteArray portTestBytes(bool wide)
{
    return Devices::gbkLines(testPrintLines(Output::Port, wide)) + QByteArrayLiteral("\n\r\n");
}

QStringList pageLengthLines()
{
    QStringList out;
    for (int i = 1; i <= 100; ++i)
        out.append(QString::number(i));
    return out;
}

SendResult portNotReady(const QString &detail)
{
    SendResult result;
    result.failure = Failure::PortNotReady;
    result.message = QStringView(PortNotReadyText).toString();
    result.detail = detail;
    return result;
}

SendResult printPortTest(const QString &port, bool wide)
{
    SendResult result;
    // The bytes are written to the port passed in, not to the one in Settings.
    const Devices::Result written = Devices::write(port, portTestBytes(wide));
    if (!written.ok())
        return portNotReady(written.describe());
    result.printed = true;
    result.printers = {port.trimmed()};
    return result;
}

SendResult printOnEach(TCustPrinter &printer, const QList<PrinterChoice> &printers, const QStringList &lines)
{
    SendResult result;
    try {
        for (const PrinterChoice &p : printers) {
            printer.setPrinterIndex(p.index);
            printer.setPrinterName(p.name);
            printer.BeginDoc();
            // The whole list is one job, with no split by page length.
            for (const QString &line : lines)
                printer.PrintLine(line);
            printer.EndDoc();
            result.printers.append(printer.CurrentPrinter());
        }
    } catch (const AppError &e) {
        printer.Abort();
        result.failure = Failure::PrinterFailed;
        result.message = QStringView(NoPrinterText).toString();
        result.detail = e.text();
        return result;
    }
    result.printed = true;
    return result;
}

} // namespace Tickets
