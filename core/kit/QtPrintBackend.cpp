/*
 * Runs the LinePrinterBackend job cycle of begin, drawText calls and end, with abort to give a job
 * up. It draws on one of three devices: a system QPrinter, a QPrinter writing a PDF, or a QImage
 * that end saves as PNG. Each begin opens a fresh device and QPainter and measures the font to get
 * the character cell. drawText places characters in cells counted in GBK bytes. reset drops the
 * device objects after each finished or failed job, and the destructor aborts any job still open.
 */
#include "QtPrintBackend.h"

#include "Errors.h"
#include "Gbk.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

using namespace Qt::StringLiterals;

QtPrintBackend::QtPrintBackend() : QtPrintBackend(Target::System, QString(), QSize(), 0) { }

QtPrintBackend::QtPrintBackend(Target target, QString path, QSize pixels, int dotsPerInch)
    : m_target(target), m_path(std::move(path)), m_pixels(pixels), m_dotsPerInch(dotsPerInch)
{
}

std::unique_ptr<QtPrintBackend> QtPrintBackend::toPdf(const QString &path)
{
    return std::unique_ptr<QtPrintBackend>(new QtPrintBackend(Target::Pdf, path, QSize(), 0));
}

std::unique_ptr<QtPrintBackend> QtPrintBackend::toImage(const QString &path, QSize pixels, int dotsPerInch)
{
    return std::unique_ptr<QtPrintBackend>(new QtPrintBackend(Target::Image, path, pixels, dotsPerInch));
}

QtPrintBackend::~QtPrintBackend()
{
    abort();
}

QStringList QtPrintBackend::printers() const
{
    // A file target lists only its path, so the name that later reaches begin is that path.
    if (m_target != Target::System)
        return {m_path};
    return QPrinterInfo::availablePrinterNames();
}

QFont QtPrintBackend::jobFont(int pointSize)
{
    QFont font;
    // Families are tried in this order, monospaced ones first.
    font.setFamilies(
        {u"Noto Sans Mono CJK SC"_s, u"WenQuanYi Micro Hei Mono"_s, u"Noto Sans CJK SC"_s, u"WenQuanYi Micro Hei"_s});
    font.setPointSize(pointSize);
    return font;
}

LinePrinterBackend::Metrics QtPrintBackend::begin(const QString &printerName, int pointSize)
{
    // Abandons a job still running, so each job starts with a new device and painter.
    abort();
    const QString cannotStart = u"打印机无法开始打印："_s + printerName;
    QPaintDevice *device = nullptr;
    if (m_target == Target::Image) {
        // An image needs both a size and a resolution.
        if (m_pixels.isEmpty() || m_dotsPerInch < 1)
            throw AppError(cannotStart);
        m_image = std::make_unique<QImage>(m_pixels, QImage::Format_RGB32);
        // Dots per inch to dots per metre: 203 / 0.0254 ≈ 7992.
        const int dotsPerMeter = qRound(m_dotsPerInch / 0.0254);
        m_image->setDotsPerMeterX(dotsPerMeter);
        m_image->setDotsPerMeterY(dotsPerMeter);
        // A new RGB32 image is not cleared, so it is filled white before drawing.
        m_image->fill(Qt::white);
        device = m_image.get();
    } else {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setDocName(u"hotel"_s);
        // Origin at the printable area, as a Windows printer canvas has it.
        m_printer->setFullPage(false);
        if (m_target == Target::Pdf) {
            m_printer->setOutputFormat(QPrinter::PdfFormat);
            m_printer->setOutputFileName(m_path);
        } else {
            m_printer->setPrinterName(printerName);
            // Refused when the printer is invalid or does not keep the requested name; reset runs
            // before the throw so no half-made printer stays.
            if (!m_printer->isValid() || m_printer->printerName() != printerName) {
                reset();
                throw AppError(cannotStart);
            }
        }
        device = m_printer.get();
    }

    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(device)) {
        reset();
        throw AppError(cannotStart);
    }
    m_font = jobFont(pointSize);
    m_painter->setFont(m_font);
    m_painter->setPen(Qt::black);
    const QFontMetrics metrics = m_painter->fontMetrics();
    m_ascent = metrics.ascent();
    // The width of one Chinese character is the full cell; a single-byte character gets half of
    // it.
    m_charWidth = metrics.horizontalAdvance(u"我"_s);
    // Latin letters of CJK fonts are often wider than half of "我" (0.6 in 文泉驿); narrowed, they
    // fit their cell instead of running into the next column.
    m_halfFont = m_font;
    const int digit = metrics.horizontalAdvance(u'0');
    // Example: a cell of 24 and a digit of 14 gives 28 > 24, so the stretch is 100 × 24 / 28 = 85,
    // held between 50 and 100.
    if (digit > 0 && 2 * digit > m_charWidth)
        m_halfFont.setStretch(qBound(50, 100 * m_charWidth / (2 * digit), 100));
    m_jobPrinter = printerName;
    // The caller lays lines out from this cell width and line height.
    return {m_charWidth, metrics.height()};
}

void QtPrintBackend::drawText(int x, int y, const QString &text)
{
    if (!m_painter)
        throw AppError(TCustPrinter::NotPrintingText);
    // Character by character in byte cells, as a receipt printer's columns: padded texts line up
    // only when every single-byte character takes exactly half the width of a Chinese one, which
    // the font's own advances do not give. QPainter places text by its baseline.
    int column = 0;
    const QFont *current = nullptr;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is kept together as one character so that it is measured and drawn
        // whole.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const qsizetype n = pair ? 2 : 1;
        const QString ch = text.mid(i, n);
        const int bytes = Gbk::byteWidth(ch);
        // A space is not drawn; it only advances the column.
        if (ch != u" "_s) {
            const QFont *font = bytes >= 2 ? &m_font : &m_halfFont;
            if (font != current) {
                m_painter->setFont(*font);
                current = font;
            }
            // column counts half cells: for "A我" with a cell of 24, A goes at x and 我 at x + 12.
            // Adding the ascent turns the top y into the baseline.
            m_painter->drawText(QPoint(x + column * m_charWidth / 2, y + m_ascent), ch);
        }
        column += bytes;
        i += n;
    }
}

void QtPrintBackend::end()
{
    if (!m_painter)
        throw AppError(TCustPrinter::NotPrintingText);
    const QString failed = u"打印失败："_s + m_jobPrinter;
    // The painter ends first so that the image is complete before it is saved. Both results are
    // taken before reset, which then runs before any throw.
    const bool ended = m_painter->end();
    const bool saved = m_target != Target::Image || m_image->save(m_path, "PNG");
    reset();
    if (!ended || !saved)
        throw AppError(failed);
}

void QtPrintBackend::abort() noexcept
{
    if (m_painter && m_painter->isActive()) {
        // Cancels the printer job so that the pages painted so far are not printed.
        if (m_printer)
            m_printer->abort();
        m_painter->end();
    }
    reset();
}

void QtPrintBackend::reset() noexcept
{
    m_painter.reset();
    m_printer.reset();
    m_image.reset();
    // The job's printer name and fonts are kept; the next begin sets them again.
    m_ascent = 0;
    m_charWidth = 0;
}
