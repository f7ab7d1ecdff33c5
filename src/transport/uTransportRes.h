#pragma once

#include "uResString.h"

// What the serial port and the UDP socket tell the log, and why a port would not open: the window
// shows these in its language; the command line, which activates none, in English.
inline constexpr TResString resPortOpenFailure{"resPortOpenFailure", "%1 Open Failure "};
inline constexpr TResString resPortOpened{"resPortOpened", "%1 (%2,%3,%4,%5,%6) Opend "};
inline constexpr TResString resPortClosedLine{"resPortClosedLine", "Serial port %1 closed"};
inline constexpr TResString resPortLostLine{"resPortLostLine", "Serial port %1 lost"};
inline constexpr TResString resSendFailure{"resSendFailure", "Send failure !"};
inline constexpr TResString resNoSuchPort{"resNoSuchPort",
                                          "No such port: %1 does not exist (unplugged, or another name)."};
inline constexpr TResString resNotSerialDevice{"resNotSerialDevice", "%1 is not a serial device."};
inline constexpr TResString resPortBusy{"resPortBusy", "%1 is busy: held open by %2."};
inline constexpr TResString resPortJoinGroup{
    "resPortJoinGroup", "Permission denied: %1 belongs to the group %2; add your user to the %2 group: "
                        "sudo usermod -aG %2 $USER, then log out and in."};
inline constexpr TResString resPortGiveGroup{
    "resPortGiveGroup",
    "Permission denied: %2 (mode %3) may be used by %1 only. Give the port to the group %4: sudo chgrp %4 "
    "%2 && sudo chmod g+rw %2 (for good: a udev rule with GROUP=\"%4\", MODE=\"0660\"), then add your user "
    "to it: sudo usermod -aG %4 $USER, and log out and in."};
inline constexpr TResString resPortOwnerOnly{"resPortOwnerOnly", "its owner %1"};
inline constexpr TResString resPortOwnerAndAdmins{"resPortOwnerAndAdmins",
                                                  "its owner %1 and the administrators' group %2"};
inline constexpr TResString resPortNotOpened{
    "resPortNotOpened",
    "%1 could not be opened: it may be locked by another program, or the system refused it (see the system "
    "log)."};
inline constexpr TResString resPortOpensNow{"resPortOpensNow",
                                            "%1 opens now; it was busy or missing a moment ago."};
inline constexpr TResString resPortBusyOrDenied{
    "resPortBusyOrDenied", "%1 is busy or access is denied: another program may hold it open."};
inline constexpr TResString resPortNotOpenedWhy{"resPortNotOpenedWhy", "%1 could not be opened: %2"};
inline constexpr TResString resLocalIpHead{"resLocalIpHead", "Local IP:"};
inline constexpr TResString resUdpPortLabel{"resUdpPortLabel", "Port:"};
inline constexpr TResString resProcessIdLabel{"resProcessIdLabel", "Process ID:"};
inline constexpr TResString resProcessPathLabel{"resProcessPathLabel", "Path:"};
inline constexpr TResString resNotIpv4{"resNotIpv4", "Not an IPv4 address: \"%1\""};
inline constexpr TResString resLocalAddressGone{"resLocalAddressGone",
                                                "%1 (%2) unreachable: local address %3 is gone"};
