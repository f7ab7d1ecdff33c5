#pragma once

#include <QList>
#include <QString>

// Why a serial port would not open, as one plain sentence for the log and the command line: no
// such port; not a serial device; permission denied, with the group to join or how to give the port
// one; busy, and by which program where the system tells. Asked after an open failed, so it looks at
// the port as it is now.
QString DiagnosePortOpenFailure(const QString& APortName);

// The pieces of the diagnosis where the system keeps device files and a /proc (Unix), apart so that
// each can be tried without a real device. Windows asks the serial port itself instead.

// What the file system says of the port's device file.
struct TPortFileState
{
    bool Exists = false;
    bool CharacterDevice = false;
    // False only when the device opened and is no terminal (/dev/null, /dev/zero): one that cannot
    // be opened is taken for a serial device.
    bool Terminal = true;
    bool Accessible = false;  // this process may read and write it
    QString Owner;            // the user that owns it
    QString Group;            // the group that owns it
    bool GroupMayUse = false; // its mode lets that group read and write it
    bool AdminGroup = false;  // the group is the administrators' own (gid 0), not one for users
    unsigned Mode = 0;        // the permission bits
};

// A program that holds the port open.
struct TPortHolder
{
    qint64 Pid = 0;
    QString Name;
};

// The port's device path: a bare name such as ttyUSB0 is looked for under /dev.
QString PortDevicePath(const QString& APortName);
// The sentence for a port in this state held by these programs; empty when nothing explains the
// failure.
QString PortFailureReason(const QString& APath, const TPortFileState& AState,
                          const QList<TPortHolder>& AHolders);
// Every process under AProcRoot (other than AExcludePid) with a descriptor open on APath. Processes
// this user may not look into are passed over.
QList<TPortHolder> ProcessesHoldingFile(const QString& APath, const QString& AProcRoot, qint64 AExcludePid);
