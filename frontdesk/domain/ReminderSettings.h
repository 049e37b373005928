#pragma once

#include "Refusal.h"

#include <QString>

#include <optional>

class TIniIo;

// The switches and values of the front desk's four reminders: the reservation due reminder, the
// low-stock alarm, the members' birthday reminder and the customer-upgrade reminder. Each is saved
// on its own; the main window and the reservation check read the same keys.
struct ReminderSettings {
    // Choices of the reservation grace, by stored index.
    static constexpr int GraceChoices = 6;

    bool reservationOn = false; // PREARRANGE.AWAKE
    int graceIndex = -1; // PREARRANGE.TIME; -1 when never saved
    bool stockOn = false; // TAVRO.STORE
    int stockCount = -1; // TAVRO.STORENUM
    bool birthdayOn = false; // TAVRO.BIRTHWARN
    int daysAhead = -1; // TAVRO.WARNDATE
    bool upgradeOn = false; // TAVRO.UPTYPE

    static ReminderSettings read(const TIniIo &ini);

    enum class Field { None, StockCount, DaysAhead };
    using Refusal = FieldRefusal<Field>;

    // Switched off, the grace is stored as 0.
    static void saveReservation(TIniIo &ini, bool on, int graceIndex);
    // Switched on, the count must be a whole number of at least 0; switched off, the stored count
    // stays as it was. A refusal writes nothing.
    static std::optional<Refusal> saveStock(TIniIo &ini, bool on, const QString &count);
    // The same rules for the days ahead of a birthday.
    static std::optional<Refusal> saveBirthday(TIniIo &ini, bool on, const QString &days);
    static void saveUpgrade(TIniIo &ini, bool on);

    // `text` (trimmed) as a whole number of at least 0 that an int holds; nothing otherwise.
    static std::optional<int> wholeNumber(const QString &text);
};
