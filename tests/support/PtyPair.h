#pragma once

#include <QByteArray>
#include <QString>

// A real pseudo-terminal for tests: the code under test opens the slave by path (or through
// a link), the test plays the device on the master side.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return masterFd_ >= 0; }
    int masterFd() const { return masterFd_; }
    QString slavePath() const { return slavePath_; }

    // Creates a symbolic link at linkPath that points at the slave.
    bool linkAs(const QString &linkPath) const;

    // Writes all bytes to the master (the device speaking). Gives up after 30 s in all, a
    // bound for a reader that stopped, not for a slow machine.
    bool write(const QByteArray &bytes) const;
    // Reads whatever arrives on the master until nothing more came for quietMs, or until
    // timeoutMs has passed in all. Returns what was read.
    QByteArray readFor(int timeoutMs, int quietMs = 100) const;
    // Reads until at least `count` bytes arrived or timeoutMs passed.
    QByteArray readAtLeast(int count, int timeoutMs) const;
    // Waits until bytes written to the master wait on the slave's side, unread, as a poll of
    // the slave would see them. Reads nothing. False on time-out.
    bool waitUntilSlaveReadable(int timeoutMs) const;

    // The slave's line settings as the master sees them (speed via termios2, so custom rates
    // show). Parity enable is not visible on a pty; PARODD is.
    struct LineSettings {
        unsigned speed = 0;
        bool parityOdd = false;
        int dataBits = 0;
        bool twoStopBits = false;
    };
    LineSettings slaveSettings() const;

    // The device goes away: the master is closed, the slave's reads fail.
    void closeMaster();

private:
    int masterFd_ = -1;
    QString slavePath_;
};
