/*
 * Keeps one lazily made window behind a service node and shows it either freely or until it is
 * hidden. Both ways of showing pass through EnsureForm, and a guarded pointer notices when the
 * window is deleted elsewhere, so the next show asks the factory again. A dialog runs its own
 * modal loop; other windows get a local loop that THideWatcher ends.
 */
#include "uQFormService.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>

namespace {

// Ends a local event loop when the watched window is hidden (closed) or destroyed.
class THideWatcher : public QObject
{
public:
    THideWatcher(QWidget* AForm, QEventLoop* ALoop)
        : FLoop(ALoop)
    {
        AForm->installEventFilter(this);
        connect(AForm, &QObject::destroyed, ALoop, &QEventLoop::quit);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            FLoop->quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop* FLoop;
};

} // namespace

TQFormService::TQFormService(const QString& AsName, TFormFactory AFactory)
    : TQService(AsName)
    , FFactory(std::move(AFactory))
{}

TQFormService::~TQFormService()
{
    delete FForm.data();
}

bool TQFormService::EnsureForm()
{
    if (!FForm && FFactory)
        FForm = FFactory();
    return FForm != nullptr;
}

void TQFormService::Show()
{
    if (!EnsureForm())
        return;
    FForm->show();
    FForm->raise();
    FForm->activateWindow();
}

int TQFormService::ShowModal()
{
    if (!EnsureForm())
        return 0;
    if (auto* dialog = qobject_cast<QDialog*>(FForm.data()))
        return dialog->exec();

    QWidget* form = FForm;
    // Modality can only change while the window is hidden.
    form->hide();
    const Qt::WindowModality previous = form->windowModality();
    form->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    THideWatcher watcher(form, &loop);
    form->show();
    loop.exec(QEventLoop::DialogExec);
    // The window may have been destroyed inside the loop, so the guarded pointer is tested instead
    // of using form.
    if (FForm)
        FForm->setWindowModality(previous);
    return 0;
}
