#pragma once

#include <QString>
#include <QStringList>

class TIniIo;

// A list of phrases the users keep in a section of the settings file (the expense descriptions).
// A phrase is free text: "=", "[", ";", blanks and repeated phrases are all allowed, so it cannot be a
// key name. Each is written as the key "1", "2", ... with the phrase in quotes as the value; the
// quotes keep the blanks at its ends. A key with an empty value is a phrase of the older layout,
// where the key name was the phrase.
namespace Phrases {

QStringList read(const TIniIo &ini, const QString &section);
// Replaces the section with `phrases`, in order. Throws IniError.
void write(TIniIo &ini, const QString &section, const QStringList &phrases);

// The lines of a memo as phrases: every line, blank ones included, except the empty one after a
// final line break.
QStringList fromMemo(const QString &text);

} // namespace Phrases
