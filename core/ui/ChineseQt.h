#pragma once

class QCoreApplication;

// Qt's own texts (standard buttons, file and print dialogs, the calendar) in Chinese, and Chinese
// month and day names: both programs speak Chinese whatever the machine's language.
namespace ChineseQt {

// Returns false when Qt's Chinese translations are not installed; the texts then stay in English.
bool install(QCoreApplication &app);

} // namespace ChineseQt
