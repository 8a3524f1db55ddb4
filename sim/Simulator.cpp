/*
 * Ties the simulated converter together. Bytes from the pty's master end go to FrameParser, and
 * each frame is judged against the host's current line settings. Replies are queued as timed
 * pieces that PacedLine writes back at the line rate, and bytes outside any frame travel to and
 * from NetworkSide. Two states silence the unit: restarting after RESET until a timer applies the
 * configured speed and parity, and absent after a control-pipe replace until a fresh unit arrives.
 * start opens the pty, frame log, link and control pipe in that order, then begins reading and
 * takes the network role.
 */
#include "Simulator.h"

#include "ControlCommand.h"
#include "ptyreport/ReportChannel.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a line at the wrong speed makes of a reply: as many bytes, none of them ASCII, so
// that no text test on the host can match them.
QByteArray Garbled(const QByteArray &reply)
{
    QByteArray bytes(reply.size(), '\0');
    for (qsizetype i = 0; i < reply.size(); ++i)
        bytes[i] = char(0x80 | ((qsizetype(quint8(reply.at(i))) * 7 + i) & 0x7f));
    return bytes;
}

// Where every command frame begins: bytes with it are command traffic, not data.
constexpr char leadInStart[] = "\r\n%";

} // namespace

Simulator::Simulator(const SimOptions &options, QObject *parent)
    : QObject(parent)
    , options_(options)
    , state_(options.initial)
{
    restartTimer_.setSingleShot(true);
    connect(&restartTimer_, &QTimer::timeout, this, &Simulator::finishRestart);
    line_.setPaceMs(options.paceMs);
    pieceTimer_.setSingleShot(true);
    pieceTimer_.setTimerType(Qt::PreciseTimer);
    connect(&pieceTimer_, &QTimer::timeout, this, &Simulator::sendNextPiece);
    absentTimer_.setSingleShot(true);
    connect(&absentTimer_, &QTimer::timeout, this, &Simulator::arriveNewUnit);
    if (!options.netAddress.isEmpty())
        network_.setBindAddress(QHostAddress(options.netAddress));
    connect(&network_, &NetworkSide::received, this, &Simulator::passToSerial);
}

Simulator::~Simulator()
{
    if (controlFd_ >= 0)
        ::close(controlFd_);
    if (controlMade_)
        ::unlink(QFile::encodeName(options_.controlPath).constData());
    removeOwnLink();
    // reportPath is empty when no report directory was found or the pty number is unknown, and
    // then there is nothing to remove.
    if (!reportPath().isEmpty())
        QFile::remove(reportPath());
}

bool Simulator::start()
{
    if (!pty_.open()) {
        error_ = pty_.errorString();
        return false;
    }
    if (!options_.framesPath.isEmpty() && !log_.open(options_.framesPath, error_))
        return false;

    reportDir_ = options_.reportDir;
    if (reportDir_.isEmpty()) {
        char dir[4096];
        // A return of 0 means the directory name was written. Otherwise reportDir_ stays empty and
        // no report is ever read.
        if (vx3915_report_dir(dir, sizeof dir) == 0)
            reportDir_ = QString::fromLocal8Bit(dir);
    }
    // A report left by the pty's previous owner would describe someone else's line.
    if (!reportPath().isEmpty())
        QFile::remove(reportPath());

    if (!options_.linkPath.isEmpty()) {
        const QFileInfo existing(options_.linkPath);
        // Only an existing symbolic link may be replaced; a regular file or a directory at the
        // path makes start fail.
        if (existing.exists() && !existing.isSymLink()) {
            error_ = QStringLiteral("%1 exists and is not a symbolic link; not replacing it").arg(options_.linkPath);
            return false;
        }
        const QByteArray link = QFile::encodeName(options_.linkPath);
        // The link is made as PATH.new and renamed over PATH, so the name switches in one step.
        // The temporary is removed before the attempt and again after a failure.
        const QByteArray temporary = link + ".new";
        ::unlink(temporary.constData());
        if (::symlink(QFile::encodeName(pty_.slavePath()).constData(), temporary.constData()) != 0
            || ::rename(temporary.constData(), link.constData()) != 0) {
            error_ = QStringLiteral("cannot link %1 to %2: %3")
                         .arg(options_.linkPath, pty_.slavePath(), QString::fromLocal8Bit(std::strerror(errno)));
            ::unlink(temporary.constData());
            return false;
        }
        linked_ = true;
    }

    if (!options_.controlPath.isEmpty() && !openControl())
        return false;

    line_.setDescriptor(pty_.masterFd());
    readable_ = new QSocketNotifier(pty_.masterFd(), QSocketNotifier::Read, this);
    connect(readable_, &QSocketNotifier::activated, this, &Simulator::readHost);
    startNetwork();
    return true;
}

void Simulator::startNetwork()
{
    if (!options_.noNetwork)
        network_.takeRole(state_);
}

