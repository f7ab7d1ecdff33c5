#pragma once

#include "Misbehaviour.h"
#include "ModuleState.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Bytes to send after a pause. The pause runs from the end of the piece before it (or, for the first
// piece, from the moment the input that caused it arrived).
struct TReplyPiece
{
    int pauseMs = 0;
    QByteArray bytes;

    bool operator==(const TReplyPiece& other) const
    {
        return pauseMs == other.pauseMs && bytes == other.bytes;
    }
};

// What one batch of received bytes makes the module do.
struct TResponse
{
    QList<TReplyPiece> pieces;
    bool appliedChanged = false; // the applied values changed: time to write the state file
    int restartMs = 0;           // > 0: after the pieces the module restarts and hears nothing this long

    // All pieces back to back, pauses ignored.
    QByteArray Bytes() const;
};

// Texts that identify a module beyond its parameters.
struct TModuleIdentity
{
    QString version = QStringLiteral("V1.0.2");
    QString nodeId = QStringLiteral("00000001");
};

// The module side of the AT dialogue, without any I/O: received bytes in, reply pieces out.
//
// A serial module starts in transparent mode, where it ignores everything except "+++": it answers
// "a", and a following "a" gives "+OK" and config mode. In config mode a line ends at CR, at LF or at
// CR LF (empty lines are skipped); "AT+" and the command word are accepted in any case, and keyword
// values too (stored in upper case). "AT+Z" applies the pending values and leaves config mode,
// "AT+ENTM" leaves it with the values still pending, "AT+RELD" applies the factory values. "+++" is
// answered in config mode as well, so a tool that lost track can enter again.
//
// A network module takes each datagram as one text. One whose UDP port takes AT text directly is
// always in config mode and stays so after "AT+Z" and "AT+ENTM"; "+++" and "a" still get their
// answers. One whose UDP port is its serial line behind a network adapter starts in transparent mode
// and needs the handshake, as a serial module does.
class TAtResponder
{
public:
    enum class TLink
    {
        Serial,
        Datagram,           // an AT port: always in config mode
        DatagramTransparent // a serial line carried in datagrams: the handshake first
    };
    enum class TMode
    {
        Transparent,
        WaitingForA, // "+++" answered with "a"
        Config
    };

    // A line longer than this without a line end is dropped, up to the next line end.
    static constexpr int MaxLineLength = 1024;

    TAtResponder(TModuleState* AState, const TModuleIdentity& AIdentity, const TMisbehaviour& AMisbehaviour,
                 TLink ALink = TLink::Serial);

    TResponse Feed(const QByteArray& ABytes);
    TMode Mode() const { return FMode; }

private:
    void TakeTransparent(char AByte, TResponse& AResponse);
    void TakeConfigByte(char AByte, TResponse& AResponse);
    void TakeLine(const QByteArray& ALine, TResponse& AResponse);
    // The reply text, or nothing for a silent word.
    QByteArray Execute(const QByteArray& ALine, TResponse& AResponse);
    void Reply(const QByteArray& AText, TResponse& AResponse) const;
    void HandshakeReply(const QByteArray& AText, TResponse& AResponse) const;
    void LeaveConfig();

    TModuleState* FState;
    TModuleIdentity FIdentity;
    TMisbehaviour FMisbehaviour;
    TLink FLink;
    TMode FMode;
    TMode FModeBeforeHandshake = TMode::Transparent;
    int FPlusCount = 0;
    QByteArray FLine;
    bool FDiscarding = false; // inside an overlong line, up to its end
    bool FbVanished = false;  // gone after its restart, for good
};
