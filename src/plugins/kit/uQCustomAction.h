#pragma once

#include "uPluginKitGlobal.h"

class TQParams;

// The one operation through which a host passes messages to a service: a request and, when the
// caller wants an answer, a result list to fill.
class TARVO_PLUGINKIT_EXPORT IQCustomAction
{
public:
    virtual ~IQCustomAction();
    virtual void DoAction(const TQParams& AParams, TQParams* AResult) = 0;
};
