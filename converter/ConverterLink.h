#pragma once

#include "serial/LineSettings.h"
#include "serial/PortName.h"

#include <QByteArray>
#include <QString>

// The converter's serial line as the session uses it; SerialLink is the real one.
//
// Contract:
// - open() sets the line (an open line takes the new settings where it stands) and discards
//   what came before; false with errorText() when the line cannot be had.
// - write() hands every byte to the line before it returns; false once the line is lost.
// - waitForBytes() appends what arrives within timeoutMs and returns at the first bytes or at
//   the time-out; false once the line is lost, with errorText() saying how.
// - discardInput() drops what has arrived and not been read.
class ConverterLink
{
public:
    virtual ~ConverterLink() = default;

    virtual const PortName &port() const = 0;
    virtual bool open(const LineSettings &settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool write(const QByteArray &bytes) = 0;
    virtual bool waitForBytes(QByteArray &into, int timeoutMs) = 0;
    virtual void discardInput() = 0;
    virtual QString errorText() const = 0;
    // "COM1 is also open in …" when another program has the device open too; empty otherwise.
    virtual QString sharedPortText() const = 0;
    // That processes of other users could not be looked at for the port, how many; empty
    // when all could be (root) or none could hold it.
    virtual QString uncheckedPortUsersText() const { return {}; }
    // The port's name under /dev/serial/by-path (its USB socket); empty when it has none.
    virtual QString byPathName() const { return {}; }
};
