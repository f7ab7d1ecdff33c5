#include "uPrivilegedBind.h"

// Windows reserves no ports for administrators, so there is nothing a helper could add.
QString DefaultBindHelper()
{
    return QString();
}

TPrivilegedBinding BindPrivilegedUdp(const QHostAddress&, quint16, bool, const QString&)
{
    return TPrivilegedBinding();
}

bool AdoptPrivilegedUdp(QUdpSocket&, const QHostAddress&, quint16, bool, QString*)
{
    return false;
}
