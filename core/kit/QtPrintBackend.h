#pragma once

#include "CustPrinter.h"

#include <QFont>
#include <QSize>
#include <QString>

#include <memory>

class QImage;
class QPainter;
class QPrinter;

// The line printer's output through Qt Print Support: the system's printers (CUPS) in the order
// QPrinterInfo lists them, a QPrinter of its own per job, so the application's default printer is
// never touched. Coordinates are from the top left of the printable area, as on a Windows printer
// canvas, and y is the top of the text cell.
//
// For looking at output without a printer, a backend can write each job to a PDF file or a PNG
// image instead; its printer list is then that one file.
class QtPrintBackend : public LinePrinterBackend {
public:
    QtPrintBackend();
    static std::unique_ptr<QtPrintBackend> toPdf(const QString &path);
    // `pixels` is the printable area; 203 dpi is the usual thermal receipt printer.
    static std::unique_ptr<QtPrintBackend> toImage(const QString &path, QSize pixels, int dotsPerInch = 203);
    ~QtPrintBackend() override;

    QStringList printers() const override;
    Metrics begin(const QString &printerName, int pointSize) override;
    void drawText(int x, int y, const QString &text) override;
    void end() override;
    void abort() noexcept override;

    // The job's font: a monospaced CJK family when one is installed, else the nearest the system has.
    static QFont jobFont(int pointSize);

private:
    enum class Target { System, Pdf, Image };
    QtPrintBackend(Target target, QString path, QSize pixels, int dotsPerInch);
    void reset() noexcept;

    Target m_target;
    QString m_path;
    QSize m_pixels;
    int m_dotsPerInch;

    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QImage> m_image;
    std::unique_ptr<QPainter> m_painter;
    QString m_jobPrinter;
    QFont m_font;
    QFont m_halfFont; // single-byte characters, narrowed to half a character width when needed
    int m_ascent = 0;
    int m_charWidth = 0;
};
