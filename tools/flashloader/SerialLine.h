#pragma once

#include <QString>

// What a serial port allows before stm32flash takes it.
struct TrSerialLine
{
    QString path; // the device path stm32flash is given
    bool opened;  // false: *error says why
    QString error;
    bool keepsParity; // false for a pseudo-terminal, which cannot carry a parity bit
};

// Opens the port AsPort the way the program's own serial ports do, so a port another program holds
// counts as busy, tries the parity AcParity ('n', 'e' or 'o') on it, and closes it again with its
// settings restored. A name without a folder is one in /dev, as serial port names are.
TrSerialLine CheckSerialLine(const QString& AsPort, char AcParity);
