/*
 * Runs a thread that plays the converter on the pty master. It collects the bytes written by the
 * code under test and answers each CONNECT or IPCONFIG frame it finds with what the script
 * returns. While flooding_ is set, it also writes 4096-byte chunks whenever the master has room.
 * The frame counters are shared with the test thread under mutex_.
 */
#include "ScriptedConverter.h"

#include "protocol/Frames.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

ScriptedConverter::ScriptedConverter(Script script)
    : script_(std::move(script))
{
    // Without a valid pty no thread starts, and the destructor then finds nothing joinable.
    if (pty_.isValid())
        thread_ = std::thread([this] { run(); });
}

ScriptedConverter::~ScriptedConverter()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

int ScriptedConverter::frames(const QByteArray &command) const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return command == "CONNECT" ? connects_ : ipconfigs_;
}

void ScriptedConverter::answerFrames(QByteArray &pending)
{
    const QByteArray connect = protocol::ConnectFrame();
    const QByteArray ipconfig = protocol::IpconfigFrame();
    for (;;) {
        const qsizetype c = pending.indexOf(connect);
        const qsizetype i = pending.indexOf(ipconfig);
        if (c < 0 && i < 0)
            break;
        const bool isConnect = c >= 0 && (i < 0 || c < i);
        // Everything up to the end of the earlier frame is dropped, including any unknown bytes
        // before it; after the loop only the last 64 bytes are kept, so the start of a frame split
        // over reads can still match after the next read.
        pending.remove(0, (isConnect ? c + connect.size() : i + ipconfig.size()));
        int count = 0;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            count = isConnect ? ++connects_ : ++ipconfigs_;
        }
        const Answer answer = script_(isConnect ? QByteArray("CONNECT") : QByteArray("IPCONFIG"), count);
        if (!answer.bytes.isEmpty())
            pty_.write(answer.bytes);
        if (answer.flood)
            flooding_ = true;
    }
    // Other frames are not answered; a frame split over reads stays.
    if (pending.size() > 64)
        pending = pending.right(64);
}

void ScriptedConverter::run()
{
    const QByteArray chunk(4096, 'x');
    QByteArray pending;
    while (!stop_) {
        // POLLOUT is asked for only while flooding, so an idle master does not keep waking the
        // loop.
        pollfd p{pty_.masterFd(), short(POLLIN | (flooding_ ? POLLOUT : 0)), 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        if (p.revents & POLLIN) {
            char buffer[4096];
            const ssize_t n = ::read(pty_.masterFd(), buffer, sizeof buffer);
            if (n > 0) {
                pending.append(buffer, n);
                answerFrames(pending);
            }
        }
        if (flooding_ && (p.revents & POLLOUT)) {
            const ssize_t n = ::write(pty_.masterFd(), chunk.constData(), size_t(chunk.size()));
            if (n > 0)
                flooded_ += n;
        }
        // Without a reader the master reports a hang-up until one opens the slave again.
        if ((p.revents & POLLHUP) && !(p.revents & POLLIN))
            ::usleep(5000);
    }
}
