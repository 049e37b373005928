#pragma once

#include <QString>
#include <QStringList>

class TIniIo;

// The money display mask of the settings (TAVRO.VIRTUAL): "0" (whole yuan), "0.0" or "0.00". Every
// window that shows money through it reads it here, so that a home whose checkout settings were
// never saved (the key missing, which the settings file reads as "NULL"), a blank or a hand-edited
// value all show alike.
class MoneyMask {
public:
    static const QStringList Masks; // "0", "0.0", "0.00"
    // What a missing or unknown setting shows: two decimals, as Money::format does for any other mask.
    static const QString Fallback;

    // The setting when it is exactly one of the masks, else `fallback`.
    static QString of(const QString &setting, const QString &fallback = Fallback);
    // The mask stored in the settings file, else `fallback`. Throws IniError when the file cannot be read.
    static QString read(const TIniIo &ini, const QString &fallback = Fallback);
};
