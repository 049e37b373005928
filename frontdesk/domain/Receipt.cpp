/*
 * Builds a checkout receipt as GBK byte lines and sends them to a raw port or to the workstation's
 * receipt printers. Builder walks the bill from top to bottom into m_out: the header, the dish
 * lines (flat, or by category with subtotals), the returned dishes, the totals, the final
 * receipt's settlement and the closing texts. fitted then brings each line within the paper's
 * width, and cell pads and cuts the columns of a dish line. Layout::read falls back key by key
 * through readOr, and print turns AppError and std::exception failures into a message to show.
 */
#include "Receipt.h"

#include "CustPrinter.h"
#include "Database.h"
#include "Devices.h"
#include "Errors.h"
#include "Gbk.h"
#include "IniIo.h"
#include "SettingsKeys.h"
#include "SharedServices.h"
#include "Tickets.h"

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;
namespace Pos = Settings::Pos;

namespace Receipt {

namespace {

// Reads one setting; an unreadable file gives the fallback, as a missing key does.
template <typename F, typename T> T readOr(F &&read, T fallback)
{
    // Only IniError becomes the fallback; any other exception from read passes through.
    try {
        return read();
    } catch (const IniError &) {
        return fallback;
    }
}

// `text` then `pad` blanks, cut to `width` bytes. A cut never splits a GBK character: the character
// that would be split is left out and a blank takes its place, so the column keeps its width.
QByteArray cell(const QString &text, int pad, int width)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is encoded as one character, so Gbk::encode never sees half of one.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray ch = Gbk::encode(text.mid(i, n));
        // Example: at width 7, a name of five two-byte characters copies three (6 bytes); the
        // fourth would reach 8, so the loop stops and one blank follows.
        if (out.size() + ch.size() > width)
            break;
        out.append(ch);
        i += n;
    }
    // With pad at least width, as in each call in this file, full is width: "28" in a width-8 cell
    // gets six blanks.
    const qsizetype full = std::min<qsizetype>(width, Gbk::encode(text).size() + pad);
    if (out.size() < full)
        out.append(QByteArray(full - out.size(), ' '));
    return out;
}

// Every line within `width` bytes: the blanks past the width go first; text still wider (a long
// title, name or amount) goes on to the next line, cut at whole characters, so nothing is lost.
QList<QByteArray> fitted(const QList<QByteArray> &lines, int width)
{
    QList<QByteArray> out;
    for (QByteArray line : lines) {
        // Blanks go before any wrap, so a 43-byte line that ends in a blank becomes 42 bytes
        // instead of a full line plus a stray blank line.
        while (line.size() > width && line.endsWith(' '))
            line.chop(1);
        while (line.size() > width) {
            qsizetype cut = 0;
            // cut only ever lands on a character's first byte, so the lead-byte test never reads a
            // trailing byte.
            while (cut < line.size()) {
                // A GBK lead byte starts a two-byte character.
                const qsizetype n = static_cast<unsigned char>(line.at(cut)) >= 0x81 && cut + 1 < line.size() ? 2 : 1;
                // On 42-byte paper, a two-byte character that starts at byte 42 moves whole to the
                // next line, which leaves a 41-byte piece.
                if (cut + n > width)
                    break;
                cut += n;
            }
            // Example: a 90-byte line of one-byte text on 42-byte paper gives two 42-byte pieces,
            // and the last 6 bytes are appended after the loop.
            out.append(line.left(cut));
            line = line.mid(cut);
        }
        out.append(line);
    }
    return out;
}

// A stored number without trailing zeros: 28 for 28.0000, 0.5 for 0.5000.
QString storedText(const Money &m)
{
    // Only text that has a point loses its zeros, so 280 stays 280.
    QString t = m.toSqlText();
    if (t.contains(u'.')) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return t;
}

