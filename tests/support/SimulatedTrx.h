#pragma once

#include "BareTrx.h"
#include "ScriptedModule.h"
#include "VirtualClock.h"

#include <functional>
#include <memory>
#include <random>
#include <vector>

// A transport on a virtual clock whose wire leads to scripted modules, one per device: what it
// sends reaches the device's module a moment later, and the module's answers come back as received
// text. Every transmission, received piece and note on the dialogue goes to the trace.
class SimulatedTrx : public BareTrx
{
public:
    using TTrace = std::function<void(TDevice* ADev, const QString& AsLine)>;

    // ARandom draws the wire's delays; both must outlive this.
    SimulatedTrx(VirtualClock& AClock, std::mt19937_64& ARandom);

    // A module on the wire, and its device, ticked, in the device list.
    ScriptedModule& AddModule(quint64 ASeed, ScriptedModule::TMode AMode, TDevice*& ADev);
    ScriptedModule* ModuleOf(const TDevice* ADev) const;
    void SetTrace(TTrace ATrace) { trace = std::move(ATrace); }
    // Notes of the dialogue: a probe sent to a line out of step, say.
    void SetNotes(TTrace ANotes) { notes = std::move(ANotes); }

protected:
    void DoSendText(TDevice* ADev, const QString& AsStr) override;
    void NoteDialogue(TDevice* ADev, const QString& AsNote) override;

private:
    struct Wired
    {
        TDevice* dev;
        std::unique_ptr<ScriptedModule> module;
    };
    void Trace(TDevice* ADev, const QString& AsLine);

    VirtualClock& clock;
    std::mt19937_64& random;
    std::vector<Wired> wired;
    TTrace trace;
    TTrace notes;
};

// Text as one line, its line ends shown.
QString Escaped(const QString& AsText);
