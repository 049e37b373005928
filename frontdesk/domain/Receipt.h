#pragma once

#include "CheckoutModel.h"
#include "Money.h"
#include "Payment.h"
#include "Prompter.h"
#include "ReceiptSettings.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Database;
class TCustPrinter;
class TIniIo;

// The checkout receipts: the pre-bill before paying and the final receipt after paying or crediting,
// laid out in GBK bytes for 58 mm (32 columns) or 76 mm paper (42 columns), and sent raw to the
// receipt port or through this workstation's receipt printers. A receipt prints the bill as it was
// charged: its data is taken when the receipt's moment comes, never from boxes edited afterwards.
namespace Receipt {

enum class Kind { PreBill, Final };

// How receipts print here, from the settings.
struct Layout {
    bool toPort = true; // TAVRO.MPRINTKIND: raw to POS.PORT, else the receipt printers
    QString port; // POS.PORT, trimmed
    bool narrow = false; // POS.JPOS "58": 32 columns, else 42
    bool subtotals = false; // POS.SUBTOTAL
    ReceiptSettings::Texts texts;
    int feeds = 0; // POS.LINECONTROL
    int linesPerJob = 60; // TAVRO.LCOUNT, 60 when below 1
    QString listMoneyMask; // TMaindlg.MoneyFormat: the dish list's price and amount
    QString quantityMask; // TMaindlg.QuantityFormat: the dish list's quantity

    int width() const { return narrow ? 32 : 42; }
    // Reads every key above but the two masks, which the caller sets as the main window shows them.
    static Layout read(const TIniIo &ini);
};

// A dish returned from the bill (退菜记录 joined to 菜品 by name).
struct ReturnedDish {
    QString name;
    Money unitPrice; // 菜品.单价 as stored
    double returned = 0;
    QString unit;
};

// What a receipt prints.
struct Data {
    QString tableName;
    QString billNo;
    QString waiter;
    QDate billDate; // 消费单.营业日期
    QString orderTime; // 点菜时间
    int guests = 0;
    CheckoutModel model; // the lines with their ticks and every figure, mode, rate and voucher
    QStringList categoryOrder; // 菜品大类.类型 in table order, for subtotals
    std::vector<ReturnedDish> returned; // the returned-dish block

    // The final receipt.
    Payment::Kind payment = Payment::Kind::Cash;
    bool onCredit = false;
    // The credit customer, or the member the payment named (number empty: none).
    QString customerNo, customerName, customerType, customerPhone;
    Money balance; // stored value left after a payment from it
};

// The bill's returned dishes, in the order the database returns them. Throws DbError.
std::vector<ReturnedDish> returnedDishes(Database &db, const QString &billNo);
// 菜品大类.类型 in the order the table returns them. Throws DbError.
QStringList categoryOrder(Database &db);

// Shown when receipts go to the system's printers and this workstation has none for receipts.
inline constexpr auto NoReceiptPrinterText
    = u"本机尚未设置结帐打印机，小票未能打印！请在“打印设置”的“结帐打印机端口设置”中选择打印机。";

// The receipt's lines in GBK, without line ends; the feeds after the credit line on the port are
// lines of their own ("\n"). A cut at a byte width never splits a character. Every line fits the
// paper's width: blanks past it are dropped, and text wider than it continues on the next line.
QList<QByteArray> lines(Kind kind, const Data &data, const Layout &layout);

// Prints the receipt: to the port (probed first), or once on each receipt printer of `workstation`
// in 序号 order, a new job every `linesPerJob` lines. Returns the failure to show (no receipt printer
// for `workstation` is one), nullopt when it printed. Never throws.
std::optional<Prompter::Message> print(Kind kind, const Data &data, const Layout &layout, Database &db,
                                       TCustPrinter &printer, const QString &workstation);

} // namespace Receipt