QString storedText(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// The column widths of the price, quantity and amount of a dish line.
struct Widths {
    int price, quantity, amount;
};

// Collects one receipt in m_out. build appends without clearing, so each Builder makes one
// receipt, and the data and layout it holds by reference must outlive it.
class Builder {
public:
    Builder(Kind kind, const Data &data, const Layout &layout)
        : m_kind(kind), m_data(data), m_layout(layout), m_w(layout.width())
    {
    }

    QList<QByteArray> build()
    {
        const CheckoutModel &model = m_data.model;
        const CheckoutModel::Figures &f = model.figures();
        const bool final = m_kind == Kind::Final;
        const ReceiptSettings::Texts &texts = m_layout.texts;

        // The star rule takes the centred title's byte width, leading blanks included, and is then
        // centred itself.
        const QString title = centred(texts.title);
        add(title);
        add(centred(starRule(Gbk::byteWidth(title))));
        add(u"*"_s + m_data.tableName + u"*"_s);
        add(u"消费清单：NO."_s + m_data.billNo);
        add(u"服 务 员："_s + m_data.waiter.trimmed());
        // The bill's own day: a bill opened before midnight and settled after it keeps its date.
        add(u"开单时间："_s + m_data.billDate.toString(u"yyyy-MM-dd"_s) + u' ' + m_data.orderTime.trimmed());
        rule();
        // Narrow paper has no room for the 12-blank gap, so a slash joins the name and price
        // captions.
        add(u"菜名"_s + (m_layout.narrow ? u"/"_s : QString(12, u' ')) + u"单价       数量    总计"_s);
        rule();

        if (m_layout.subtotals)
            dishLinesByCategory();
        else
            for (const CheckoutModel::Line &l : model.lines())
                dishLine(l);
        returnedBlock();

        // Only the exact text "0" counts as no minimum; any other text prints a line.
        if (f.minimumText.trimmed() != u"0"_s)
            total(u"最低消费："_s, f.minimumText, u"元"_s);
        if (model.serviceChargeRule().offered && model.serviceCharged())
            total(u"服 务 费："_s, f.serviceChargeText, u"元"_s);
        total(u"实际消费："_s, f.fullPriceText, u"元"_s);
        if (model.mode() == CheckoutModel::Mode::Discount)
            total(u"折    率："_s, model.rateText(), u"折"_s);

        if (final) {
            // What was taken off, at the mask's precision: a rounding-off the mask rounds back prints nothing.
            if (!f.takenOff.isZero())
                total(u"抹    零："_s, f.takenOffText, u"元"_s);
            if (model.vouchersUsed())
                total(u"代 金 券："_s, model.voucherText(), u"元"_s);
        }
        total(u"合    计："_s, f.totalText, u"元"_s);
        if (final)
            settlement();
        rule();
        if (final && m_layout.toPort) {
            add(u"就餐人数："_s + QString::number(m_data.guests));
            rule();
        }

        const bool end1 = !texts.end1.trimmed().isEmpty();
        const bool end2 = !texts.end2.trimmed().isEmpty();
        if (end1)
            add(centred(texts.end1));
        if (end2)
            add(centred(texts.end2));
        // The rule is measured from end2 even when only end1 is set: with an empty end2 on 32-byte
        // paper the centred blanks are 16 bytes, which gives 15 stars.
        if (end1 || end2)
            add(centred(starRule(Gbk::byteWidth(centred(texts.end2)) - 1)));
        add((m_layout.narrow ? QString() : QString(5, u' ')) + u"技术支持：Lunet餐饮管理系统"_s);
        // Feeds come last and only on the port; each is a one-byte line that fitted leaves as it
        // is.
        if (m_layout.toPort)
            for (int i = 0; i < m_layout.feeds; ++i)
                m_out.append(QByteArrayLiteral("\n"));
        return fitted(m_out, m_w);
    }

private:
    void add(const QString &text) { m_out.append(Gbk::encode(text)); }
    void rule() { m_out.append(QByteArray(m_w, '-')); }
    // At least one star, and never wider than the paper (a rule does not go on to the next line).
    QString starRule(qsizetype stars) const { return QString(std::clamp<qsizetype>(stars, 1, m_w), u'*'); }
    // An empty text centres to half a line of blanks.
    QString centred(const QString &text) const { return SharedServices::centerPad(text, m_w) + text; }
    // Every caption is 10 bytes; the blanks make the label 20.
    void total(const QString &caption, const QString &value, const QString &unit)
    {
        // A long value is not cut here; fitted carries what passes the width on to the next line.
        add(caption + QString(10, u' ') + value + unit);
    }

    void composed(const QString &name, const QString &price, const QString &quantity, const QString &amount,
                  Widths widths, bool marked)
    {
        const QByteArray mark = marked ? QByteArrayLiteral("*") : QByteArray();
        // On narrow paper the name has a line of its own, and the figures follow on the next: 16 +
        // 8 + 8 = 32 bytes, with or without the mark.
        if (m_layout.narrow) {
            m_out.append(Gbk::encode(name + QString(16, u' ')));
            // The mark takes the price column's first place: the line keeps its 32 columns and the
            // quantity and amount stay under those of the unmarked lines.
            m_out.append(mark + cell(price, 16, 16 - int(mark.size())) + cell(quantity, 8, 8) + cell(amount, 8, 8));
        } else {
            // Wide lines add up to 16 + 10 + 8 + 6 = 40 bytes, or 16 + 8 + 8 + 9 = 41; a mark adds
            // one byte in front of the name.
            m_out.append(mark + cell(name, 16, 16) + cell(price, 10, widths.price) + cell(quantity, 8, widths.quantity)
                         + cell(amount, 9, widths.amount));
        }
    }

    QString amountText(const CheckoutModel::Line &l) const { return l.amount.format(m_layout.listMoneyMask); }

    void dishLine(const CheckoutModel::Line &l)
    {
        const bool final = m_kind == Kind::Final;
        // The 8/8/9 split is used only for a final receipt on the printers with subtotals.
        const Widths widths = final && !m_layout.toPort && m_layout.subtotals ? Widths{8, 8, 9} : Widths{10, 8, 6};
        composed(l.name, l.unitPrice.format(m_layout.listMoneyMask),
                 Money::fromDouble(l.quantity).value_or(Money()).format(m_layout.quantityMask) + l.unit, amountText(l),
                 widths, final && l.ticked);
    }

    void dishLinesByCategory()
    {
        // Categories print in categoryOrder; in this mode, a line whose category is not in the
        // list is not printed.
        for (const QString &category : m_data.categoryOrder) {
            Money subtotal;
            bool headed = false;
            for (const CheckoutModel::Line &l : m_data.model.lines()) {
                if (l.category != category)
                    continue;
                // The list's text is what adds up, as rounded by its mask.
                subtotal += Money::parse(amountText(l)).value_or(Money());
                // The heading prints at the first line that makes the running subtotal positive.
                // On the port, lines before that point are left out; on the printers they print
                // above the heading. Example: a free dish followed by a 28 dish prints, on the
                // port, the heading and only the 28 line.
                const bool above = subtotal > Money();
                if (above && !headed) {
                    add(category + u":"_s);
                    headed = true;
                }
                if (above || !m_layout.toPort)
                    dishLine(l);
            }
            // A category whose amounts add to zero or less gets no subtotal, and on the port it
            // prints nothing at all.
            if (subtotal > Money()) {
                add(u"小计："_s + subtotal.format(m_data.model.moneyFormat()) + u"元"_s);
                rule();
            }
        }
    }

    void returnedBlock()
    {
        if (m_data.returned.empty())
            return;
        add(u"退菜明细:"_s);
        for (const ReturnedDish &r : m_data.returned)
            composed(r.name, storedText(r.unitPrice), storedText(r.returned) + r.unit,
                     r.unitPrice.times(r.returned).format(m_data.model.moneyFormat()), Widths{10, 8, 6}, false);
        rule();
    }

    void settlement()
    {
        const CheckoutModel::Figures &f = m_data.model.figures();
        // A credit receipt shows the customer block and the credit mark in place of any payment
        // line.
        if (m_data.onCredit) {
            rule();
            total(u"卡    号："_s, m_data.customerNo, {});
            total(u"姓    名："_s, m_data.customerName, {});
            total(u"类    型："_s, m_data.customerType, {});
            total(u"联系电话："_s, m_data.customerPhone, {});
            add(m_layout.toPort ? u"           ***挂帐***"_s : u"        ***挂帐***"_s);
            return;
        }
        if (!m_data.customerNo.trimmed().isEmpty()) {
            total(u"姓    名："_s, m_data.customerName, {});
            total(u"类    型："_s, m_data.customerType, {});
        }
        // Card, cheque and stored value show the total as the amount taken; only cash shows what
        // was paid and the change.
        switch (m_data.payment) {
        case Payment::Kind::Cash:
            total(u"实    收："_s, m_data.model.paidText(), u"元"_s);
            total(u"找    零："_s, f.changeText, u"元"_s);
            break;
        case Payment::Kind::BankCard:
            total(u"刷    卡："_s, f.totalText, u"元"_s);
            break;
        case Payment::Kind::Cheque:
            total(u"支    票："_s, f.totalText, u"元"_s);
            break;
        case Payment::Kind::StoredValue:
            total(u"卡内扣除："_s, f.totalText, u"元"_s);
            total(u"卡内余额："_s, m_data.balance.format(m_data.model.moneyFormat()), u"元"_s);
            break;
        }
    }

    Kind m_kind;
    const Data &m_data;
    const Layout &m_layout;
    int m_w;
    QList<QByteArray> m_out;
};

Prompter::Message portNotReady()
{
    return {Prompter::Icon::Warning, u"警告"_s, QStringView(Tickets::PortNotReadyText).toString(), Prompter::Ok,
            Prompter::Ok};
}

Prompter::Message noPrinter()
{
    return {Prompter::Icon::Information, u"提示"_s, QStringView(Tickets::NoPrinterText).toString(), Prompter::Ok,
            Prompter::Ok};
}

Prompter::Message noReceiptPrinter()
{
    return Prompter::Message::warning(QStringView(NoReceiptPrinterText).toString(), u"提示"_s);
}

// The lines are written in one call, and only after the empty write succeeds.
std::optional<Prompter::Message> printToPort(const QList<QByteArray> &lines, const Layout &layout)
{
    // The probe: a port that cannot be opened gets nothing, not a part of the receipt.
    const Devices::Result probe = Devices::write(layout.port, {});
    if (!probe.ok()) {
        qWarning("receipt port not ready: %s", qPrintable(probe.describe()));
        return portNotReady();
    }
    QByteArray bytes;
    for (const QByteArray &l : lines)
        bytes.append(l).append("\r\n");
    const Devices::Result written = Devices::write(layout.port, bytes);
    if (!written.ok()) {
        qWarning("receipt not printed: %s", qPrintable(written.describe()));
        return portNotReady();
    }
    return std::nullopt;
}

std::optional<Prompter::Message> printToPrinters(const QList<QByteArray> &lines, const Layout &layout, Database &db,
                                                 TCustPrinter &printer, const QString &workstation)
{
    try {
        const QList<Tickets::PrinterRow> rows = ReceiptSettings::receiptPrinters(db, workstation.trimmed());
        // Printing nowhere without a word would leave the cashier waiting for a receipt.
        if (rows.isEmpty())
            return noReceiptPrinter();
        for (const Tickets::PrinterRow &row : rows) {
            Tickets::selectPrinter(printer, row);
            printer.BeginDoc();
            // count is the number of lines in the current job: with linesPerJob 60, 120 lines make
            // two jobs and 121 make three.
            int count = 0;
            for (const QByteArray &line : lines) {
                // A new job only when lines remain, so no empty page follows a full one.
                if (count == layout.linesPerJob) {
                    printer.EndDoc();
                    printer.BeginDoc();
                    count = 0;
                }
                printer.PrintLine(Gbk::decodeLossy(line));
                ++count;
            }
            printer.EndDoc();
        }
    } catch (const DbError &e) {
        printer.Abort();
        return Prompter::Message::error(e.text());
    } catch (const AppError &e) {
        printer.Abort();
        qWarning("receipt printer failed: %s", qPrintable(e.text()));
        return noPrinter();
    }
    return std::nullopt;
}

} // namespace

