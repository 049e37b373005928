#pragma once

#include "XlsxExport.h"

#include <QString>

class Desktop;
class Prompter;
class QWidget;

// The export a user starts from a list: check that a spreadsheet program exists, ask where to save,
// write with progress shown, open the workbook.
namespace SpreadsheetExport {

extern const QString NoSpreadsheetText; // "您的系统没有安装OFFICE，不能进行Excel导出！"

// True when the workbook was written and opened.
bool run(QWidget *parent, Prompter &prompter, Desktop &desktop, XlsxExport::Source &source,
         const QString &proposedName = QString());

} // namespace SpreadsheetExport
