#pragma once

#include <QString>

#include <functional>

// What may ask a session to stop, and how the last request is named for the operator. The
// program counts its signals; tests count what they like.
struct StopRequests {
    std::function<int()> count;
    std::function<QString()> text;

    // Requests so far; none where nothing was given to count them.
    int made() const { return count ? count() : 0; }
};
