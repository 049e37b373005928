#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// What the line printer needs from a printing system: the printer list, and a job on one printer
// that measures its font and draws text at device positions. The real one sits over Qt Print
// Support in core_kit; tests use a recording one. Failures are AppError with a text for the user.
class LinePrinterBackend {
public:
    struct Metrics {
        int charWidth = 0; // width of "我" in the job's font, device units
        int lineHeight = 0; // full cell height of the job's font, device units
    };

    virtual ~LinePrinterBackend() = default;
    // Printer names in the order that indexes refer to.
    virtual QStringList printers() const = 0;
    // Starts a job on the named printer with a font of `pointSize` points.
    virtual Metrics begin(const QString &printerName, int pointSize) = 0;
    // (x, y) is the top left of the text's cell, from the top left of the printable area.
    virtual void drawText(int x, int y, const QString &text) = 0;
    // Ends the job: the page prints.
    virtual void end() = 0;
    // Drops the job: nothing prints. Must not throw.
    virtual void abort() noexcept = 0;
};

// Prints lines of text to one printer of the printer list, laid out by GBK bytes: a Chinese
// character advances one character width, an ASCII character half of one, so padded receipt
// columns line up. No wrapping, no page breaks: callers end the job after the lines a page holds.
//
// Each instance keeps its own printer selection; nothing here changes a system default.
class TCustPrinter {
public:
    static constexpr int DefaultFontSize = 10;

    // The backend outlives the printer.
    explicit TCustPrinter(LinePrinterBackend &backend);
    explicit TCustPrinter(std::unique_ptr<LinePrinterBackend> backend);
    ~TCustPrinter();
    TCustPrinter(const TCustPrinter &) = delete;
    TCustPrinter &operator=(const TCustPrinter &) = delete;

    // Index into Printers(); used when PrinterName is empty or not in the list.
    int PrinterIndex() const { return m_printerIndex; }
    void setPrinterIndex(int index) { m_printerIndex = index; }
    // The printer's name as stored with its index; the list order can change between sessions,
    // the name does not, so a name found in the list decides.
    QString PrinterName() const { return m_printerName; }
    void setPrinterName(const QString &name) { m_printerName = name; }
    // Points; a value below 1 (a missing setting) prints at DefaultFontSize.
    int PrinterFontSize() const { return m_fontSize; }
    void setPrinterFontSize(int points) { m_fontSize = points; }

    QStringList Printers() const;

    // Selects the printer and starts a job. Throws AppError when the printer is not in the list or
    // the job cannot start. A job still open from a caller stopped by a failure is dropped first,
    // so that one failure does not block every later print.
    void BeginDoc();
    void PrintLine(const QString &text);
    void PrintText(const QString &text);
    void NewLine();
    void EndDoc();
    // Drops the open job without printing it; nothing when no job is open.
    void Abort() noexcept;

    // Drawing or ending without a job throws AppError with this text.
    static const QString NotPrintingText; // "打印机未开始打印"

    bool Printing() const { return m_printing; }
    // The printer of the open job, or of the last one begun.
    QString CurrentPrinter() const { return m_currentPrinter; }
    int CharWidth() const { return m_metrics.charWidth; }
    int LineHeight() const { return m_metrics.lineHeight; }
    // Where the next text goes. x is kept in half character widths, so it stays exact when the
    // character width is odd; it is rounded down to a device unit only when drawn.
    double X() const { return m_halfWidths * m_metrics.charWidth / 2.0; }
    int Y() const { return m_y; }

    LinePrinterBackend &backend() const { return *m_backend; }

private:
    QString selectPrinter() const;
    void requirePrinting() const;

    std::unique_ptr<LinePrinterBackend> m_owned;
    LinePrinterBackend *m_backend;
    int m_printerIndex = 0;
    QString m_printerName;
    int m_fontSize = DefaultFontSize;

    bool m_printing = false;
    QString m_currentPrinter;
    LinePrinterBackend::Metrics m_metrics;
    int m_halfWidths = 0; // x in half character widths from the left edge
    int m_y = 0;
};
