/*
 * Shows a modal, maximised preview of a report on a high-resolution A4 printer turned the way the
 * report asks. Each time the dialog asks for pages, the report prints itself onto the printer it
 * is given. A button added to the dialog's toolbar saves the report as PDF and reports any failure
 * through the prompter.
 */
#include "ReportPreview.h"

#include "Placement.h"
#include "Prompter.h"
#include "ReportDocument.h"

#include <QAction>
#include <QDir>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

using namespace Qt::StringLiterals;

void ReportPreview::show(QWidget *parent, ReportDocument &report, Prompter &prompter)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(report.definition().landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(report.definition().title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(u"ReportPreview"_s);
    dialog.setWindowTitle(u"打印预览 - "_s + report.definition().title);
    maximise(dialog);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&report](QPrinter *p) { report.print(*p); });
    // Only the first toolbar found gets the PDF button; without one, the preview has no PDF
    // button.
    if (auto *bar = dialog.findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *pdf = bar->addAction(u"保存PDF"_s);
        pdf->setObjectName(u"SavePdf"_s);
        QObject::connect(pdf, &QAction::triggered, &dialog, [&report, &prompter] {
            QString path = prompter.saveFileName(u"保存为PDF"_s, QDir::home().filePath(report.definition().title + u".pdf"_s),
                                                 u"PDF 文件 (*.pdf)"_s);
            if (path.isEmpty())
                return;
            // A name typed without the extension gets it added, so sales becomes sales.pdf.
            if (!path.endsWith(u".pdf"_s, Qt::CaseInsensitive))
                path += u".pdf"_s;
            // savePdf reports failure when no page was printed, which includes a writer that could
            // not open the path.
            if (!report.savePdf(path))
                prompter.error(u"错误"_s, u"无法保存文件："_s + path);
        });
    }
    dialog.exec();
}
