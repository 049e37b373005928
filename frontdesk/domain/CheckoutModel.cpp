/*
 * Each setter or command stores its input as typed and then calls recompute, which rebuilds the
 * whole Figures value from scratch. recompute runs a fixed chain: line sums at the list mask, then
 * full price, a discount base chosen by mode or vouchers, rounding-off, service charge against the
 * minimum, total and change, points, and finally each figure's text. Typed boxes stay strings and
 * are parsed only inside recompute, so an entry that is no number falls back to a neutral value
 * instead of being rejected. Multiplying amounts goes through integer units widened to 128 bits.
 */
#include "CheckoutModel.h"

#include "Members.h"
#include "MoneyMask.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// 128 bits, so the product of two Money unit counts cannot overflow before the division.
__extension__ typedef __int128 Wide;

// a × b / divisor, exact to the ten-thousandth and rounded half away from zero: rates and
// percentages typed as decimals must not pick up binary noise.
Money scaled(const Money &a, const Money &b, std::int64_t divisor)
{
    // Worked case: a = 100 yuan, b = 9, divisor 10 gives 100 × 9 / 10 = 90 yuan, whatever
    // Money::Scale is, since one Scale cancels against den.
    Wide product = static_cast<Wide>(a.units()) * b.units();
    // Rounding is done on the magnitude, so adding den / 2 rounds half away from zero for negative
    // products too.
    const bool negative = product < 0;
    if (negative)
        product = -product;
    const Wide den = static_cast<Wide>(Money::Scale) * divisor;
    // Beyond any amount the figure stops at the limit, which paying then refuses.
    const Wide q = std::min<Wide>((product + den / 2) / den, Money::LimitUnits);
    const auto units = static_cast<std::int64_t>(q);
    return Money::fromUnits(negative ? -units : units);
}

std::optional<Money> number(const QString &text)
{
    return Money::parse(text);
}
} // namespace

CheckoutModel::CheckoutModel()
{
    // Computes the figures once, so figures() is filled before any setter runs.
    recompute();
}

QString CheckoutModel::moneyFormatFor(const QString &virtualSetting)
{
    // Any setting the window does not accept falls back to "0".
    return MoneyMask::of(virtualSetting, u"0"_s);
}

QString CheckoutModel::notDiscountableText(const QString &dishName)
{
    return u"["_s + dishName + u"]不参与打折！"_s;
}

void CheckoutModel::setMoneySetting(const QString &virtualSetting)
{
    // Two masks: the list mask rounds each line amount, and the checkout mask rounds every other
    // figure.
    m_listMask = MoneyMask::of(virtualSetting);
    m_mask = moneyFormatFor(virtualSetting);
    recompute();
}

void CheckoutModel::setLines(std::vector<Line> lines)
{
    m_lines = std::move(lines);
    for (Line &l : m_lines)
        l.ticked = false;
    recompute();
}

bool CheckoutModel::setTicked(int row, bool ticked)
{
    if (row < 0 || row >= int(m_lines.size()))
        return false;
    Line &line = m_lines[std::size_t(row)];
    // Only ticking is refused for a non-discountable line; unticking always goes through.
    if (ticked && !line.discountable)
        return false;
    line.ticked = ticked;
    recompute();
    return true;
}

void CheckoutModel::setVoucherCategories(const QStringList &categories)
{
    m_voucherCategories.clear();
    for (const QString &c : categories)
        m_voucherCategories.append(c.trimmed());
    recompute();
}

void CheckoutModel::setMinimum(const Money &minimum)
{
    m_minimum = minimum.rounded(0);
    recompute();
}

void CheckoutModel::setServiceChargeRule(const ServiceChargeRule &rule)
{
    m_serviceRule = rule;
    // Offering the charge ticks it; setServiceCharged can untick it afterwards.
    m_serviceCharged = rule.offered;
    recompute();
}

void CheckoutModel::setServiceCharged(bool charged)
{
    m_serviceCharged = charged;
    recompute();
}

void CheckoutModel::setPointsRule(int brim, int standard)
{
    m_brim = brim;
    m_standard = standard;
    recompute();
}

