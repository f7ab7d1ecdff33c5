#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// One run of the flash loader, for the command line of LoaderOptions.h: checks the arguments, the
// device and the firmware file, then the port. An STM32 device: asks the chip who it is (stm32flash
// connects), and only when it is the named device has stm32flash erase, write, verify and start the
// firmware. An STM8 device: speaks its boot loader itself (Stm8Download.h). Every step reports on
// a line of its own through ASay, stm32flash's own lines among them; the
// lines the upgrade window reacts to carry the texts of LoaderLines.h. Answers the exit code: 0 when
// the firmware was written (and started, when asked), 1 when a step failed, 2 for arguments it
// cannot use.
int RunFlashLoader(const QStringList& AArguments, const std::function<void(const QString&)>& ASay);
