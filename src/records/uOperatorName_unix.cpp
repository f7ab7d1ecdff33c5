/*
 * Prefers a non-empty USER, then the account entry of the real user id, then that id in digits.
 */
#include "uOperatorName.h"

#include <pwd.h>
#include <unistd.h>

QString OperatorName()
{
    const QString user = qEnvironmentVariable("USER");
    if (!user.isEmpty())
        return user;
    if (const struct passwd* account = getpwuid(getuid()))
        return QString::fromLocal8Bit(account->pw_name);
    return QString::number(getuid());
}