void Simulator::passToSerial(const QByteArray &bytes)
{
    if (options_.dropNetworkData || absent_ || restarting_)
        return;
    // What the unit sends at its own speed is garbage to a host at another one.
    const HostLine line = currentHostLine();
    // The unit runs at its active indices, which can differ from the configured ones until a
    // restart. Bytes for a host at other settings are garbled rather than dropped.
    const bool understood = Understands(line, SpeedList[size_t(state_.activeSpeedIndex)], state_.activeParityIndex);
    // Parity index 0 is taken as no parity, giving 10 bits per byte; any other index gives 11.
    const int bitsPerByte = state_.activeParityIndex == 0 ? 10 : 11;
    line_.send(understood ? bytes : Garbled(bytes), SpeedList[size_t(state_.activeSpeedIndex)], bitsPerByte);
}

void Simulator::passToNetwork(const QByteArray &bytes, const HostLine &line)
{
    if (absent_ || restarting_)
        return;
    const bool understood = Understands(line, SpeedList[size_t(state_.activeSpeedIndex)], state_.activeParityIndex);
    network_.sendFromSerial(understood ? bytes : Garbled(bytes));
}

QString Simulator::reportPath() const
{
    if (reportDir_.isEmpty() || pty_.ptsNumber() < 0)
        return {};
    return reportDir_ + QStringLiteral("/pts") + QString::number(pty_.ptsNumber());
}

void Simulator::removeOwnLink()
{
    if (!linked_)
        return;
    linked_ = false;
    // Only our own link: someone may have pointed the name elsewhere meanwhile.
    if (QFileInfo(options_.linkPath).symLinkTarget() == pty_.slavePath())
        QFile::remove(options_.linkPath);
}

bool Simulator::openControl()
{
    const QByteArray path = QFile::encodeName(options_.controlPath);
    // mkfifo fails if the path already exists, so a leftover pipe stops start. controlMade_ is set
    // only afterwards, so the destructor unlinks only a pipe made here.
    if (::mkfifo(path.constData(), 0600) != 0) {
        error_ = QStringLiteral("cannot make the control pipe %1: %2")
                     .arg(options_.controlPath, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    controlMade_ = true;
    // Open for writing too, so that a writer closing it never leaves an endless end of file.
    controlFd_ = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (controlFd_ < 0) {
        error_ = QStringLiteral("cannot open the control pipe %1: %2")
                     .arg(options_.controlPath, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    controlReadable_ = new QSocketNotifier(controlFd_, QSocketNotifier::Read, this);
    connect(controlReadable_, &QSocketNotifier::activated, this, &Simulator::readControl);
    return true;
}

void Simulator::readControl()
{
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(controlFd_, buffer, sizeof buffer);
        // The descriptor is non-blocking, so the loop ends once the pipe is drained.
        if (n <= 0)
            break;
        controlInput_.append(buffer, n);
    }
    // A line longer than any command is nobody's command.
    if (controlInput_.size() > 4096 && !controlInput_.contains('\n'))
        controlInput_.clear();
    // Each complete line is cut off and parsed, while a trailing partial line waits in
    // controlInput_ for more bytes. Bad lines are reported on stderr and skipped.
    for (qsizetype lf = controlInput_.indexOf('\n'); lf >= 0; lf = controlInput_.indexOf('\n')) {
        const QByteArray line = controlInput_.left(lf);
        controlInput_.remove(0, lf + 1);
        QString error;
        if (const std::optional<ReplaceCommand> command = ParseControlLine(line, error))
            replaceUnit(command->absentMs, command->deviceId);
        else
            std::fprintf(stderr, "vx3915-sim: %s\n", qPrintable(error));
    }
}

void Simulator::replaceUnit(int absentMs, const QString &deviceId)
{
    // The old unit is unplugged: what it was saying or doing ends here.
    absent_ = true;
    // Queued pieces, the paced line and any pending restart are dropped, and the restart flag is
    // cleared because absence now covers the silence.
    outgoing_.clear();
    pieceTimer_.stop();
    line_.clear();
    restartTimer_.stop();
    restarting_ = false;
    // The next unit starts from ConverterState's defaults. Only its device id comes from the
    // command, or else from NextDeviceId of the old one.
    nextUnit_ = ConverterState{};
    nextUnit_.deviceId = deviceId.isEmpty() ? NextDeviceId(state_.deviceId) : deviceId;
    network_.stop();
    absentTimer_.start(absentMs);
}

void Simulator::arriveNewUnit()
{
    state_ = nextUnit_;
    // Reset so that a frame half received by the old unit cannot complete for the new one.
    parser_.reset();
    absent_ = false;
    startNetwork();
}

void Simulator::readHost()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pty_.masterFd(), buffer, sizeof buffer);
        if (n <= 0)
            break;
        const QByteArray bytes(buffer, n);
        // Recorded before feeding, so bytes that finish a frame begun in an earlier read are not
        // taken for data.
        const bool inFrame = parser_.pendingSize() > 0;
        const QList<ReceivedFrame> frames = parser_.feed(bytes);
        for (const ReceivedFrame &frame : frames)
            handle(frame);
        // In data mode, what is no part of a command goes out on the network.
        if (!inFrame && frames.isEmpty() && parser_.pendingSize() == 0 && !bytes.contains(leadInStart))
            passToNetwork(bytes, currentHostLine());
    }
}

