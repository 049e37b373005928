#pragma once

#include <QString>

#include <cstdio>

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

} // namespace BenchOutput
