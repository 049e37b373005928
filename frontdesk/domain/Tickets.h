#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class Database;
class TIniIo;
class TCustPrinter;

// Kitchen tickets: the printer records of a workstation, the ticket layout as GBK lines, and the
// sender that puts a ticket on the raw port or on the ticket printers.
namespace Tickets {

// ---- Printer records ------------------------------------------------------------------------

inline constexpr auto TicketKind = u"下单";
inline constexpr auto ReceiptKind = u"结帐";

struct PrinterRow {
    int id = 0;
    QString name; // the printer's name as the printer list showed it
    QString kind; // "下单" or "结帐"
    QString workstation; // stored in 菜品类型
    int index = 0; // position in the printer list when saved
};

struct PrinterChoice {
    QString name;
    int index = 0;
};

// This workstation's ticket printers, by list position.
QList<PrinterRow> ticketPrinters(Database &db, const QString &workstation);
// The printers of one kind ("下单" tickets, "结帐" receipts) chosen for a workstation, in their order.
QList<PrinterRow> printersOfKind(Database &db, const QString &kind, const QString &workstation);
// Ticket printers of every workstation, by ID (the routing window's list).
QList<PrinterRow> allTicketPrinters(Database &db);
// The categories routed to one printer row, in the order the database returns them.
QStringList categoriesOf(Database &db, int printerId);
// The categories routed to any row of that printer name.
QStringList categoriesOfName(Database &db, const QString &name);
// Replaces this workstation's ticket printers, dropping their routing; one transaction.
void replaceTicketPrinters(Database &db, const QString &workstation, const QList<PrinterChoice> &printers);
// Routes categories to the first ticket printer row of that name; one transaction. False when no
// ticket printer has the name.
bool setCategories(Database &db, const QString &name, const QStringList &categories);
// Points the line printer at a row: the name decides when the list has it, else the index.
void selectPrinter(TCustPrinter &printer, const PrinterRow &row);

// ---- Layout ---------------------------------------------------------------------------------

enum class Kind { Order, AddReturn };
enum class Output { Port, Printer };

struct DishLine {
    QString name;
    double quantity = 0;
    QString unit;
    QString state; // add/return ticket: "加菜" or "退菜"
    QString category; // big category text
};

struct Ticket {
    Kind kind = Kind::Order;
    QString billNo;
    QString table;
    QString guests;
    QList<DishLine> lines;
    QDateTime at;
};

// The settings that size a print: feeds after a ticket or receipt on the port (POS.LINECONTROL, none
// below 1, as a key never saved reads -1) up to MaxFeeds, lines per print job on a printer (TAVRO.LCOUNT, 60 below 1)
// up to MaxLinesPerJob (the paper test prints 100). Their windows refuse more; a stored value beyond reads as the
// default (no feeds, 60 lines), so a hand-edited file never builds a receipt of millions of lines.
inline constexpr int MaxFeeds = 50;
inline constexpr int MaxLinesPerJob = 1000;
inline constexpr int DefaultLinesPerJob = 60;
int feedsOf(int stored);
int linesPerJobOf(int stored);

struct Settings {
    bool rawPort = false; // TAVRO.XPRINTKIND
    QString port; // POS.PORT1
    int width = 42; // 32 for POS.XPOS "58"
    bool lineFlag = false;
    int lineControl = 0;
    int pageLength = 60;

    // Unreadable settings give the defaults.
    static Settings read(const TIniIo &ini);
};

// The ticket as GBK lines, without line ends; an empty entry is an empty line. `groups` are the
// category names in group order: every big category for the port, the printer's categories for a
// printer. Cuts count GBK bytes and may split a Chinese character, as the paper does.
QList<QByteArray> layout(const Ticket &ticket, Output output, const QStringList &groups, const Settings &settings);
// True when some dish line belongs to one of the groups.
bool hasLinesFor(const Ticket &ticket, const QStringList &groups);
// Bytes for the port: each line then CR LF, an empty line as LF CR LF, then the feed.
QByteArray portBytes(const QList<QByteArray> &lines, int lineControl);

// The scratch rows of a bill as dish lines of an add/return ticket.
QList<DishLine> scratchLines(Database &db, const QString &billNo);
// Every 菜品大类 by ID.
QStringList bigCategories(Database &db);

// ---- Sending --------------------------------------------------------------------------------

// Why a ticket did not print: what the caller shows follows this, never the message's wording.
enum class Failure {
    None,
    PortNotReady, // the raw port would not take the bytes
    PrinterFailed, // a ticket printer failed; the jobs after it were skipped
    NothingToPrint, // an add/return ticket without lines
};

struct SendResult {
    bool printed = false; // only then may the caller count the ticket as printed
    Failure failure = Failure::None; // None exactly when printed
    QString message; // for the user when not printed
    QString detail; // for the log
    QStringList printers; // printers that received a ticket
};

inline constexpr auto PortNotReadyText = u"小票打印设置未准备好！";
inline constexpr auto NoPrinterText = u"尚未发现安装打印机！";
inline constexpr auto NothingToPrintText = u"请您加菜或退菜";

// The result of a port that would not take the bytes: PortNotReady with its text, `detail` for the log.
SendResult portNotReady(const QString &detail);

// Prints the ticket as the settings say: raw to the port or to this workstation's ticket printers.
SendResult send(Database &db, const QString &workstation, const Ticket &ticket, const Settings &settings,
                TCustPrinter &printer);

// ---- Test prints of the printer settings ----------------------------------------------------

// The test print's lines for 58 mm paper (or 76 mm when `wide`); the port's wording names the
// port, the printers' theirs.
QStringList testPrintLines(Output output, bool wide);
// The port test print as bytes: each line then CR LF, then LF CR LF.
QByteArray portTestBytes(bool wide);
// The page length test: the numbers 1 to 100, one a line.
QStringList pageLengthLines();
// Sends the port test print; PortNotReady, with its text, when the port cannot take it.
SendResult printPortTest(const QString &port, bool wide);
// Prints `lines` as one job on each printer, in order. A failure aborts that job, skips the rest and
// gives NoPrinterText; the printers done before it keep their pages.
SendResult printOnEach(TCustPrinter &printer, const QList<PrinterChoice> &printers, const QStringList &lines);

} // namespace Tickets
