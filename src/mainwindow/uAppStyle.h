#pragma once

class QApplication;

// The program's look: the Fusion style, hints that appear after 300 ms and hide after 4000 ms, file
// dialogs whose columns show their whole texts.
void ApplyAppStyle(QApplication& app);
