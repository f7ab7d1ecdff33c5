/*
 * Declares the English wording and numbered slots of messages about ports and sockets. Each
 * identifier doubles as the key in the language file, so renaming one cuts it off from its
 * existing translations. A translation may reorder the slots %1, %2 and so on, but must keep what
 * each number stands for.
 */
#pragma once

#include "uResString.h"

// What the serial port and the UDP socket tell the log, and why a port would not open: the window
// shows these in its language; the command line, which activates none, in English.
TARVO_TEXT(resPortBeOccupied, "Port is occupied");
TARVO_TEXT(resPortOpenFailure, "%1 Open Failure ");
TARVO_TEXT(resPortOpened, "%1 (%2,%3,%4,%5,%6) Opend ");
TARVO_TEXT(resPortClosedLine, "Serial port %1 closed");
TARVO_TEXT(resPortLostLine, "Serial port %1 lost");
TARVO_TEXT(resSendFailure, "Send failure !");
TARVO_TEXT(resNoSuchPort, "No such port: %1 does not exist (unplugged, or another name).");
TARVO_TEXT(resNotSerialDevice, "%1 is not a serial device.");
TARVO_TEXT(resPortBusy, "%1 is busy: held open by %2.");
TARVO_TEXT(resPortJoinGroup, "Permission denied: %1 belongs to the group %2; add your user to the %2 group: "
                             "sudo usermod -aG %2 $USER, then log out and in.");
// The slots are who may use the port, the port, its mode and the group; %2 and %4 recur because
// the commands name them again.
TARVO_TEXT(
    resPortGiveGroup,
    "Permission denied: %2 (mode %3) may be used by %1 only. Give the port to the group %4: sudo chgrp %4 "
    "%2 && sudo chmod g+rw %2 (for good: a udev rule with GROUP=\"%4\", MODE=\"0660\"), then add your user "
    "to it: sudo usermod -aG %4 $USER, and log out and in.");
// A phrase, not a sentence: in slot %1 of resPortGiveGroup it reads "may be used by its owner root
// only".
TARVO_TEXT(resPortOwnerOnly, "its owner %1");
TARVO_TEXT(resPortOwnerAndAdmins, "its owner %1 and the administrators' group %2");
TARVO_TEXT(
    resPortNotOpened,
    "%1 could not be opened: it may be locked by another program, or the system refused it (see the system "
    "log).");
TARVO_TEXT(resPortOpensNow, "%1 opens now; it was busy or missing a moment ago.");
TARVO_TEXT(resPortBusyOrDenied, "%1 is busy or access is denied: another program may hold it open.");
TARVO_TEXT(resPortNotOpenedWhy, "%1 could not be opened: %2");
TARVO_TEXT(resLocalIpHead, "Local IP:");
TARVO_TEXT(resUdpPortLabel, "Port:");
TARVO_TEXT(resProcessIdLabel, "Process ID:");
TARVO_TEXT(resProcessPathLabel, "Path:");
TARVO_TEXT(resNotIpv4, "Not an IPv4 address: \"%1\"");
TARVO_TEXT(resLocalAddressGone, "%1 (%2) unreachable: local address %3 is gone");
