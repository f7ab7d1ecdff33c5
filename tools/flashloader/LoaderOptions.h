#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What one run of the flash loader is asked to do.
struct TrLoaderOptions
{
    QString port;
    int baud = 115200;
    int dataBits = 8;
    char parity = 'e'; // 'n', 'e' or 'o'
    int stopBits = 1;
    // The line echoes (a single-wire line's reply mode). The STM8 boot loader's mode is found at the
    // sync whatever this says; stm32flash has no such mode.
    bool echo = false;
    int timeoutMs = 3000;
    QString device;
    QString file;
    bool verify = false;
    std::optional<quint32> loadAddress; // where a binary image goes; flash start when not given
    std::optional<quint32> runAddress;
};

// Reads the command line (without the program name) in groups, each option belonging to the group
// opened before it:
//   -c --pn <port> [--br <baud>] [--db <bits>] [--pr NONE|EVEN|ODD] [--sb 1|2] [--ec OFF|ON]
//      [--to <ms>]
//   -i <device>
//   -d --fn <file> [--v] [--a <hex address>]
//   [-r --a <hex address>]
// Gives nothing with *AError saying what cannot be used: an unknown option or group, an option
// outside its group, a missing or bad value, or a missing group. --to is how long the STM8 boot
// loader's answers may take; stm32flash keeps its own time-outs.
std::optional<TrLoaderOptions> ParseLoaderOptions(const QStringList& AArguments, QString* AError);

// One line for the user on how the command line is built.
QString LoaderUsage();
