#pragma once

#include "line/LineEvent.h"

#include <vector>

// Several front ends on one line: each event and message goes to every sink, in order.
class LineSinks : public LineSink
{
public:
    void add(LineSink &sink) { sinks_.push_back(&sink); }
    void event(const LineEvent &event) override
    {
        for (LineSink *sink : sinks_)
            sink->event(event);
    }
    void message(const LineMessage &message) override
    {
        for (LineSink *sink : sinks_)
            sink->message(message);
    }

private:
    std::vector<LineSink *> sinks_;
};
