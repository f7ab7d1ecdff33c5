#pragma once

class ISubject_Renova;
class TConsoleLogSink;

// Opens the upgrade server's ports. When it cannot, the command ends with an error that names the
// ports and the reason the server logged to ALog.
void StartUpgradeServer(ISubject_Renova& AServer, const TConsoleLogSink& ALog);
