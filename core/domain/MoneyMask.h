#pragma once

#include "FileStamp.h"

#include <QString>
#include <QStringList>

#include <optional>

class TIniIo;

// The money display mask of the settings (TAVRO.VIRTUAL): "0" (whole yuan), "0.0" or "0.00". It is
// read and written here alone (windows take it from the application context, which holds it), so
// that a home whose checkout settings were never saved (the key missing, which the settings file
// reads as "NULL"), a blank or a hand-edited value all show alike.
class MoneyMask {
public:
    static const QStringList Masks; // "0", "0.0", "0.00"
    // What a missing or unknown setting shows: two decimals, as Money::format does for any other mask.
    static const QString Fallback;

    // The setting when it is exactly one of the masks, else `fallback`.
    static QString of(const QString &setting, const QString &fallback = Fallback);
    // The mask stored in the settings file, else `fallback`. Throws IniError when the file cannot be read.
    static QString read(const TIniIo &ini, const QString &fallback = Fallback);
    // Stores `mask` as the setting. Throws IniError.
    static void write(TIniIo &ini, const QString &mask);
};

// The mask as the settings file holds it, kept between reads: it is read again only when the file has
// changed since (a save of the checkout settings, the other program, a hand edit), as the file's
// identity, size and times show.
class HeldMoneyMask {
public:
    // The setting through MoneyMask::read. Throws IniError; nothing is kept then, so the next call reads again.
    QString current(const TIniIo &ini);

private:
    QString m_path; // the file the mask was read from
    std::optional<FileStamp> m_stamp; // as it was then, when it showed every later change
    QString m_mask;
};
