#pragma once

#include <QObject>

#include <QTimer>

class Form1;
class QComboBox;

// Keeps the port list in step with the device folder: a COM port whose device appears is
// added, one whose device goes is removed, by the port-presence rules of start-up and without
// opening anything. The selected port stays selected while it is there. While Connect, Read or
// Send runs (the port list is disabled then) the list waits and is brought up to date when
// they end. The log names each port that comes or goes; the first port in a window that had
// none makes Connect usable. Changes before the window's load are left to the load handler's
// own discovery.
class PortListWatch : public QObject
{
    Q_OBJECT
public:
    explicit PortListWatch(Form1 &form);

    // Brings the list up to date now, or as soon as no workflow runs.
    void Update();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool WorkflowRuns() const;

    Form1 &form_;
    // The list itself, for its events: they may come while the window is being destroyed.
    QComboBox *list_;
    QTimer settle_;
    bool pending_ = false;
};

// Starts the watch for the window; the window owns it. The composition root calls this, so
// that the window itself knows nothing of it.
void StartPortListWatch(Form1 &form);
