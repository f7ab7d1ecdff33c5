#pragma once

#include <QString>

// Who runs this program, for a record's operator: the login's user name, or, where no login set
// one (a service, a cron job), the name of the account the process runs under.
QString OperatorName();
