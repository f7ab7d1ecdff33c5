#pragma once

#include <QString>
#include <cstdio>

// One figure for the table of ./run bench, on a line of its own between a benchmark's other output:
//   FIGURE <tab> what <tab> ours <tab> peer <tab> ratio <tab> reach
// An empty field reads as "-".
inline void PrintFigure(const QString& AWhat, const QString& AOurs, const QString& APeer,
                        const QString& ARatio, const QString& AReach)
{
    const auto field = [](const QString& AText) { return AText.isEmpty() ? QStringLiteral("-") : AText; };
    std::printf("FIGURE\t%s\t%s\t%s\t%s\t%s\n", qPrintable(field(AWhat)), qPrintable(field(AOurs)),
                qPrintable(field(APeer)), qPrintable(field(ARatio)), qPrintable(field(AReach)));
    std::fflush(stdout);
}

inline QString Fixed(double AValue, int ADecimals)
{
    return QString::number(AValue, 'f', ADecimals);
}

inline QString Ratio(double AValue)
{
    return Fixed(AValue, 2) + QLatin1Char('x');
}
