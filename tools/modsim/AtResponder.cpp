#include "AtResponder.h"

namespace {

const QByteArray Ok("\r\nOK\r\n");
const QByteArray UnknownCommand("\r\nERR:-1\r\n");
const QByteArray BadValue("\r\nERR:-4\r\n");

QByteArray ValueReply(const QByteArray& AWord, const QString& AsValue)
{
    // "VER" with "V1.0.2" gives "\r\n+VER:V1.0.2\r\n\r\nOK\r\n".
    return "\r\n+" + AWord + ':' + AsValue.toLatin1() + "\r\n" + Ok;
}

bool IsLineEnd(char AByte)
{
    return AByte == '\r' || AByte == '\n';
}

} // namespace

QByteArray TResponse::Bytes() const
{
    QByteArray bytes;
    for (const TReplyPiece& piece : pieces)
        bytes += piece.bytes;
    return bytes;
}

// AState is kept as a pointer, so the state must outlive the responder.
TAtResponder::TAtResponder(TModuleState* AState, const TModuleIdentity& AIdentity,
                           const TMisbehaviour& AMisbehaviour, TLink ALink)
    : FState(AState)
    , FIdentity(AIdentity)
    , FMisbehaviour(AMisbehaviour)
    , FLink(ALink)
    , FMode(ALink == TLink::Datagram ? TMode::Config : TMode::Transparent)
{}

TResponse TAtResponder::Feed(const QByteArray& ABytes)
{
    TResponse response;
    if (FbVanished)
        return response;
    for (const char byte : ABytes) {
        if (FMode == TMode::WaitingForA) {
            if (byte == 'a') {
                FMode = TMode::Config;
                FLine.clear();
                FDiscarding = false;
                if (FMisbehaviour.handshakeSplitMs > 0) {
                    response.pieces.append({FMisbehaviour.lateMs, "+O"});
                    response.pieces.append({FMisbehaviour.handshakeSplitMs, "K"});
                } else {
                    HandshakeReply("+OK", response);
                }
                continue;
            }
            FMode = FModeBeforeHandshake;
        }
        if (FMode == TMode::Transparent)
            TakeTransparent(byte, response);
        else
            TakeConfigByte(byte, response);
    }
    // A datagram is one text: its end ends its last line.
    if (FLink != TLink::Serial) {
        if (!FLine.isEmpty() && !FDiscarding)
            TakeLine(FLine, response);
        FLine.clear();
        FDiscarding = false;
    }
    return response;
}

void TAtResponder::TakeTransparent(char AByte, TResponse& AResponse)
{
    // Everything else would go out over the air; only the escape sequence matters here.
    FPlusCount = AByte == '+' ? FPlusCount + 1 : 0;
    if (FPlusCount < 3)
        return;
    FPlusCount = 0;
    if (FMisbehaviour.noHandshake)
        return;
    FModeBeforeHandshake = TMode::Transparent;
    FMode = TMode::WaitingForA;
    HandshakeReply("a", AResponse);
}

void TAtResponder::TakeConfigByte(char AByte, TResponse& AResponse)
{
    if (IsLineEnd(AByte)) {
        // After CR LF the LF finds an empty line, so one command gets one answer.
        if (!FDiscarding && !FLine.isEmpty())
            TakeLine(FLine, AResponse);
        FLine.clear();
        FDiscarding = false;
        return;
    }
    if (FDiscarding)
        return;
    FLine += AByte;
    // A line of exactly MaxLineLength bytes is still accepted; one byte more drops it, and the
    // rest is skipped without a reply.
    if (FLine.size() > MaxLineLength) {
        FLine.clear();
        FDiscarding = true;
        return;
    }
    // Takes effect at the third '+' without waiting for a line end, but only when nothing stands
    // before it on the line.
    if (FLine == "+++" && !FMisbehaviour.noHandshake) {
        FLine.clear();
        FModeBeforeHandshake = TMode::Config;
        FMode = TMode::WaitingForA;
        HandshakeReply("a", AResponse);
    }
}

void TAtResponder::TakeLine(const QByteArray& ALine, TResponse& AResponse)
{
    // The echo goes out even for a word that then gets no answer.
    if (FMisbehaviour.echo)
        AResponse.pieces.append({0, ALine + "\r\n"});
    const QByteArray reply = Execute(ALine, AResponse);
    if (!reply.isEmpty())
        Reply(reply, AResponse);
}

QByteArray TAtResponder::Execute(const QByteArray& ALine, TResponse& AResponse)
{
    const QByteArray upper = ALine.toUpper();
    if (upper == "AT")
        return Ok;
    if (!upper.startsWith("AT+"))
        return UnknownCommand;
    const int equals = ALine.indexOf('=');
    const bool isSet = equals >= 0;
    const QByteArray word = upper.mid(3, isSet ? equals - 3 : -1);
    const QString value = QString::fromLatin1(ALine.mid(equals + 1));
    const QString wordText = QString::fromLatin1(word);

    if (FMisbehaviour.silentWords.contains(wordText) ||
        (isSet && FMisbehaviour.silentSetWords.contains(wordText)))
        return {};
    if (TModuleState::IsWord(wordText)) {
        if (!isSet)
            return ValueReply(word, FState->Value(wordText));
        if (FMisbehaviour.refusedWords.contains(wordText))
            return BadValue;
        return FState->Set(wordText, value) ? Ok : BadValue;
    }
    const bool known = word == "VER" || word == "NID" || word == "Z" || word == "ENTM" || word == "RELD";
    if (!known)
        return UnknownCommand;
    if (isSet)
        return BadValue;
    // Refused, a command does nothing: a refused restart leaves the module in config mode.
    if (FMisbehaviour.refusedWords.contains(wordText))
        return BadValue;
    if (word == "VER")
        return ValueReply(word, FIdentity.version);
    if (word == "NID")
        return ValueReply(word, FIdentity.nodeId);
    if (word == "Z") {
        AResponse.appliedChanged |= FState->ApplyPending();
        AResponse.restartMs = FMisbehaviour.restartMs;
        FbVanished = FMisbehaviour.vanishAfterRestart;
        LeaveConfig();
        if (FMisbehaviour.restartAnswerMs > 0) {
            AResponse.pieces.append({FMisbehaviour.restartAnswerMs, Ok});
            return {};
        }
    } else if (word == "ENTM") {
        LeaveConfig();
    } else {
        AResponse.appliedChanged |= FState->RestoreFactory();
    }
    return Ok;
}

void TAtResponder::HandshakeReply(const QByteArray& AText, TResponse& AResponse) const
{
    // The escape sequence is answered by the module's UART handler at once, in one piece; only its
    // lateness applies.
    const QByteArray leftover = FMisbehaviour.handshakeLeftover && AText == "a" ? "K\r\n" : "";
    AResponse.pieces.append({FMisbehaviour.lateMs, leftover + AText});
}

void TAtResponder::Reply(const QByteArray& AText, TResponse& AResponse) const
{
    if (FMisbehaviour.splitMs > 0 && AText.size() >= 2) {
        // The six bytes of "\r\nOK\r\n" go out as "\r\nO" and, after splitMs, "K\r\n".
        const int half = AText.size() / 2;
        AResponse.pieces.append({FMisbehaviour.lateMs, AText.left(half)});
        AResponse.pieces.append({FMisbehaviour.splitMs, AText.mid(half)});
        return;
    }
    AResponse.pieces.append({FMisbehaviour.lateMs, AText});
}

void TAtResponder::LeaveConfig()
{
    if (FLink == TLink::Datagram)
        return;
    FMode = TMode::Transparent;
    FPlusCount = 0;
}