void CheckoutModel::setReferrerShown(bool shown)
{
    m_referrerShown = shown;
    recompute();
}

void CheckoutModel::setRate(const QString &text)
{
    // An emptied box reads "10", which is no discount. Any other text is kept as typed even when
    // it is no number, and rateValue treats that as no discount.
    m_rate = text.trimmed().isEmpty() ? u"10"_s : text;
    recompute();
}

void CheckoutModel::setRoundingOff(const QString &text)
{
    m_roundingOff = text.trimmed().isEmpty() ? u"0"_s : text;
    recompute();
}

void CheckoutModel::setVoucherAmount(const QString &text)
{
    m_voucher = text;
    recompute();
}

void CheckoutModel::setPaid(const QString &text)
{
    m_paid = text;
    recompute();
}

void CheckoutModel::selectFullPrice()
{
    m_mode = Mode::FullPrice;
    m_roundingOff = u"0"_s;
    m_rate = u"10"_s;
    for (Line &l : m_lines)
        l.ticked = false;
    m_paid.clear();
    recompute();
}

void CheckoutModel::selectDiscount(bool memberEntered)
{
    // With vouchers in use, this F4 only turns them off, which returns to full price; the mode
    // stays FullPrice until the next F4.
    if (m_vouchersUsed) {
        setVouchersUsed(false);
        return;
    }
    m_mode = Mode::Discount;
    m_roundingOff = u"0"_s;
    // A member's rate already placed by applyMemberRate is kept.
    if (!memberEntered)
        m_rate = u"9"_s;
    for (Line &l : m_lines)
        l.ticked = l.discountable;
    m_paid.clear();
    // The voucher amount is reset; m_vouchersUsed is already false here because of the early
    // return.
    m_voucher = u"0"_s;
    recompute();
}

void CheckoutModel::setVouchersUsed(bool used)
{
    // Rate, rounding-off, ticks and paid are reset first, and then the voucher flag is set. The
    // recompute at the end supersedes the one inside selectFullPrice.
    selectFullPrice();
    m_vouchersUsed = used;
    if (!used)
        m_voucher = u"0"_s;
    recompute();
}

void CheckoutModel::applyMemberRate(double rate)
{
    // Selecting the mode that is already selected runs no command.
    if (rate >= 10) {
        if (m_mode != Mode::FullPrice)
            selectFullPrice();
        return;
    }
    // Stored as the number's text, e.g. 8.5 becomes "8.5"; rateValue parses it again.
    m_rate = QString::number(rate);
    // selectDiscount(true) keeps the rate just placed instead of writing "9".
    if (m_mode != Mode::Discount)
        selectDiscount(true);
    // Re-ticks every discountable line even when the mode was already Discount, so lines unticked
    // earlier are ticked again.
    for (Line &l : m_lines)
        l.ticked = l.discountable;
    recompute();
}

double CheckoutModel::discountFactor() const
{
    if (m_mode != Mode::Discount)
        return 1;
    // rate / 10 through exact units: rate 8.5 gives 8.5 × 1 / 10 = 0.85.
    return scaled(rateValue(), Money::fromYuan(1), 10).toDouble();
}

Money CheckoutModel::shown(const Money &m) const
{
    return m.rounded(Money::decimalsOfMask(m_mask));
}

bool CheckoutModel::rateAllowed(const QString &rateText)
{
    const std::optional<Money> rate = number(rateText);
    // Zero is excluded and 10 is included: "0" and "10.5" are refused, while "10" is allowed.
    return rate && *rate > Money() && *rate <= Money::fromYuan(10);
}

Money CheckoutModel::rateValue() const
{
    // A rate box holding no number, or a rate that may not be charged, discounts nothing.
    return rateAllowed(m_rate) ? *number(m_rate) : Money::fromYuan(10);
}

