/*
 * Drives one LinePrinterBackend job. BeginDoc picks the printer and keeps the font metrics, and
 * PrintText draws at a cursor counted in half character widths, moving it by the text's GBK width.
 * NewLine steps down a line plus a third and returns the cursor, and EndDoc or Abort close the
 * job. m_printing guards drawing and ending.
 */
#include "CustPrinter.h"

#include "Errors.h"
#include "Gbk.h"

using namespace Qt::StringLiterals;

const QString TCustPrinter::NotPrintingText = u"打印机未开始打印"_s;

TCustPrinter::TCustPrinter(LinePrinterBackend &backend) : m_backend(&backend) { }

TCustPrinter::TCustPrinter(std::unique_ptr<LinePrinterBackend> backend)
    : m_owned(std::move(backend)), m_backend(m_owned.get())
{
    Q_ASSERT(m_backend);
}

TCustPrinter::~TCustPrinter()
{
    Abort();
}

QStringList TCustPrinter::Printers() const
{
    return m_backend->printers();
}

QString TCustPrinter::selectPrinter() const
{
    const QStringList list = m_backend->printers();
    // A name found exactly, or up to case, decides; the index applies only otherwise.
    if (!m_printerName.isEmpty()) {
        if (list.contains(m_printerName))
            return m_printerName;
        // CUPS queue names ignore case.
        for (const QString &name : list)
            if (name.compare(m_printerName, Qt::CaseInsensitive) == 0)
                return name;
    }
    if (m_printerIndex >= 0 && m_printerIndex < list.size())
        return list.at(m_printerIndex);
    const QString index = u"序号 "_s + QString::number(m_printerIndex);
    throw AppError(u"打印机不存在："_s + (m_printerName.isEmpty() ? index : m_printerName + u"（"_s + index + u"）"_s));
}

void TCustPrinter::BeginDoc()
{
    Abort();
    const QString printer = selectPrinter();
    const int points = m_fontSize >= 1 ? m_fontSize : DefaultFontSize;
    m_metrics = m_backend->begin(printer, points);
    m_currentPrinter = printer;
    m_printing = true;
    // The cursor starts one half width in from the left edge, and the first line sits one line
    // height down.
    m_halfWidths = 1;
    m_y = m_metrics.lineHeight;
}

void TCustPrinter::requirePrinting() const
{
    if (!m_printing)
        throw AppError(NotPrintingText);
}

void TCustPrinter::PrintText(const QString &text)
{
    requirePrinting();
    if (text.isEmpty())
        return;
    // With charWidth 25 and the cursor at 1, "ab我" is drawn at x 12 and leaves the cursor at 5, so
    // the next text goes at 62.
    m_backend->drawText(m_halfWidths * m_metrics.charWidth / 2, m_y, text);
    m_halfWidths += Gbk::byteWidth(text);
}

void TCustPrinter::NewLine()
{
    requirePrinting();
    m_y += m_metrics.lineHeight + m_metrics.lineHeight / 3;
    m_halfWidths = 1;
}

void TCustPrinter::PrintLine(const QString &text)
{
    PrintText(text);
    NewLine();
}

void TCustPrinter::EndDoc()
{
    requirePrinting();
    // Not printing any more even if ending fails, so the next BeginDoc starts clean.
    m_printing = false;
    m_backend->end();
}

void TCustPrinter::Abort() noexcept
{
    if (!m_printing)
        return;
    m_printing = false;
    m_backend->abort();
}
