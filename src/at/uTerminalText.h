#pragma once

#include <QString>

// Text from a module, a network peer or a file, made safe to print on a terminal: every control
// character (C0, DEL and C1) is shown as an escape such as \n, \e or \x07, so that such text can
// neither move the cursor, set a title or clear the screen nor start a line of its own. The rest,
// backslashes included, is kept as it is.
QString TerminalSafe(const QString& AsText);
