#include "BootLoaderCore.h"

QByteArray TrBootLoaderReply::Bytes() const
{
    QByteArray bytes;
    for (const TReplyPiece& piece : pieces)
        bytes += piece.bytes;
    return bytes;
}
