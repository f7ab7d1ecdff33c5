#pragma once

class ISubject_Renova;

// Opens the upgrade server's ports. When it cannot, the command ends with an error that names the
// ports and the reason.
void StartUpgradeServer(ISubject_Renova& AServer);
