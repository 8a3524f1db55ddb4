#pragma once

#include "line/LineEvent.h"

#include <QString>

#include <functional>
#include <mutex>

// provision --events: each event as one JSON line, written as it happens. A reader that goes
// away (a closed pipe, a full disk) or stops reading never stops the line: that is said once,
// and the line goes on without the stream.
class EventStream : public LineSink
{
public:
    using Say = std::function<void(const QString &)>;
    // "-" is standard output; a file is appended to (created when missing).
    EventStream(QString target, Say say);
    ~EventStream() override;
    EventStream(const EventStream &) = delete;
    EventStream &operator=(const EventStream &) = delete;

    // False with errorText() when the file cannot be opened.
    bool open();
    QString errorText() const { return error_; }

    void event(const LineEvent &event) override;
    void message(const LineMessage &) override {}

private:
    // Why the whole line could not be written; empty when it was.
    QString writeLine(const QByteArray &line);
    void giveUp(const QString &why);

    QString target_;
    Say say_;
    int fd_ = -1;
    bool broken_ = false;
    QString error_;
    std::mutex mutex_;
};
