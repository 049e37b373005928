/*
 * Fakes a line printer for tests: begin appends a job, and drawText, end and abort act only on the
 * last job while it is Open. Calls out of that order are noted as protocol errors instead of being
 * thrown. Job::lines rebuilds text rows from a job's draws and metrics.
 */
#include "RecordingPrinter.h"

#include "Errors.h"
#include "Gbk.h"

#include <algorithm>
#include <map>
#include <utility>

using namespace Qt::StringLiterals;

RecordingPrinter::RecordingPrinter(QStringList printers, int charWidth, int lineHeight)
    : m_printers(std::move(printers)), m_charWidth(charWidth), m_lineHeight(lineHeight)
{
}

RecordingPrinter::Job *RecordingPrinter::openJob()
{
    // Only the last job is looked at, so a begin while another job is open leaves the earlier job
    // Open for good.
    if (m_jobs.isEmpty() || m_jobs.back().state != Job::Open)
        return nullptr;
    return &m_jobs.back();
}

LinePrinterBackend::Metrics RecordingPrinter::begin(const QString &printerName, int pointSize)
{
    if (openJob())
        m_protocolErrors << u"begin while a job is open"_s;
    if (!m_printers.contains(printerName))
        m_protocolErrors << u"begin on a printer not in the list: "_s + printerName;
    // Throws before any job is appended: the printer is noted in failedBegins and no job is
    // recorded for it.
    if (!m_beginFailure.isEmpty()) {
        m_failedBegins << printerName;
        throw AppError(m_beginFailure);
    }
    Job job;
    job.printer = printerName;
    job.pointSize = pointSize;
    job.charWidth = m_charWidth;
    job.lineHeight = m_lineHeight;
    m_jobs.append(job);
    return {m_charWidth, m_lineHeight};
}

void RecordingPrinter::drawText(int x, int y, const QString &text)
{
    Job *job = openJob();
    if (!job) {
        m_protocolErrors << u"draw outside a job: "_s + text;
        return;
    }
    // Counts down only while armed. After failAtDraw(2, t) the next draw is recorded, the one
    // after throws without being recorded, and later draws pass again.
    if (m_drawsUntilFailure > 0 && --m_drawsUntilFailure == 0)
        throw AppError(m_drawFailure);
    job->draws.append({x, y, text});
}

void RecordingPrinter::end()
{
    Job *job = openJob();
    if (!job) {
        m_protocolErrors << u"end outside a job"_s;
        return;
    }
    job->state = Job::Ended;
}

void RecordingPrinter::abort() noexcept
{
    if (Job *job = openJob())
        job->state = Job::Aborted;
    else
        m_protocolErrors << u"abort outside a job"_s;
}

void RecordingPrinter::clear()
{
    m_jobs.clear();
    m_failedBegins.clear();
    m_protocolErrors.clear();
}

QStringList RecordingPrinter::Job::lines() const
{
    QStringList result;
    // With lineHeight 30 the step is 40, so a draw at y 70 lands on line (70 - 30) / 40 = 1.
    const int step = lineHeight + lineHeight / 3;
    if (step <= 0 || charWidth <= 0)
        return result;
    // Draws sorted by line, then by column; the order of draws on one line does not matter.
    std::map<std::pair<int, int>, QString> placed;
    for (const Draw &d : draws) {
        const int line = std::max(0, (d.y - lineHeight) / step);
        // x was rounded down from a whole number of half widths.
        const int column = (2 * d.x + charWidth - 1) / charWidth - 1;
        placed[{line, column}] += d.text;
    }
    for (const auto &[at, text] : placed) {
        const auto [line, column] = at;
        while (result.size() <= line)
            result.append(QString());
        QString &row = result[line];
        const int width = Gbk::byteWidth(row);
        // A text whose row already reaches past its column is appended without blanks.
        if (width < column)
            row += QString(column - width, u' ');
        row += text;
    }
    return result;
}
