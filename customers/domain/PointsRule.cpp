/*
 * Reads, checks and writes the points rule kept under the GRADE section of the settings file. It
 * also reads typed whole numbers for this rule and for the redemption window. parse() refuses bad
 * texts before anything is written. write() puts the first key back when the second write fails.
 */
#include "PointsRule.h"

#include "Errors.h"
#include "IniIo.h"
#include "Members.h"
#include "SettingsKeys.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

std::int64_t PointsRule::pointsFor(const Money &amount) const
{
    return Members::pointsFor(amount, brim, standard);
}

PointsRule PointsRule::read(const TIniIo &ini)
{
    using namespace Settings::Grade;
    return {ini.ReadInteger(Section, Brim), ini.ReadInteger(Section, Standard)};
}

std::optional<int> typedWholeNumber(const QString &text)
{
    // Only ASCII digits pass after trimming, so a sign, an inner space or a decimal point gives
    // nothing. "3000000000" matches but overflows int, so toInt fails and it gives nothing too.
    static const QRegularExpression digits(u"^[0-9]+$"_s);
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

namespace {

PointsRule::Refusal notWhole(const QString &text, PointsRule::Field field)
{
    return {Prompter::Message::error(u"“"_s + text + u"”不是有效的整数，积分策略未保存！"_s), field, true};
}

} // namespace

std::variant<PointsRule, PointsRule::Refusal> PointsRule::parse(const QString &brimText, const QString &standardText)
{
    const auto brim = typedWholeNumber(brimText.trimmed());
    if (!brim)
        return notWhole(brimText.trimmed(), Field::Brim);
    const auto standard = typedWholeNumber(standardText.trimmed());
    if (!standard)
        return notWhole(standardText.trimmed(), Field::Standard);
    const PointsRule rule{*brim, *standard};
    // With brim 1 and standard 3000, a 1,000,000-yuan bill earns 3,000,000,000 points, above
    // MaxPoints, so that rule is refused on the standard field.
    if (rule.pointsFor(Money::fromYuan(LargestBillYuan)) > Members::MaxPoints)
        return Refusal{Prompter::Message::error(u"按此积分策略，一次消费"_s + QString::number(LargestBillYuan)
                                                + u"元所得的积分将超出"_s + QString::number(Members::MaxPoints)
                                                + u"分，积分策略未保存！"_s),
                       Field::Standard, true};
    return rule;
}

void PointsRule::write(TIniIo &ini) const
{
    using namespace Settings::Grade;
    // The old brim is read before anything is written, so a failed standard write can restore it.
    // The bare rethrow keeps the first IniError.
    const int oldBrim = ini.ReadInteger(Section, Brim);
    ini.WriteInteger(Section, Brim, brim);
    try {
        ini.WriteInteger(Section, Standard, standard);
    } catch (const IniError &) {
        try {
            ini.WriteInteger(Section, Brim, oldBrim);
        } catch (const IniError &) {
            // The file refuses every write now: the first error says why.
        }
        throw;
    }
}

bool PointsRule::switchesOff(const QString &brimText, const QString &standardText)
{
    return brimText == u"0"_s || standardText == u"0"_s;
}

Prompter::Message PointsRule::switchOffQuestion()
{
    return Prompter::Message::question(u"数据设置为“0”将不实行顾客积分策略！您确信不实行此策略吗？"_s);
}

Prompter::Message PointsRule::savedMessage(const QString &brimText, const QString &standardText)
{
    // A brim of exactly "0" reports the rule cancelled. Otherwise the message repeats both texts
    // as typed, not as parsed.
    if (brimText == u"0"_s)
        return Prompter::Message::info(u"在录顾客消费积分策略已经取消！"_s);
    return Prompter::Message::question(u"顾客积分设置完成：在录顾客每消费"_s + brimText + u"元积"_s + standardText
                                           + u"分！"_s,
                                       u"确认"_s, Prompter::Ok, Prompter::Ok);
}
