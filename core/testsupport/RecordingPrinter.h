#pragma once

#include "CustPrinter.h"

#include <QList>
#include <QString>
#include <QStringList>

// A printing system for tests: a printer list of the test's choosing, fixed font metrics, and a
// record of every job. Calls out of order (drawing outside a job, beginning on a printer that is
// not in the list) are recorded as protocol errors rather than thrown, so a test sees all of them.
class RecordingPrinter : public LinePrinterBackend {
public:
    struct Draw {
        int x = 0;
        int y = 0;
        QString text;
        friend bool operator==(const Draw &, const Draw &) = default;
    };

    struct Job {
        enum State { Open, Ended, Aborted };
        QString printer;
        int pointSize = 0;
        int charWidth = 0;
        int lineHeight = 0;
        QList<Draw> draws;
        State state = Open;

        // The page as text lines: line n is at y = lineHeight + n * (lineHeight + lineHeight / 3),
        // texts placed on it by their byte column, blanks between, empty lines where nothing was
        // drawn. Ends at the last line drawn on.
        QStringList lines() const;
    };

    explicit RecordingPrinter(QStringList printers = {QStringLiteral("Recorder")}, int charWidth = 20,
                              int lineHeight = 30);

    void setPrinters(const QStringList &printers) { m_printers = printers; }
    void setMetrics(int charWidth, int lineHeight)
    {
        m_charWidth = charWidth;
        m_lineHeight = lineHeight;
    }
    // Every begin throws AppError(text) until called again with an empty text.
    void failBegin(const QString &text) { m_beginFailure = text; }
    // The n-th draw from now (1 = the next one) throws AppError(text).
    void failAtDraw(int n, const QString &text)
    {
        m_drawsUntilFailure = n;
        m_drawFailure = text;
    }

    QStringList printers() const override { return m_printers; }
    Metrics begin(const QString &printerName, int pointSize) override;
    void drawText(int x, int y, const QString &text) override;
    void end() override;
    void abort() noexcept override;

    const QList<Job> &jobs() const { return m_jobs; }
    const Job &lastJob() const { return m_jobs.back(); }
    // Printers whose begin failed, in order.
    const QStringList &failedBegins() const { return m_failedBegins; }
    const QStringList &protocolErrors() const { return m_protocolErrors; }
    void clear();

private:
    Job *openJob();

    QStringList m_printers;
    int m_charWidth;
    int m_lineHeight;
    QString m_beginFailure;
    int m_drawsUntilFailure = 0;
    QString m_drawFailure;

    QList<Job> m_jobs;
    QStringList m_failedBegins;
    QStringList m_protocolErrors;
};
