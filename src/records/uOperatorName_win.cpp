/*
 * Prefers a non-empty USERNAME, then the account name from Windows, else empty text.
 */
#include "uOperatorName.h"

#include <iterator>
#include <windows.h>

QString OperatorName()
{
    const QString user = qEnvironmentVariable("USERNAME");
    if (!user.isEmpty())
        return user;
    wchar_t name[257] = {};
    DWORD size = DWORD(std::size(name));
    // On success size counts the closing null: "anna" gives 5, so 4 characters are kept.
    if (GetUserNameW(name, &size) && size > 0)
        return QString::fromWCharArray(name, int(size) - 1);
    return QString();
}
