#pragma once

#include "netcheck/NetworkPlan.h"

#include <QList>

// The IPv4 addresses of this machine's interfaces that are up, with their masks.
QList<LocalAddress> LocalAddresses();
