#pragma once

#include "Money.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Every amount of the checkout window, computed from everything the cashier and the bill have
// given it. Each change of any input recomputes every figure, so no figure lags behind an earlier
// entry (a rate changed after a rounding-off, a tick after a voucher, ...). Amounts pass between the
// steps as the window shows them: each figure is rounded through the money mask (half away from
// zero) before the next step reads it. Nothing here reads the database or shows anything.
class CheckoutModel {
public:
    enum class Mode { FullPrice, Discount }; // 全价[F3], 打折[F4]

    struct Line {
        QString name; // 菜品.菜品全名
        Money unitPrice; // 菜品.单价, shown only
        double quantity = 0;
        QString unit; // 菜品.单位
        Money amount; // 消费菜品.价格, the line amount
        QString category; // 菜品.大类
        bool discountable = true;
        bool ticked = false; // the "打折" tick
        QString dishNo; // 消费菜品.菜品编号
        bool operator==(const Line &) const = default;
    };

    // The service charge as the settings give it: TAVRO.SERVER_F, TAVRO.S_FLAG, TAVRO.S_VALUE.
    struct ServiceChargeRule {
        bool offered = false; // the tick is shown (and ticked at opening) only when set
        bool fixed = false; // a fixed amount, else a percentage of the full price
        double value = 0;
    };

    // Every figure the window shows, as amounts and as the texts of their boxes.
    struct Figures {
        Money fullPrice; // Edit2: the sum of the lines
        Money allowed; // Edit1: what vouchers may pay; 0 while vouchers are not used
        Money discountBase; // what the rounding-off is subtracted from
        Money discounted; // Edit3: after discount, vouchers and rounding-off
        Money minimum; // Label45, whole yuan
        Money serviceCharge; // exact; Label49 shows it through the mask
        Money shortfall; // Edit8: how far the discounted amount is below the minimum
        Money total; // Edit10
        std::optional<Money> change; // Edit6; none while the paid box is empty or not a number
        Money roundingOff; // as typed; 0 when its text is not a number
        Money takenOff; // what the rounding-off took off at the mask's precision: what is recorded
        Money voucher; // the voucher amount while vouchers are used; 0 otherwise or when not a number
        std::int64_t referrerPoints = 0;

        QString fullPriceText, allowedText, discountedText, minimumText, serviceChargeText, shortfallText, totalText,
            changeText, takenOffText;
        bool operator==(const Figures &) const = default;
    };

    CheckoutModel();

    // The checkout window's mask: the money mask setting when it is exactly "0", "0.0" or "0.00", else "0".
    static QString moneyFormatFor(const QString &virtualSetting);
    // "[" + dish + "]不参与打折！", shown when a tick of a dish that may not be discounted is refused.
    static QString notDiscountableText(const QString &dishName);
    // A rate of the rate box may be charged: a number above 0 and at most 10. The figures take any
    // other rate as no discount; paying or crediting with it is refused.
    static bool rateAllowed(const QString &rateText);

    // The money mask setting: the lines' "合计" use it as the board shows money, every other figure the
    // checkout mask made from it.
    void setMoneySetting(const QString &virtualSetting);
    // The bill's lines, all unticked.
    void setLines(std::vector<Line> lines);
    // A tick of one line; false (and nothing changed) for a tick of a dish that may not be discounted.
    bool setTicked(int row, bool ticked);
    void setVoucherCategories(const QStringList &categories); // 代金券权限.获准类型
    void setMinimum(const Money &minimum); // rounded to whole yuan
    void setServiceChargeRule(const ServiceChargeRule &rule); // ticks the charge when it is offered
    void setServiceCharged(bool charged); // CheckBox2
    void setPointsRule(int brim, int standard); // GRADE.BRIM, GRADE.STANDARD
    void setReferrerShown(bool shown); // a referrer number is in the member panel

    // The rate box: a number of tenths; an emptied box reads "10" again.
    void setRate(const QString &text);
    void setRoundingOff(const QString &text); // Edit9; an emptied box reads "0" again
    void setVoucherAmount(const QString &text); // Edit5
    void setPaid(const QString &text); // Edit4

    // F3: rounding-off "0", rate "10", every line unticked, the paid box emptied. Vouchers stay as
    // they are (their command returns here first).
    void selectFullPrice();
    // F4: rounding-off "0", rate "9" unless a member number is entered, every discountable line
    // ticked, the paid box emptied, vouchers off. With vouchers in use, turning them off returns
    // to full price and that is where F4 ends; a second F4 discounts.
    void selectDiscount(bool memberEntered);
    // "使用代金券": returns to full price; unticked, the voucher amount reads "0" again.
    void setVouchersUsed(bool used);
    // A member found: a rate of 10 or more is full price; below 10 the rate goes into the rate box
    // as stored and the discount applies to every discountable line. The mode's command runs only
    // when the member changes the mode.
    void applyMemberRate(double rate);

    Mode mode() const { return m_mode; }
    const QString &moneyFormat() const { return m_mask; }
    const std::vector<Line> &lines() const { return m_lines; }
    const QString &rateText() const { return m_rate; }
    const QString &roundingOffText() const { return m_roundingOff; }
    const QString &voucherText() const { return m_voucher; }
    const QString &paidText() const { return m_paid; }
    bool vouchersUsed() const { return m_vouchersUsed; }
    bool serviceCharged() const { return m_serviceCharged; }
    const ServiceChargeRule &serviceChargeRule() const { return m_serviceRule; }
    // 消费单.折扣: the rate over 10 in discount mode, 1 at full price.
    double discountFactor() const;
    // 消费单.折后金额: the discounted amount before the rounding-off that was taken off.
    Money discountedBeforeRoundingOff() const { return m_figures.discounted + m_figures.takenOff; }

    const Figures &figures() const { return m_figures; }

private:
    void recompute();
    Money shown(const Money &m) const;
    Money rateValue() const;

    QString m_listMask = QStringLiteral("0");
    QString m_mask = QStringLiteral("0");
    std::vector<Line> m_lines;
    QStringList m_voucherCategories;
    Money m_minimum;
    ServiceChargeRule m_serviceRule;
    bool m_serviceCharged = false;
    int m_brim = 0;
    int m_standard = 0;
    bool m_referrerShown = false;
    Mode m_mode = Mode::FullPrice;
    QString m_rate = QStringLiteral("10");
    QString m_roundingOff = QStringLiteral("0");
    bool m_vouchersUsed = false;
    QString m_voucher = QStringLiteral("0");
    QString m_paid;
    Figures m_figures;
};
