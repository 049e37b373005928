/*
 * Runs the spreadsheet export a list starts: it proposes a dated file name in the documents
 * folder, gets the real path from the prompter, writes the workbook through XlsxExport::write
 * while a progress dialog reports, then asks the desktop to open it or tells the user where it
 * lies. The progress dialog is created on the first report and destroyed before any message is
 * shown. Cancel in that dialog makes the progress callback return false; write then reports a
 * cancelled result, and run returns false without a message.
 */
#include "SpreadsheetExport.h"

#include "Desktop.h"
#include "Prompter.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QProgressDialog>
#include <QStandardPaths>

#include <memory>

using namespace Qt::StringLiterals;

namespace SpreadsheetExport {

QString writtenText(const QString &path, bool hasProgram)
{
    // The path is shown with native separators, so "C:/Users/a/样品.xlsx" reads "C:\Users\a\样品.xlsx"
    // on Windows; the second sentence depends on whether a program was found at all.
    return u"数据已导出到：%1\n"_s.arg(QDir::toNativeSeparators(path))
        + (hasProgram ? u"但没能打开该文件。"_s
                      : u"本机没有可以打开Excel文件的程序，请在装有办公软件的电脑上打开它。"_s);
}

bool run(QWidget *parent, Prompter &prompter, Desktop &desktop, XlsxExport::Source &source, const QString &proposedName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the platform names no documents folder or that folder
    // does not exist.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    // A list named 样品清单 proposes "样品清单_" followed by today's yyyyMMdd and ".xlsx"; an empty name
    // uses 导出数据 instead.
    const QString base = (proposedName.isEmpty() ? u"导出数据"_s : proposedName) + u'_'
        + QDate::currentDate().toString(u"yyyyMMdd"_s) + u".xlsx"_s;
    QString path = prompter.saveFileName(u"导出到Excel"_s, QDir(folder).filePath(base), u"Excel 工作簿 (*.xlsx)"_s);
    if (path.isEmpty())
        return false;
    // A name typed without the extension gets it; the check ignores case, so "A.XLSX" is left as
    // typed.
    if (!path.endsWith(u".xlsx"_s, Qt::CaseInsensitive))
        path += u".xlsx"_s;

    std::unique_ptr<QProgressDialog> dialog;
    auto progress = [&](int done, int total) {
        if (!dialog) {
            dialog = std::make_unique<QProgressDialog>(u"正在导出数据……"_s, u"取消"_s, 0, 0, parent);
            dialog->setObjectName(u"ExportProgress"_s);
            dialog->setWindowTitle(u"导出到Excel"_s);
            dialog->setWindowModality(Qt::WindowModal);
            dialog->setMinimumDuration(300);
        }
        // A total of 0 means the count is not known: the range stays 0..0, which Qt shows as a
        // busy bar, and the value stays 0.
        if (total > 0 && dialog->maximum() != total)
            dialog->setMaximum(total);
        dialog->setValue(total > 0 ? std::min(done, total) : 0);
        dialog->setLabelText(u"正在导出数据……已导出 %1 行"_s.arg(done));
        // The write runs on this thread, so events are processed here for the dialog to repaint
        // and to register a Cancel click.
        QApplication::processEvents();
        return !dialog->wasCanceled();
    };
    const XlsxExport::Result r = XlsxExport::write(path, source, progress);
    // Closed before any message box, so no progress window stays behind it.
    dialog.reset();
    if (r.cancelled)
        return false;
    if (!r.ok) {
        prompter.error(u"错误"_s, u"导出失败："_s + r.error);
        return false;
    }
    // The workbook is the result; without a program to show it, the user learns where it is.
    const bool hasProgram = desktop.canOpenSpreadsheets();
    // Opening is tried only when a program is registered; a failed open still gives the message,
    // worded for a present program.
    if (!hasProgram || !desktop.openFile(path))
        prompter.information(u"提示"_s, writtenText(path, hasProgram));
    return true;
}

} // namespace SpreadsheetExport
