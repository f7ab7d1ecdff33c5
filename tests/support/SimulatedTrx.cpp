/*
 * Joins a transport to scripted modules over one virtual clock. DoSendText schedules the text for
 * the device's module, and the pieces that module delivers go back through PerformParseOrder for
 * the same device.
 */
#include "SimulatedTrx.h"

#include "uDevice.h"

QString Escaped(const QString& AsText)
{
    return QString(AsText).replace("\r", "\\r").replace("\n", "\\n");
}

SimulatedTrx::SimulatedTrx(VirtualClock& AClock, std::mt19937_64& ARandom)
    : clock(AClock)
    , random(ARandom)
{
    UseClock(clock);
}

ScriptedModule& SimulatedTrx::AddModule(quint64 ASeed, ScriptedModule::TMode AMode, TDevice*& ADev)
{
    TDevice* dev = Devices().Add();
    dev->SetDbChecked(true);
    auto module = std::make_unique<ScriptedModule>(
        clock, ASeed,
        [this, dev](const QString& AsPiece) {
            Trace(dev, "received " + Escaped(AsPiece));
            PerformParseOrder(dev, AsPiece);
        },
        AMode);
    // The module lives on the heap, so this reference and the pointers held by clock events stay
    // valid when wired grows.
    ScriptedModule& made = *module;
    wired.push_back({dev, std::move(module)});
    ADev = dev;
    return made;
}

ScriptedModule* SimulatedTrx::ModuleOf(const TDevice* ADev) const
{
    for (const Wired& w : wired)
        if (w.dev == ADev)
            return w.module.get();
    return nullptr;
}

void SimulatedTrx::DoSendText(TDevice* ADev, const QString& AsStr)
{
    Trace(ADev, "sent " + Escaped(AsStr));
    // Text for a device without a module is only traced. Each transmission draws its own delay of
    // 0 to 30 ms, and the event holds a plain module pointer, so the clock must not run on after
    // this object is gone.
    ScriptedModule* module = ModuleOf(ADev);
    // The wire itself takes a moment.
    if (module)
        clock.At(clock.NowMs() + qint64(random() % 31), [module, AsStr] { module->Hear(AsStr); });
}

void SimulatedTrx::NoteDialogue(TDevice* ADev, const QString& AsNote)
{
    Trace(ADev, "note " + AsNote);
    if (notes)
        notes(ADev, AsNote);
}

void SimulatedTrx::Trace(TDevice* ADev, const QString& AsLine)
{
    if (trace)
        trace(ADev, AsLine);
}
