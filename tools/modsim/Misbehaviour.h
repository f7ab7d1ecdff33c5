#pragma once

#include <QHash>
#include <QStringList>

// The ways a real module departs from the clean dialogue, chosen by command-line switches. All off
// by default.
struct TMisbehaviour
{
    bool echo = false;               // each received command line is sent back first
    int splitMs = 0;                 // > 0: each reply goes out in two halves with this pause between
    QStringList silentWords;         // command words (upper case) that are never answered
    int lateMs = 0;                  // every reply waits this long before it goes out
    bool noHandshake = false;        // "+++" is never answered
    int garbageBps = 0;              // > 0: random bytes at about this rate ...
    int garbageSeconds = 10;         // ... for this long after start
    int unplugAfterMs = 0;           // > 0: the line is pulled after this long, and the simulator exits
    int restartMs = 0;               // after AT+Z and its OK the serial module hears nothing for this long
    int restartAnswerMs = 0;         // > 0: the OK to AT+Z comes this long after it (the restart happens)
    bool vanishAfterRestart = false; // after AT+Z and its OK the module never answers again
    int handshakeSplitMs = 0;        // > 0: "+OK" goes out as "+O" and "K" with this pause between
    bool handshakeLeftover = false;  // "a" comes after "K\r\n", the tail of an earlier answer
    bool strictBaud = false;         // the serial module hears only a line set to its own UART speed
    QList<int> mutedModules;         // network modules (by number) that answer the search but no AT text
    QStringList refusedWords;        // command words (upper case) whose values are always refused (ERR:-4)
    QHash<int, QStringList> moduleRefusals; // refusedWords of single network modules, by number
    QHash<int, QStringList> moduleSilences; // silentWords of single network modules, by number
    QList<int> handshakeModules; // network modules (by number) that need the handshake before AT text
    QStringList silentSetWords;  // command words (upper case) whose new values are never answered

    // Search-reply variants of a network module.
    bool nameWithSpace = false; // the name holds a space and is not quoted
    bool quotedName = false;    // the name holds a space and is enclosed in double quotes
    bool swapNameMac = false;   // the name field comes before the MAC field
    bool badIp = false;         // the IP field is no IPv4 address
};
