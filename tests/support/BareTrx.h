#pragma once

#include "uTRX.h"

// A transport without a wire of its own, for tests that play the wire through DoSendText: the
// window's other operations answer as an open transport with its first device current.
class BareTrx : public TTrx
{
public:
    using TTrx::TTrx;

    TDevice* GetCurrentDev() override { return Devices().Count() ? Devices().GetItem(0) : nullptr; }
    void SetCurrentDev(TDevice*) override {}
    QString GetDevsHint() override { return {}; }
    void SetTrxParam(const TTrxParam&) override {}
    bool GetIsActive() override { return true; }
    bool SetIsActive(bool) override { return true; }
    void Search() override {}
    TRichEditCtrl* CreatLogCtrl(TLogSink*) override { return nullptr; }
    void RegisterOnCanStatus(TRcvCanStatusEvent) override {}
};
