#pragma once

#include <QChar>
#include <QString>

// Which typed characters the LoRa panel's boxes take. Control characters (Backspace, Delete, the
// Ctrl combinations such as select all, copy, paste, cut) pass, so editing and the clipboard work.

// The number boxes: digits and ".".
bool NumberBoxTakes(QChar typed);

// The data-key box: hex digits (or letters and digits) and "."; no more text once it holds 32 hex
// digits (or 16 characters), though the editing keys other than paste still work then.
bool KeyBoxTakes(QChar typed, bool hex, int currentLength);

// Texts the resend box (above 10) and the channel box (128 or more) do not take. A key or a paste
// that would make one is refused, so what the box holds is never thrown away.
bool ResendBoxOverflows(const QString& text);
bool ChannelBoxOverflows(const QString& text);

// The box's text once `inserted` is typed or pasted: it replaces the selection, or goes in at the cursor.
QString TextAfterInsert(const QString& text, int selectionStart, int selectionLength, int cursor,
                        const QString& inserted);