// Each key falls back on its own. An unreadable file makes toPort false, which sends receipts to
// the printers, although the member's default is true.
Layout Layout::read(const TIniIo &ini)
{
    Layout l;
    l.toPort = readOr([&] { return ini.ReadBool(Tavro::Section, Tavro::MPrintKind); }, false);
    l.port = readOr([&] { return ini.ReadString(Pos::Section, Pos::Port).trimmed(); }, QString());
    l.narrow = readOr([&] { return ini.ReadString(Pos::Section, Pos::JPos).trimmed() == u"58"_s; }, false);
    l.subtotals = readOr([&] { return ini.ReadBool(Pos::Section, Pos::SubTotal); }, false);
    l.texts = readOr([&] { return ReceiptSettings::Texts::read(ini); }, ReceiptSettings::Texts{});
    l.feeds = std::max(0, Tickets::feedsOf(readOr([&] { return ini.ReadInteger(Pos::Section, Pos::LineControl); }, 0)));
    l.linesPerJob = Tickets::linesPerJobOf(readOr([&] { return ini.ReadInteger(Tavro::Section, Tavro::LCount); }, 0));
    return l;
}

std::vector<ReturnedDish> returnedDishes(Database &db, const QString &billNo)
{
    std::vector<ReturnedDish> out;
    // An inner join on the dish's full name: a returned dish with no matching 菜品 row is left out.
    // Ordering by ID keeps the order of the returns.
    for (const QSqlRecord &r : db.rows(u"select r.菜品名称, d.单价, r.退菜数量, d.单位 from 退菜记录 r "
                                       u"join 菜品 d on d.菜品全名 = r.菜品名称 where r.所属单号 = ? order by r.ID"_s,
                                       {billNo})) {
        ReturnedDish d;
        d.name = r.value(0).toString();
        d.unitPrice = Money::fromVariant(r.value(1));
        d.returned = r.value(2).toDouble();
        d.unit = r.value(3).toString();
        out.push_back(d);
    }
    return out;
}

QStringList categoryOrder(Database &db)
{
    return Tickets::bigCategories(db);
}

QList<QByteArray> lines(Kind kind, const Data &data, const Layout &layout)
{
    return Builder(kind, data, layout).build();
}

std::optional<Prompter::Message> print(Kind kind, const Data &data, const Layout &layout, Database &db,
                                       TCustPrinter &printer, const QString &workstation)
{
    // Errors from building or printing come back as a message: an AppError with its own text, and
    // any other std::exception with what() after the failure caption.
    try {
        const QList<QByteArray> out = lines(kind, data, layout);
        if (layout.toPort)
            return printToPort(out, layout);
        return printToPrinters(out, layout, db, printer, workstation);
    } catch (const AppError &e) {
        return Prompter::Message::error(e.text());
    } catch (const std::exception &e) {
        return Prompter::Message::error(u"操作失败："_s + QString::fromUtf8(e.what()));
    }
}

} // namespace Receipt
