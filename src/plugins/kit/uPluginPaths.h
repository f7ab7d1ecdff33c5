#pragma once

#include <QString>

// Where the program and its plug-ins meet: service paths, message names and notification names.

// Single-instance serial tool windows; the host's manual upgrade shows the "Renova" one.
inline const QString UartFormsPath = QStringLiteral("/Services/Forms/Uart");
inline const QString RenovaServiceName = QStringLiteral("Renova");
inline const QString RenovaServicePath = UartFormsPath + QLatin1Char('/') + RenovaServiceName;

// One device-menu entry per child; note the singular "Form".
inline const QString DevPopupMenuPath = QStringLiteral("/Services/Form/DevPopupMenu");

// Message parameters, all of kind ptUtf8String; "@" carries the message name.
inline const QString MessageNameParam = QStringLiteral("@");
inline const QString GetMessageName = QStringLiteral("GetMessage");
inline const QString SetMessageName = QStringLiteral("SetMessage");
inline const QString CaptionParam = QStringLiteral("Caption");

// Plug-in to host: "Dll2Dev/" + MAC, parameters (command, text) read by position.
inline const QString Dll2DevPrefix = QStringLiteral("Dll2Dev/");
inline const QString LogCommand = QStringLiteral("Log");
inline const QString StrCommand = QStringLiteral("Str");
// Host to plug-in: MAC + "/Dev2Dll", one unnamed ptUnicodeString with the received text.
inline const QString Dev2DllSuffix = QStringLiteral("/Dev2Dll");

// Plug-in to host when the firmware-upgrade window's flash loader has ended: its port, its file, "ok"
// or "failed", and for a failure the reason; read by name.
inline const QString RenovaEndedName = QStringLiteral("Renova/Ended");
inline const QString RenovaPortParam = QStringLiteral("Port");
inline const QString RenovaFileParam = QStringLiteral("File");
inline const QString RenovaResultParam = QStringLiteral("Result");
inline const QString RenovaErrorParam = QStringLiteral("Error");

inline QString Dll2DevName(const QString& AsMac)
{
    return Dll2DevPrefix + AsMac;
}

inline QString Dev2DllName(const QString& AsMac)
{
    return AsMac + Dev2DllSuffix;
}
