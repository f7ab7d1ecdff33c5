#pragma once

#include "ModuleSimulator.h"
#include "WindowProbe.h"
#include "uMain.h"
#include "uPropertyStore.h"
#include "uSettings.h"
#include "uSoftCfg.h"
#include "uUartTrx.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QToolBar>
#include <QtTest>
#include <memory>

// The main window as each window test function starts it: its settings files in a fresh folder
// named after the test function, and a simulated module on a pseudo-terminal when the test asks for
// one. Prepare() belongs in the test's init(), Release() in its cleanup().
class TWindowFixture
{
public:
    QString Folder;
    ModuleSimulator Simulator;
    std::unique_ptr<TPropertyStore> Store;
    std::unique_ptr<TfrmMain> Window;

    void Prepare()
    {
        Folder = QDir::currentPath() + "/" + QTest::currentTestFunction() + QTest::currentDataTag();
        QDir(Folder).removeRecursively();
        QDir().mkpath(Folder);
        CreateSettings(Folder + "/Cfg.ini");
        Store = std::make_unique<TPropertyStore>(Folder + "/SoftCfg.ini", SoftCfgControls());
    }

    // The window closes first, writing its files while the settings still exist.
    void Release()
    {
        Window.reset();
        Simulator.Stop();
        FreeSettings();
    }

    void Open()
    {
        Window = std::make_unique<TfrmMain>(*Store);
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
    }

    // Starts the simulator with the given arguments, opens the window and its serial port on the
    // simulator's pseudo-terminal.
    void OpenOnSimulator(const QStringList& simulatorArguments = {})
    {
        QVERIFY(Simulator.Start(Folder, simulatorArguments));
        Open();
        Child<QComboBox>("dxBarComboCommName")->setEditText(Simulator.PortPath());
        Trigger("ActionUartOpen");
        QVERIFY2(Log().contains(Simulator.PortPath() + " (115200,"), qPrintable(Log()));
    }

    template <typename T> T* Child(const char* name) const { return FindControl<T>(Window.get(), name); }
    void Trigger(const char* action) const { Child<QAction>(action)->trigger(); }
    // A click on the tool bar button of the action, as the technician presses it.
    void Press(const char* action) const
    {
        QWidget* button = Child<QToolBar>("dxBarManager1Bar1")->widgetForAction(Child<QAction>(action));
        QVERIFY2(button && button->isEnabled(), action);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The transport the window uses now: each connection mode makes a new one.
    TUartTrx* Transport() const { return Window->findChildren<TUartTrx*>().last(); }
    QString Log() const { return MainLogText(Window.get()); }
};
