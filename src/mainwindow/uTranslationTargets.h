#pragma once

class QWidget;
class TLocalizer;

// Sets the texts of the main window's translated controls from the active language: action
// captions, box and button texts, the device list's hint and column captions. Controls that do not
// exist (for example script rows not built yet) are passed over.
void ApplyTranslationTargets(QWidget* AWindow, const TLocalizer& ALocalizer);
