/*
 * Switches the default locale to Chinese (China) and installs Qt's qtbase translation for it,
 * loaded from Qt's translations folder.
 */
#include "ChineseQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace ChineseQt {

bool install(QCoreApplication &app)
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto *translator = new QTranslator(&app);
    if (!translator->load(chinese, u"qtbase"_s, u"_"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qWarning("Qt's Chinese translations are missing (Debian: qt6-translations-l10n)");
        // The translator is parented to app, so a failed one would otherwise linger until the
        // application ends; the locale stays Chinese either way.
        delete translator;
        return false;
    }
    app.installTranslator(translator);
    return true;
}

} // namespace ChineseQt
