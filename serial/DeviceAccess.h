#pragma once

#include <QString>

// Who may use a device node, and where this user stands: what a refused open is explained by.
struct DeviceAccess {
    QString owner; // user name (or number) of the node; empty when it could not be looked at
    QString group;
    bool groupMayUse = false;     // the group may read and write it
    bool inGroupNow = false;      // this process has the group
    bool inGroupDatabase = false; // the user is a member by the group database: from the next login
};

// Looks at the node (links followed) and at the user's groups.
DeviceAccess DeviceAccessOf(const QString &devicePath);

// What the user is told after "PORT refuses permission": who owns it and what to do. Pure.
QString NoAccessAdvice(const DeviceAccess &access);
