#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QObject;

// One stored control: its object name and the stored names of the properties kept.
struct TStoredControl
{
    QString ControlName;
    QStringList PropertyNames; // "ItemIndex", "Text", "Checked", "Enabled", "TextHint"
};
using TStoredControls = QList<TStoredControl>;

// Keeps chosen control values between runs in an INI file: one section per control name, the stored
// property names as keys. Controls are found by object name under a root object and handled through
// their meta-properties only, so the store needs no widget classes.
class TPropertyStore
{
public:
    TPropertyStore(QString fileName, TStoredControls controls);

    // Applies every readable stored value to the controls present under root. Missing controls,
    // missing files and unreadable values leave the controls as they are; a stored "ItemIndex" is
    // applied only within the control's "count" (or -1 for no choice).
    void Restore(QObject* root) const;

    // Writes the values of the controls present under root; lines of absent controls stay as they
    // were. Returns false, with error telling why, when the file could not be written.
    bool Save(QObject* root, QString* error = nullptr) const;

private:
    QString FsFileName;
    TStoredControls FControls;
};