void CheckoutModel::recompute()
{
    Figures f;
    const int listDecimals = Money::decimalsOfMask(m_listMask);

    // The sums add the lines' "合计" as the list shows them.
    Money sum, tickedSum, untickedSum, allowedSum;
    for (const Line &l : m_lines) {
        // Each line is rounded before summing, so the sum matches the list. With no decimals, two
        // lines of 0.4 sum to 0, not to the 1 that rounding 0.8 would give.
        const Money amount = l.amount.rounded(listDecimals);
        sum += amount;
        (l.ticked ? tickedSum : untickedSum) += amount;
        // Both sides are trimmed, so stray spaces in a category or a voucher right still match.
        if (m_voucherCategories.contains(l.category.trimmed()))
            allowedSum += amount;
    }
    f.fullPrice = shown(sum);
    f.allowed = m_vouchersUsed ? shown(allowedSum) : Money();

    if (m_mode == Mode::Discount) {
        // Only ticked lines are discounted: ticked 100, unticked 20 and rate 9 give 90 + 20 = 110.
        f.discountBase = shown(scaled(tickedSum, rateValue(), 10) + untickedSum);
    } else if (m_vouchersUsed) {
        // A voucher amount that is no number counts as full price.
        const std::optional<Money> v = number(m_voucher);
        // The voucher counts only up to what vouchers may pay: full 200, allowed 80 and voucher
        // 100 give 200 − 80 = 120.
        f.discountBase = !v ? f.fullPrice : shown(f.fullPrice - std::min(*v, f.allowed));
        if (v)
            f.voucher = *v;
    } else {
        f.discountBase = f.fullPrice;
    }

    // A rounding-off that is no number takes nothing off, as the bill will record it.
    f.roundingOff = number(m_roundingOff).value_or(Money());
    // With mask "0", base 123 and rounding-off 2.6, the discounted amount is 120.4, shown as 120,
    // and takenOff is 3: the amount actually taken off.
    f.discounted = shown(f.discountBase - f.roundingOff);
    f.takenOff = f.discountBase - f.discounted;

    f.minimum = m_minimum;
    if (m_serviceRule.offered && m_serviceCharged) {
        // A missing value reads -1: no charge rather than a negative one.
        const Money value = Money::fromDouble(std::max(m_serviceRule.value, 0.0)).value_or(Money());
        // Fixed charges the value itself; otherwise it is a percentage of the full price: 200 at
        // 10 gives 20.
        f.serviceCharge = m_serviceRule.fixed ? value : scaled(f.fullPrice, value, 100);
    }

    const Money &d = f.discounted;
    const Money &m = f.minimum;
    // Discounted 80 against a minimum of 100 leaves a shortfall of 20; at or above the minimum the
    // shortfall is 0.
    f.shortfall = d >= m ? Money() : shown(m - d);
    const bool aboveMinimum = d + f.serviceCharge > m;
    // Discounted 90, minimum 100 and service 15 sum past the minimum, so the total is 10 + 90 + 15
    // = 115. With discounted 80 and service 10, the sum does not pass 100, so the total is the
    // minimum 100 and the charge is absorbed.
    f.total = aboveMinimum ? shown(f.shortfall + d + f.serviceCharge) : m;

    // Change stays unset while the paid text is no number; a short payment gives a negative
    // change.
    if (const std::optional<Money> paid = number(m_paid))
        f.change = shown(*paid - f.total);

    f.referrerPoints = m_referrerShown ? Members::pointsFor(d, m_brim, m_standard) : 0;

    f.fullPriceText = f.fullPrice.format(m_mask);
    f.allowedText = f.allowed.format(m_mask);
    f.discountedText = d.format(m_mask);
    // The minimum is whole yuan, so it always shows with no decimals.
    f.minimumText = m.format(u"0"_s);
    f.serviceChargeText = m_serviceRule.offered ? f.serviceCharge.format(m_mask) : u"0"_s;
    f.shortfallText = d >= m ? u"0"_s : f.shortfall.format(m_mask);
    // Below the minimum the total is the minimum's own text, service charge and all.
    f.totalText = aboveMinimum ? f.total.format(m_mask) : f.minimumText;
    f.changeText = f.change ? f.change->format(m_mask) : QString();
    f.takenOffText = f.takenOff.format(m_mask);
    // The whole Figures value is replaced, so no figure keeps a value from an earlier input.
    m_figures = std::move(f);
}
