#pragma once

#include <QString>

// Where the converter's jobs tell what they do: lines for the operator, a long wait's progress,
// and the stages of a write, which a front end may show in its own way. A shell prints them; the
// provisioning line turns them into its events.
class Narration
{
public:
    virtual ~Narration() = default;

    // One line for the operator.
    virtual void message(const QString &text) = 0;
    // Step `done` of `total` of a long wait (detection, the restart): `text` says where it is.
    virtual void step(int done, int total, const QString &text) = 0;
    // The wait that step() showed is over.
    virtual void finish() {}

    // The stages of a write, typed, for a view that shows them rather than the lines.
    // `sent` frames of `total` are out.
    virtual void writing(int /*sent*/, int /*total*/) {}
    // The restart wait: `waitedSeconds` of at most `timeoutSeconds`.
    virtual void restarting(int /*waitedSeconds*/, int /*timeoutSeconds*/) {}
    // The converter answered after its restart; its settings are read back.
    virtual void verifying() {}
    // A step of the network check begins ("TCP connection to ...").
    virtual void checkingNetwork(const QString & /*step*/) {}
};
