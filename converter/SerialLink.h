#pragma once

#include "converter/ConverterLink.h"
#include "serial/HostPort.h"
#include "serial/LineSettings.h"
#include "serial/PortName.h"

#include <QByteArray>
#include <QString>

// The host link for the command line: the host port (serial/HostPort.h) whose waits block
// the caller. No event loop runs, so no readiness can go stale: a failed wait with an error
// means a device that went away, which the descriptor confirms.
//
// Contract:
// - open() opens the device at the line settings (8 data bits, 1 stop bit) and discards what
//   came before; on failure errorText() says why in the operator's words and the port stays
//   closed. An open port takes the new settings without being closed, so its lock is held
//   from the first open to the last close.
// - write() hands every byte to the system before it returns; close() and a change of line
//   settings first wait (serial/PortTimings.h) until the system has sent them, so that they
//   do not catch the last frame on its way out.
// - waitForBytes() appends what arrives within timeoutMs (at least one read when bytes are
//   there) and returns at the first bytes or at the time-out.
// - Once the device is gone, write() and waitForBytes() return false, lost() is true and
//   errorText() says what happened; the port is closed.
class SerialLink : public ConverterLink
{
public:
    explicit SerialLink(PortName port);
    ~SerialLink() override;
    SerialLink(const SerialLink &) = delete;
    SerialLink &operator=(const SerialLink &) = delete;

    const PortName &port() const override { return port_; }

    bool open(const LineSettings &settings) override;
    void close() override;
    bool isOpen() const override;
    LineSettings settings() const { return settings_; }

    bool write(const QByteArray &bytes) override;
    bool waitForBytes(QByteArray &into, int timeoutMs) override;
    // Drops whatever has arrived and not been read.
    void discardInput() override;

    bool lost() const { return lost_; }
    QString sharedPortText() const override;
    QString uncheckedPortUsersText() const override;
    QString byPathName() const override;
    QString errorText() const override { return error_; }

private:
    bool loseDevice();

    PortName port_;
    HostPort host_;
    LineSettings settings_;
    bool lost_ = false;
    QString error_;
};
