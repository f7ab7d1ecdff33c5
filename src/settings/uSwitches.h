#pragma once

// Process-wide switches read by the log and by reply matching.

// Show sent and received data lines in the log. Set from the "ShowStream" setting when the main
// window is created and written back from here at exit.
extern bool gbShowStream;

// Assign a received text to the order at the head of the device's queue. Nothing changes it; the
// "WaitModuleRespond" setting is read but does not feed it.
extern bool gbWaitModuleRespond;

// Log serial data as hex and as text. Off at start; the UI inspector switches it on.
extern bool gbDebug;
