#pragma once

class QString;
class QWidget;

// Names the control for assistive tools; an editable drop-down's text box, which takes its focus,
// gets the same name.
void SetAccessibleName(QWidget* AControl, const QString& AName);

// Names, in the active language, the window's controls that no caption of their own and no label
// beside them names, and the script rows there are. Controls that do not exist are passed over.
void ApplyAccessibleNames(QWidget* AWindow);
