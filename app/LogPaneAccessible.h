#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// Screen readers read the log pane through Qt's accessible text interface, as they would a
// read-only plain-text box. Installed as a factory by the first LogPane.
QAccessibleInterface *LogPaneAccessibleFactory(const QString &className, QObject *object);
