#pragma once

#include <QChar>
#include <QString>

// Which typed characters the LoRa panel's boxes take. The control characters Backspace, Ctrl+V and
// Ctrl+X always pass, so editing and the clipboard keep working.

// The number boxes: digits and ".".
bool NumberBoxTakes(QChar typed);

// The data-key box: hex digits (or letters and digits) and "."; no more text once it holds 32 hex
// digits (or 16 characters), though Backspace and Ctrl+X still work then.
bool KeyBoxTakes(QChar typed, bool hex, int currentLength);

// After a key is released: the resend box empties above 10, the channel box at 128 or more.
bool ResendBoxOverflows(const QString& text);
bool ChannelBoxOverflows(const QString& text);
