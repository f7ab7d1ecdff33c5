#pragma once

#include "uQService.h"

#include <QPointer>
#include <QWidget>
#include <functional>

// A window offered as a service. It is single-instance: the window is made on first need, kept
// between shows, and deleted with the service.
class TARVO_PLUGINKIT_EXPORT TQFormService : public TQService
{
public:
    // Makes the window; may answer nullptr when it cannot be made.
    using TFormFactory = std::function<QWidget*()>;

    TQFormService(const QString& AsName, TFormFactory AFactory);
    ~TQFormService() override;

    // Makes the window when there is none yet; false when it cannot be made.
    bool EnsureForm();
    QWidget* Form() const { return FForm; }
    void Show();
    // Returns when the window is hidden again; a dialog's result code, otherwise 0.
    int ShowModal();

private:
    TFormFactory FFactory;
    QPointer<QWidget> FForm;
};
