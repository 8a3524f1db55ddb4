/*
 * Provides a ConverterLink without hardware. write() logs each frame's command word, host settings
 * and payload in written, asks the script for the reply and queues it with a due time replyAfterMs
 * ahead. waitForBytes() hands over the queued replies once they are due, and discardInput() drops
 * the ones already due. CommandOf and PayloadOf split a frame at the protocol's lead-in and
 * separator.
 */
#pragma once

#include "converter/ConnectRules.h"
#include "converter/ConverterLink.h"
#include "protocol/Frames.h"
#include "serial/HostSettings.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QList>
#include <QPair>
#include <QThread>

#include <functional>

// The command word of a frame: what follows the lead-in, up to the separator.
inline QByteArray CommandOf(const QByteArray &frame)
{
    const QByteArray rest = frame.mid(protocol::FrameLeadIn().size());
    // Without a separator indexOf gives -1, and left(-1) returns the whole rest.
    return rest.left(rest.indexOf(protocol::FrameSeparator()));
}

// What follows the separator: the setting's bytes.
inline QByteArray PayloadOf(const QByteArray &frame)
{
    const QByteArray rest = frame.mid(protocol::FrameLeadIn().size());
    const qsizetype separator = rest.indexOf(protocol::FrameSeparator());
    return separator < 0 ? QByteArray() : rest.mid(separator + protocol::FrameSeparator().size());
}

// A converter scripted in-process, on a link that keeps real time: each frame written is
// answered by what the script returns for it, `replyAfterMs` later.
class ScriptedLink : public ConverterLink
{
public:
    struct Written {
        QByteArray command;
        HostSettings at;
        QByteArray payload;
    };
    // The answer to the count-th frame of this command word (from 1), written at `at`.
    using Script = std::function<QByteArray(const QByteArray &command, HostSettings at, int count)>;

    explicit ScriptedLink(Script script)
        : script_(std::move(script))
    {
        clock_.start();
    }

    const PortName &port() const override { return port_; }
    bool open(const LineSettings &line) override
    {
        // The host settings are the DetectionOrder entry whose baud rate and parity match the
        // line; the last match wins, and with no match at_ keeps its former value.
        for (const HostSettings candidate : DetectionOrder()) {
            const LineSettings l = LineOf(candidate);
            if (l.baudRate == line.baudRate && l.parity == line.parity)
                at_ = candidate;
        }
        open_ = true;
        ++opens;
        // Replies still queued from before the reopen are dropped.
        pending_.clear();
        return true;
    }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    bool write(const QByteArray &bytes) override
    {
        // written.size() + 1 is the number of this write: with loseAtWrite 3, the third write
        // closes the line and fails, and so does each later one.
        if (!open_ || (loseAtWrite > 0 && written.size() + 1 >= loseAtWrite)) {
            open_ = false;
            return false;
        }
        const QByteArray command = CommandOf(bytes);
        written.append({command, at_, PayloadOf(bytes)});
        int count = 0;
        // count includes the frame just logged, so the first CONNECT gets 1.
        for (const Written &w : written)
            count += w.command == command ? 1 : 0;
        // onWrite runs before the script, so a test can change what answers this very frame.
        if (onWrite)
            onWrite(command);
        const QByteArray reply = script_(command, at_, count);
        if (!reply.isEmpty())
            pending_.append({clock_.elapsed() + replyAfterMs, reply});
        return true;
    }
    bool waitForBytes(QByteArray &into, int timeoutMs) override
    {
        if (!open_)
            return false;
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            while (!pending_.isEmpty() && pending_.first().first <= clock_.elapsed())
                into += pending_.takeFirst().second;
            // Returns true on time-out too, with into empty; it returns false only when the line
            // is closed.
            if (!into.isEmpty() || deadline.hasExpired())
                return true;
            QThread::msleep(5);
        }
    }
    void discardInput() override
    {
        // Replies not yet due stay queued and arrive later.
        while (!pending_.isEmpty() && pending_.first().first <= clock_.elapsed())
            pending_.removeFirst();
    }
    QString errorText() const override { return QStringLiteral("the scripted line went away"); }
    QString sharedPortText() const override { return {}; }

    QByteArrayList commands() const
    {
        QByteArrayList list;
        for (const Written &w : written)
            list << w.command;
        return list;
    }

    QList<Written> written;
    int opens = 0;
    int replyAfterMs = 20;
    int loseAtWrite = 0; // the write with this number (from 1) finds the line gone; 0: never
    std::function<void(const QByteArray &)> onWrite;

private:
    Script script_;
    PortName port_{1, QStringLiteral("/dev/scripted"), QStringLiteral("COM1 (/dev/scripted)")};
    HostSettings at_;
    bool open_ = false;
    QElapsedTimer clock_;
    QList<QPair<qint64, QByteArray>> pending_;
};
