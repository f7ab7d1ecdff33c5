/*
 * Replaces the sending end of a transport by a list: text handed to DoSendText is stored with its
 * device, and nothing answers. The current device is simply the first in the device list, or null
 * when that is empty.
 */
#pragma once

#include "uTRX.h"

#include <QStringList>
#include <utility>
#include <vector>

// A transport without a wire: it records what is sent to which device, and can refuse to stop.
class RecordingTrx : public TTrx
{
public:
    TDevice* AddDevice(const QString& AsMac)
    {
        TDevice* device = Devices().Add();
        device->SetDsMac(AsMac);
        return device;
    }

    TDevice* GetCurrentDev() override { return Devices().Count() ? Devices().GetItem(0) : nullptr; }
    void SetCurrentDev(TDevice*) override {}
    QString GetDevsHint() override { return {}; }
    void SetTrxParam(const TTrxParam&) override {}
    bool GetIsActive() override { return bActive; }
    bool SetIsActive(bool AbActive) override
    {
        // Only stopping can be refused: with bMayStop false, SetIsActive(false) returns false and
        // leaves bActive alone, while SetIsActive(true) still succeeds.
        if (!bMayStop && !AbActive)
            return false;
        bActive = AbActive;
        return true;
    }
    void Search() override {}
    TRichEditCtrl* CreatLogCtrl(TLogSink*) override { return nullptr; }
    void RegisterOnCanStatus(TRcvCanStatusEvent) override {}

    bool bActive = true;
    bool bMayStop = true;
    std::vector<std::pair<TDevice*, QString>> Sent;

protected:
    void DoSendText(TDevice* ADev, const QString& AsStr) override { Sent.emplace_back(ADev, AsStr); }
};