HostLine Simulator::currentHostLine() const
{
    unsigned speed = 0;
    bool parityOdd = false;
    pty_.lineSettings(speed, parityOdd);
    HostLine fromPty = PtyLine(speed, parityOdd);
    const QString path = reportPath();
    // A report is read only when its directory passes vx3915_report_dir_usable and the file opens;
    // otherwise the pty's view alone is used. At most 256 bytes are read.
    if (path.isEmpty() || !vx3915_report_dir_usable(QFile::encodeName(reportDir_).constData(), 0))
        return fromPty;
    QFile report(path);
    if (!report.open(QIODevice::ReadOnly))
        return fromPty;
    return CombinedLine(fromPty, report.read(256));
}

void Simulator::handle(const ReceivedFrame &frame)
{
    const HostLine line = currentHostLine();
    if (absent_) {
        log_.write(frame, line, "absent");
        return;
    }
    if (restarting_) {
        log_.write(frame, line, "restarting");
        return;
    }
    // Matching is checked before the command is looked up, so a host at the wrong settings cannot
    // learn whether a command exists. With --garbage it gets a garbled report for IPCONFIG and a
    // garbled "connect ok" for anything else.
    const bool understood = Understands(line, SpeedList[size_t(state_.activeSpeedIndex)], state_.activeParityIndex);
    if (!understood) {
        log_.write(frame, line, "mismatch");
        if (options_.garbageOnMismatch)
            answer(Garbled(frame.command == "IPCONFIG" ? ReportText(state_) : QByteArray("connect ok")));
        return;
    }
    if (!frame.known) {
        log_.write(frame, line, "unknown");
        return;
    }
    log_.write(frame, line, "understood");

    // RESET sends no reply. Every other known command goes to ApplySetting, and its reply is sent
    // unless it is empty.
    if (frame.command == "CONNECT")
        answer("connect ok");
    else if (frame.command == "IPCONFIG")
        answer(ReportText(state_, options_.okInReport));
    else if (frame.command == "RESET")
        beginRestart();
    else
        answer(ApplySetting(state_, frame.command, frame.payload));
}

void Simulator::answer(const QByteArray &reply)
{
    if (options_.mute || reply.isEmpty())
        return;
    // Splits the reply into at most replyPieces pieces of rounded-up equal size; for example, 10
    // bytes in 3 pieces gives size 4 and pieces of 4, 4 and 2. The first piece waits replyDelayMs
    // and each later one piecePauseMs.
    const qsizetype pieces = qMin<qsizetype>(options_.replyPieces, reply.size());
    const qsizetype size = (reply.size() + pieces - 1) / pieces;
    for (qsizetype at = 0, i = 0; at < reply.size(); at += size, ++i)
        outgoing_.enqueue({i == 0 ? options_.replyDelayMs : options_.piecePauseMs, reply.mid(at, size)});
    // If pieces of an earlier reply are still queued, the running timer carries on and the new
    // pieces follow them.
    if (!pieceTimer_.isActive())
        pieceTimer_.start(outgoing_.head().delayMs);
}

void Simulator::sendNextPiece()
{
    if (outgoing_.isEmpty())
        return;
    // Start, eight data bits, the parity bit when there is one, one stop bit.
    const int bitsPerByte = state_.activeParityIndex == 0 ? 10 : 11;
    line_.send(outgoing_.dequeue().bytes, SpeedList[size_t(state_.activeSpeedIndex)], bitsPerByte);
    if (!outgoing_.isEmpty())
        pieceTimer_.start(outgoing_.head().delayMs);
}

void Simulator::beginRestart()
{
    // A restarting converter forgets what it was about to say and hears nothing.
    restarting_ = true;
    network_.stop();
    outgoing_.clear();
    pieceTimer_.stop();
    line_.clear();
    // With --never-restart the timer is never started, so the unit stays silent until a replace
    // command clears restarting_.
    if (!options_.neverRestarts)
        restartTimer_.start(options_.restartMs);
}

void Simulator::finishRestart()
{
    // Speed and parity changed by commands take effect only here, at the end of a restart.
    state_.activeSpeedIndex = state_.speedIndex;
    state_.activeParityIndex = state_.parityIndex;
    parser_.reset();
    restarting_ = false;
    startNetwork();
}
