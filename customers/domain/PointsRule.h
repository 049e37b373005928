#pragma once

#include "Money.h"
#include "Prompter.h"
#include "Refusal.h"

#include <QString>

#include <optional>
#include <variant>

class TIniIo;

// A whole number as typed into a points entry (digits only, trimmed); nothing for any other text.
std::optional<int> typedWholeNumber(const QString &text);

// The points rule: every `brim` yuan spent earn `standard` points (GRADE.BRIM, GRADE.STANDARD).
// Checkout, credit settlement and the rule window all read it through read().
struct PointsRule {
    int brim = -1; // a missing key reads -1
    int standard = -1;

    // Either value 0 or less switches the rule off.
    bool isOn() const { return brim > 0 && standard > 0; }
    // The points a purchase of `amount` earns under this rule.
    std::int64_t pointsFor(const Money &amount) const;
    // A rule is saved only when the points of a bill this large fit the points columns.
    static constexpr std::int64_t LargestBillYuan = 1'000'000;

    // The rule as the settings file holds it now.
    static PointsRule read(const TIniIo &ini);

    enum class Field { None, Brim, Standard };
    using Refusal = FieldRefusal<Field>;
    // The rule of the two texts typed into the rule window, trimmed; a text that is not a whole number
    // refuses the whole rule, so that half of one is never saved; so does a rule whose points for a bill
    // of LargestBillYuan would not fit the points columns.
    static std::variant<PointsRule, Refusal> parse(const QString &brimText, const QString &standardText);
    // Writes both keys. Should the second write fail, the first is put back as it was, so the file
    // never holds half of a new rule. Throws IniError.
    void write(TIniIo &ini) const;

    // Asked when either text is exactly "0": a rule of 0 switches the points off.
    static bool switchesOff(const QString &brimText, const QString &standardText);
    static Prompter::Message switchOffQuestion();
    // What the window says after writing the rule of these texts.
    static Prompter::Message savedMessage(const QString &brimText, const QString &standardText);
};
