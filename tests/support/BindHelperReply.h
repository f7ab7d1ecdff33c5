#pragma once

#include <QByteArray>

// One reply of the bind helper on its packet channel: its text, and the socket handed over with it.
struct BindHelperReply
{
    QByteArray Text;
    // -1 when none came; the receiver owns it.
    int Descriptor = -1;
};

// Waits for the next reply on AChannel, the caller's end of the helper's channel.
BindHelperReply ReceiveBindHelperReply(int AChannel);
