/*
 * Wraps the host port for the command line and turns each failure into operator text kept in
 * error_. open() keeps an open port when reconfigure() succeeds; otherwise it closes, clears lost_
 * and error_, and opens anew. When a write or a wait finds the device gone, loseDevice() stores
 * the loss text, closes the port and makes that call return false.
 */
#include "converter/SerialLink.h"

#include "serial/OpenFailure.h"
#include "serial/PortUsers.h"
#include "serial/StableNames.h"

namespace {

QString FailureText(const PortName &port, const OpenFailure &failure)
{
    // A numbered port is named with its number and device path unless the failure is NoSuchPort;
    // that case and any port without a number use the label.
    if (port.number > 0 && failure.cause != OpenFailure::Cause::NoSuchPort)
        return OpenFailureText(port.number, port.devicePath, failure);
    return OpenFailureText(port.label, failure);
}

} // namespace

SerialLink::SerialLink(PortName port)
    : port_(std::move(port))
{
}

SerialLink::~SerialLink()
{
    // Drains what was written before the port goes, as close() does.
    host_.close();
}

bool SerialLink::open(const LineSettings &settings)
{
    // Closing lets go of the lock file, and another program could take the port in the gap:
    // an open port takes the new settings where it stands.
    if (host_.isOpen() && host_.reconfigure(settings)) {
        settings_ = settings;
        return true;
    }
    close();
    settings_ = settings;
    lost_ = false;
    error_.clear();
    if (port_.devicePath.isEmpty()) {
        error_ = FailureText(port_, {OpenFailure::Cause::NoSuchPort, {}});
        return false;
    }
    if (const auto failure = host_.open(port_.devicePath, settings, port_.label)) {
        error_ = FailureText(port_, *failure);
        return false;
    }
    return true;
}

void SerialLink::close()
{
    host_.close();
}

bool SerialLink::isOpen() const
{
    return host_.isOpen();
}

bool SerialLink::write(const QByteArray &bytes)
{
    if (!host_.isOpen())
        return false;
    // A failed write returns false through loseDevice(), which marks the link lost.
    return host_.write(bytes) || loseDevice();
}

bool SerialLink::waitForBytes(QByteArray &into, int timeoutMs)
{
    if (!host_.isOpen())
        return false;
    // A wait that times out on a live device still reaches readAll(), appends whatever is there,
    // possibly nothing, and returns true.
    if (!host_.waitForInput(timeoutMs) && host_.lost())
        return loseDevice();
    into += host_.readAll();
    return true;
}

void SerialLink::discardInput()
{
    host_.discardInput();
}

bool SerialLink::loseDevice()
{
    lost_ = true;
    error_ = host_.lossText(LossTextEnding::AtReason);
    host_.close();
    return false;
}

QString SerialLink::sharedPortText() const
{
    return SharedPortText(ShownName(port_), OtherProcessesUsing(port_.devicePath));
}

QString SerialLink::uncheckedPortUsersText() const
{
    return UncheckedProcessesText(ShownName(port_), FindPortUsers(port_.devicePath).unchecked);
}

QString SerialLink::byPathName() const
{
    return StableNamesOf(port_.devicePath).byPath;
}
