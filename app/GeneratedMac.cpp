/*
 * Hands the app the MAC text the protocol layer builds.
 */
#include "app/GeneratedMac.h"

#include "protocol/GeneratedMac.h"

QString MacTextFor(const QDateTime &localTime)
{
    return protocol::GeneratedMacText(localTime);
}
