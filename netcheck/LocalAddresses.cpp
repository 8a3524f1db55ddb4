/*
 * Lists this machine's IPv4 interface addresses that are up, in host byte order. A failing
 * getifaddrs gives an empty list.
 */
#include "netcheck/LocalAddresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

QList<LocalAddress> LocalAddresses()
{
    QList<LocalAddress> addresses;
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return addresses;
    for (const ifaddrs *entry = list; entry != nullptr; entry = entry->ifa_next) {
        // Entries without an address, non-IPv4 entries and interfaces that are down are skipped.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0)
            continue;
        LocalAddress own;
        own.address = ntohl(reinterpret_cast<const sockaddr_in *>(entry->ifa_addr)->sin_addr.s_addr);
        // Without a netmask, mask keeps the value LocalAddress starts with.
        if (entry->ifa_netmask != nullptr)
            own.mask = ntohl(reinterpret_cast<const sockaddr_in *>(entry->ifa_netmask)->sin_addr.s_addr);
        addresses << own;
    }
    ::freeifaddrs(list);
    return addresses;
}
