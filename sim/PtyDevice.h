#pragma once

#include <QString>

// The converter's end of a pseudo-terminal pair. The simulator keeps a slave descriptor open
// as well: without it, every time the host closes the port the master sees a hang-up and
// polls readable without end.
class PtyDevice
{
public:
    PtyDevice() = default;
    ~PtyDevice();
    PtyDevice(const PtyDevice &) = delete;
    PtyDevice &operator=(const PtyDevice &) = delete;

    // Opens the pair and puts the line in raw mode; false with errorString() on failure.
    bool open();
    QString errorString() const { return error_; }

    int masterFd() const { return master_; }
    QString slavePath() const { return slavePath_; }
    int ptsNumber() const { return pts_; }

    // The slave's speed (termios2, so rates such as 14400 show) and PARODD, as the host set
    // them; PARENB is not kept by a pty.
    bool lineSettings(unsigned &speed, bool &parityOdd) const;

private:
    int master_ = -1;
    int slave_ = -1;
    int pts_ = -1;
    QString slavePath_;
    QString error_;
};
