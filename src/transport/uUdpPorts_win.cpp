#include "uUdpPorts.h"

// winsock2.h has to come before windows.h, and the IP helper headers after both.
// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
// SIO_UDP_CONNRESET: the Windows SDK declares it in mstcpip.h, MinGW-w64 in mswsock.h.
#include <mstcpip.h>
#include <mswsock.h>
// clang-format on

#include <vector>

qint64 IsPortUsedByProcess(quint16 APort)
{
    ULONG size = 0;
    GetExtendedUdpTable(nullptr, &size, TRUE, AF_INET, UDP_TABLE_OWNER_PID, 0);
    std::vector<char> buffer(size);
    auto* table = reinterpret_cast<MIB_UDPTABLE_OWNER_PID*>(buffer.data());
    if (size == 0 || GetExtendedUdpTable(table, &size, TRUE, AF_INET, UDP_TABLE_OWNER_PID, 0) != NO_ERROR)
        return -1;
    for (DWORD i = 0; i < table->dwNumEntries; ++i)
        if (ntohs(u_short(table->table[i].dwLocalPort)) == APort)
            return table->table[i].dwOwningPid;
    return 0;
}

QString GetProcessPath(qint64 APid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(APid));
    if (!process)
        return QString();
    wchar_t path[MAX_PATH];
    DWORD length = MAX_PATH;
    const bool ok = QueryFullProcessImageNameW(process, 0, path, &length);
    CloseHandle(process);
    return ok ? QString::fromWCharArray(path, int(length)) : QString();
}

bool DisableUdpConnReset(qintptr ASocket)
{
    BOOL report = FALSE;
    DWORD returned = 0;
    return WSAIoctl(SOCKET(ASocket), SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned,
                    nullptr, nullptr) == 0;
}

int EnlargeReceiveBuffer(qintptr ASocket, int ABytes)
{
    setsockopt(SOCKET(ASocket), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&ABytes), sizeof ABytes);
    int granted = 0;
    int length = sizeof granted;
    getsockopt(SOCKET(ASocket), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&granted), &length);
    return granted;
}

bool BroadcastNeedsWildcardListener()
{
    // A socket bound to an interface's address also receives the broadcasts arriving there.
    return false;
}
