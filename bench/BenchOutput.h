#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// How every figure of the benchmark is printed.
namespace BenchOutput {

inline void out(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

inline QString ms(double value)
{
    return QString::number(value, 'f', value < 10 ? 2 : 1) + QStringLiteral(" ms");
}

inline QString ratioText(double r)
{
    return QString::number(r, 'f', r < 10 ? 2 : 1) + QLatin1Char('x');
}

inline QString padded(int n, int width)
{
    return QString::number(n).rightJustified(width, QLatin1Char('0'));
}

// The process's resident memory in kB (VmRSS of /proc/self/status); 0 where it cannot be read.
inline qint64 residentKb()
{
    std::FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    qint64 kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            kb = std::atoll(line + 6);
            break;
        }
    std::fclose(f);
    return kb;
}

inline QString megabytes(qint64 kb)
{
    return QString::number(double(kb) / 1024.0, 'f', 1) + QStringLiteral(" MB");
}

// "<figure>: <ours> vs bare in one transaction <bare> = <ratio> (goal <= <goal>x) OK", then the
// statements the command ran; true when the goal is met.
inline bool ratioAgainstBare(const QString &figure, double oursMs, double bareMs, double goal, const QString &command,
                             qint64 statements)
{
    const double ratio = oursMs / bareMs;
    out(figure
        + QStringLiteral(": %1 vs bare in one transaction %2 = %3 (goal <= %4x) %5")
              .arg(ms(oursMs), ms(bareMs), ratioText(ratio))
              .arg(goal, 0, 'g')
              .arg(ratio <= goal ? QStringLiteral("OK") : QStringLiteral("MISSED")));
    out(QStringLiteral("  %1 statements in the %2, the transaction included").arg(statements).arg(command));
    return ratio <= goal;
}

// The offscreen platform warns each time a window's size limits change (a window shown, a tab bar
// refilled); on a real display it is a cheap call, here a write to stderr that the figures would pay.
class QuietPlatform {
public:
    QuietPlatform() { previous() = qInstallMessageHandler(handle); }
    ~QuietPlatform() { qInstallMessageHandler(previous()); }
    QuietPlatform(const QuietPlatform &) = delete;
    QuietPlatform &operator=(const QuietPlatform &) = delete;

private:
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtWarningMsg && text.startsWith(QStringLiteral("This plugin does not support")))
            return;
        if (previous())
            previous()(type, context, text);
    }
};

} // namespace BenchOutput
