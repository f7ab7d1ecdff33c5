#pragma once

class QWidget;

// Closes the window when the system asks the program to end (a termination or interrupt request,
// the terminal going away), exactly as the user's own close does, so everything the shut-down writes
// is written.
void CloseOnQuitRequests(QWidget* window);
