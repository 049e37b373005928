#pragma once

#include <QString>

class QFileDialog;
class QWidget;

// Qt's own file dialog, in Chinese whatever the machine's language, with columns that show the names,
// sizes, types and dates whole.
namespace FileDialog {

// Qt's file-system model writes sizes and dates in the system's language ("532 bytes", "18 Dec 2026"),
// which a bare machine has as English: the dialog shows them in Chinese ("532 字节", "2026/12/18 09:30").
// Its columns take the width of their texts each time a folder is shown, and the dialog a size to read
// them in.
void prepare(QFileDialog &dialog);

// The file chosen, or an empty name when the dialog was left: `proposedPath` is the folder, or a file
// in it, that the dialog starts from.
QString saveFileName(QWidget *parent, const QString &caption, const QString &proposedPath, const QString &filter);
QString openFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter);

} // namespace FileDialog
