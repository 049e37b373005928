#pragma once

#include "XlsxExport.h"

#include <QString>

class Desktop;
class Prompter;
class QWidget;

// The export a user starts from a list: ask where to save, write with progress shown, then open the
// workbook where a spreadsheet program is registered, or say where it was written.
namespace SpreadsheetExport {

// The message after a workbook was written to `path` but not opened; `hasProgram` tells whether a
// spreadsheet program is registered.
QString writtenText(const QString &path, bool hasProgram);

// True when the workbook was written.
bool run(QWidget *parent, Prompter &prompter, Desktop &desktop, XlsxExport::Source &source,
         const QString &proposedName = QString());

} // namespace SpreadsheetExport
