/*
 * Tests provision's live board. Apply folds line events into a Board, and BoardLines renders one
 * row per port plus a totals row, cut to a width. LiveBoard draws those rows to standard error.
 * Screen replays the drawn bytes as a minimal terminal would, and TerminalOnStandardError points
 * this process's standard error at a pseudo-terminal and captures what the view writes. Together
 * they check that many redraws and a narrower terminal leave no stale or over-wide rows.
 */
#include "ctl/shell/BoardRows.h"
#include "ctl/shell/LiveBoard.h"

#include <QTest>

#include <atomic>
#include <mutex>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

// Registered so QList<LineEvent> can be a test data column.
Q_DECLARE_METATYPE(LineEvent)

// provision's live view: the board as the line's events leave it, its rows within the
// terminal's width, and what a real terminal shows after many redraws.
class CtlLiveViewTest : public QObject
{
    Q_OBJECT
private slots:
    void boardFromEvents_data();
    void boardFromEvents();
    void totalsCountEachUnitOnce();
    void rowsFitTheWidth_data();
    void rowsFitTheWidth();
    void terminalKeepsNoStaleRows();
};

namespace {

// Defaults to port COM5, unit 17 and device 3915; each test then sets the fields its kind needs.
LineEvent Event(LineEventKind kind, const QString &port = QStringLiteral("COM5"), qint64 unit = 17)
{
    LineEvent event;
    event.kind = kind;
    event.port = port;
    event.unit = unit;
    event.deviceId = QStringLiteral("3915");
    return event;
}

Board TwoPorts()
{
    // The board's rows follow this order, so COM5's row is BoardLines(...).first() and the totals
    // row is last.
    return NewBoard({{"COM5", "COM5"}, {"/dev/ttyUSB1", "/dev/ttyUSB1"}});
}

// Longer than any width tested, so the failed row must be cut.
const QString LongReason = QStringLiteral(
    "the converter did not answer after RESET within 30 s. All settings and RESET went out: the converter may "
    "have taken them; read it to see.");

// A terminal as tall as needed: what stands on it after the bytes, line by line. It knows the
// few controls the view uses: CR, LF, CSI n A (up), CSI J (erase below), CSI K (erase right),
// and it wraps at `width` as terminals do.
QStringList Screen(const QString &bytes, int width)
{
    // Starts with one empty line so that row 0 exists before anything is written.
    QStringList screen{QString()};
    int row = 0;
    int column = 0;
    // put wraps before it writes, not after. A character in the last column leaves column equal to
    // width, and the move to the next row happens only when another printable character comes. A
    // CR in that state returns to column 0 of the same row.
    const auto put = [&](QChar c) {
        if (column >= width) {
            ++row;
            column = 0;
        }
        while (screen.size() <= row)
            screen << QString();
        QString &line = screen[row];
        // Pads with spaces when the cursor stands past the line's end, for example after CSI K has
        // cut the line short.
        if (line.size() < column)
            line += QString(column - line.size(), QLatin1Char(' '));
        // Overwrites the character at the column rather than inserting one.
        line = line.left(column) + c + line.mid(column + 1);
        ++column;
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const QChar c = bytes[i];
        if (c == QLatin1Char('\r')) {
            column = 0;
        } else if (c == QLatin1Char('\n')) {
            // LF moves down a row but keeps the column; only CR resets it.
            ++row;
            while (screen.size() <= row)
                screen << QString();
        } else if (c == QChar(0x1b) && i + 1 < bytes.size() && bytes[i + 1] == QLatin1Char('[')) {
            // Skips parameter digits and semicolons up to the final byte.
            qsizetype end = i + 2;
            while (end < bytes.size() && (bytes[end].isDigit() || bytes[end] == QLatin1Char(';')))
                ++end;
            // A missing or zero parameter counts as 1, so "ESC[A" moves up one row. "2;3" fails
            // toInt and also gives 1.
            const int n = qMax(1, bytes.mid(i + 2, end - i - 2).toInt());
            const QChar command = end < bytes.size() ? bytes[end] : QChar();
            if (command == QLatin1Char('A')) {
                row = qMax(0, row - n);
            } else if (command == QLatin1Char('J')) {
                // Erases from the cursor to the end of the screen: the current line is cut at the
                // column and every line below is dropped.
                screen[row] = screen[row].left(column);
                screen = screen.mid(0, row + 1);
            } else if (command == QLatin1Char('K')) {
                screen[row] = screen[row].left(column);
            }
            // i lands on the final byte and the loop's ++i steps past it. An unterminated sequence
            // sets i to the end and stops the loop.
            i = end;
        } else {
            put(c);
        }
    }
    // Drops trailing empty lines, so the size counts only rows up to the last one with text.
    while (!screen.isEmpty() && screen.last().isEmpty())
        screen.removeLast();
    return screen;
}

// Standard error of this process on the slave of a pseudo-terminal `columns` wide, as a
// terminal shows it; what arrives on the master is collected.
class TerminalOnStandardError
{
public:
    explicit TerminalOnStandardError(int columns)
    {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        // On any failure the constructor returns with saved_ still -1, so isValid is false and
        // standard error is left as it was.
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            return;
        const int slave = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
        // The width is set on the master before the redirect, so the view's first query of the
        // size already sees columns.
        resize(columns);
        // saved_ keeps the real standard error for restore. After dup2 the slave descriptor is
        // closed, since descriptor 2 now refers to the slave.
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(slave, STDERR_FILENO);
        ::close(slave);
        // The reader drains the master so the view's output does not pile up in the
        // pseudo-terminal, and appends under mutex_. The 20 ms poll timeout lets it notice stop_.
        // A read of zero or an error ends the thread.
        reader_ = std::thread([this] {
            char buffer[4096];
            while (!stop_) {
                pollfd ready{master_, POLLIN, 0};
                if (::poll(&ready, 1, 20) <= 0)
                    continue;
                const ssize_t n = ::read(master_, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                const std::lock_guard<std::mutex> guard(mutex_);
                bytes_.append(buffer, n);
            }
        });
    }
    ~TerminalOnStandardError()
    {
        // restore runs before the master is closed, so the reader is joined before its descriptor
        // goes away.
        restore();
        ::close(master_);
    }
    bool isValid() const { return saved_ >= 0; }
    void resize(int columns)
    {
        struct winsize size {};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = 200;
        ::ioctl(master_, TIOCSWINSZ, &size);
    }
    // Everything the view wrote, once it has all arrived.
    QString bytes()
    {
        // Waits 200 ms for the last writes to reach the master, then restores standard error and
        // joins the reader, so bytes_ is complete and no longer changes while it is read.
        QThread::msleep(200);
        restore();
        const std::lock_guard<std::mutex> guard(mutex_);
        return QString::fromLocal8Bit(bytes_);
    }

private:
    void restore()
    {
        // Runs from both bytes() and the destructor. The second call only sets stop_ and finds the
        // thread already joined.
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
            saved_ = -1;
        }
        stop_ = true;
        if (reader_.joinable())
            reader_.join();
    }
    int master_ = -1;
    int saved_ = -1;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    QByteArray bytes_;
};

} // namespace

void CtlLiveViewTest::boardFromEvents_data()
{
    QTest::addColumn<QList<LineEvent>>("events");
    QTest::addColumn<QString>("row"); // COM5's row after them

    // Each case applies its events in order to a fresh two-port board and compares only COM5's
    // row, at a width of 200 so nothing is cut.
    LineEvent reserved = Event(LineEventKind::Reserved);
    reserved.values = {{"converter_ip", "10.0.0.19"}, {"mac", "02-00-00-00-00-12"}};
    LineEvent writing = Event(LineEventKind::Writing);
    writing.sent = 7;
    writing.total = 12;
    LineEvent restarting = Event(LineEventKind::Restarting);
    restarting.waitedSeconds = 3;
    restarting.timeoutSeconds = 30;
    LineEvent done = Event(LineEventKind::Done);
    done.values = reserved.values;
    LineEvent failed = Event(LineEventKind::Failed);
    failed.status = 5;
    failed.reason = QStringLiteral("no answer");
    // Port-level events carry unit 0.
    LineEvent lost = Event(LineEventKind::PortLost, "COM5", 0);
    lost.reason = QStringLiteral("COM5 went away");
    const LineEvent otherPort = Event(LineEventKind::Writing, "/dev/ttyUSB1");

    // Port names are padded to one width, the longest name plus two spaces: "/dev/ttyUSB1" has 12
    // characters, so names take 14 columns.
    QTest::newRow("nothing yet") << QList<LineEvent>{} << "COM5          starting";
    QTest::newRow("waiting") << QList<LineEvent>{Event(LineEventKind::Waiting, "COM5", 0)} << "COM5          waiting for a unit";
    QTest::newRow("connected") << QList<LineEvent>{Event(LineEventKind::Connected, "COM5", 0)}
                               << "COM5          connected (device 3915)";
    QTest::newRow("reserved") << QList<LineEvent>{reserved} << "COM5          unit 17: reserved (10.0.0.19, 02-00-00-00-00-12)";
    QTest::newRow("writing") << QList<LineEvent>{reserved, writing} << "COM5          unit 17: writing 7 of 12";
    QTest::newRow("restarting") << QList<LineEvent>{restarting} << "COM5          unit 17: restarting 3 of 30 s";
    QTest::newRow("verifying") << QList<LineEvent>{Event(LineEventKind::Verifying)} << "COM5          unit 17: verifying";
    // The done row shows the values carried by the done event.
    QTest::newRow("done") << QList<LineEvent>{writing, done} << "COM5          done (unit 17, 10.0.0.19, 02-00-00-00-00-12)";
    QTest::newRow("failed with its reason") << QList<LineEvent>{failed}
                                            << "COM5          failed (unit 17, exit status 5: no answer)";
    QTest::newRow("passed over") << QList<LineEvent>{Event(LineEventKind::PassedOver)}
                                 << "COM5          unit 17 is done already: not written again";
    // An event for another port leaves COM5's row as it was.
    QTest::newRow("another port's event") << QList<LineEvent>{otherPort} << "COM5          starting";
    QTest::newRow("waiting for the database")
        << QList<LineEvent>{writing, Event(LineEventKind::DatabaseWaiting)} << "COM5          unit 17: waiting for the database";
    // When the database is back, the row shows again what it showed before the wait.
    QTest::newRow("the database back")
        << QList<LineEvent>{done, Event(LineEventKind::DatabaseWaiting), Event(LineEventKind::DatabaseBack)}
        << "COM5          done (unit 17, 10.0.0.19, 02-00-00-00-00-12)";
    QTest::newRow("port lost after done") << QList<LineEvent>{done, lost} << "COM5          port lost: COM5 went away";
    QTest::newRow("port back") << QList<LineEvent>{lost, Event(LineEventKind::PortBack, "COM5", 0),
                                                   Event(LineEventKind::Waiting, "COM5", 0)}
                               << "COM5          waiting for a unit";
    // A control sequence in a unit's text is shown as escaped text, so it cannot move the cursor
    // or clear the screen.
    QTest::newRow("a unit's text is escaped") << QList<LineEvent>{[] {
        LineEvent connected = Event(LineEventKind::Connected, "COM5", 0);
        connected.deviceId = QStringLiteral("39\x1b[2J");
        return connected;
    }()} << "COM5          connected (device 39\\x1b[2J)";
}

void CtlLiveViewTest::boardFromEvents()
{
    QFETCH(QList<LineEvent>, events);
    QFETCH(QString, row);
    Board board = TwoPorts();
    for (const LineEvent &event : events)
        Apply(board, event);
    QCOMPARE(BoardLines(board, 200).first(), row);
}

void CtlLiveViewTest::totalsCountEachUnitOnce()
{
    Board board = TwoPorts();
    LineEvent reserved = Event(LineEventKind::Reserved, "/dev/ttyUSB1", 18);
    reserved.values = {{"converter_ip", "10.0.0.20"}};
    // COM5's done and ttyUSB1's failure each count once. The Gone and Waiting events that follow
    // on COM5 leave both totals at 1. The last converter_ip comes from unit 18's reservation, the
    // latest one.
    for (const LineEvent &event : {Event(LineEventKind::Done), Event(LineEventKind::Failed, "/dev/ttyUSB1", 19), reserved,
                                   Event(LineEventKind::Gone), Event(LineEventKind::Waiting)})
        Apply(board, event);
    QCOMPARE(BoardLines(board, 200).last(), QStringLiteral("done 1, failed 1; last converter_ip 10.0.0.20"));
    // An event with an empty port concerns the whole run and shows on the totals row. DatabaseBack
    // removes that note again.
    LineEvent runWaits = Event(LineEventKind::DatabaseWaiting, QString(), 0);
    Apply(board, runWaits);
    QCOMPARE(BoardLines(board, 200).last(), QStringLiteral("done 1, failed 1; last converter_ip 10.0.0.20; waiting for the database"));
    runWaits.kind = LineEventKind::DatabaseBack;
    Apply(board, runWaits);
    QCOMPARE(BoardLines(board, 200).last(), QStringLiteral("done 1, failed 1; last converter_ip 10.0.0.20"));
}

void CtlLiveViewTest::rowsFitTheWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("80 columns") << 79;
    QTest::newRow("60 columns") << 59;
    QTest::newRow("narrower than a port's name") << 4;
    QTest::newRow("one column") << 1;
}

void CtlLiveViewTest::rowsFitTheWidth()
{
    QFETCH(int, width);
    Board board = TwoPorts();
    LineEvent failed = Event(LineEventKind::Failed);
    failed.status = 5;
    failed.reason = LongReason;
    Apply(board, failed);
    const QStringList lines = BoardLines(board, width);
    // Two port rows plus the totals row at every width, even one column.
    QCOMPARE(lines.size(), 3);
    for (const QString &line : lines)
        QVERIFY2(line.size() <= width, qPrintable(line));
    // Only above 10 columns must the cut row end in an ellipsis (U+2026).
    if (width > 10)
        QVERIFY2(lines.first().endsWith(QChar(0x2026)), qPrintable(lines.first()));
    // Text shorter than the width comes back unchanged.
    QCOMPARE(CutToWidth(QStringLiteral("short"), width + 5), QStringLiteral("short"));
}

// The view drawn into a pseudo-terminal 60 columns wide: after a failure with a reason longer
// than a row, and many redraws, the screen holds each message once and the board once, and no
// row is wider than the terminal. After the terminal narrows to 40, the rows follow.
void CtlLiveViewTest::terminalKeepsNoStaleRows()
{
    // The terminal lives in the inner block, so standard error is restored and the reader stopped
    // before the screen is checked.
    QString bytes;
    {
        TerminalOnStandardError terminal(60);
        QVERIFY(terminal.isValid());
        LiveBoard view(LiveBoard::Mode::Board, {{"COM5", "COM5"}, {"/dev/ttyUSB1", "/dev/ttyUSB1"}});
        // Only the note is expected to stay on screen as its own line; the state message about
        // unit 17 must not.
        view.message({LineMessage::Kind::Note, "COM5", "gateway: 0.0.0.0 -> 10.0.0.254"});
        view.message({LineMessage::Kind::State, "COM5", "unit 17 failed (exit status 5). said by its event"});
        LineEvent failed = Event(LineEventKind::Failed);
        failed.status = 5;
        failed.reason = LongReason;
        view.event(failed);
        // Twelve writing events, each a redraw of the board.
        for (int sent = 1; sent <= 12; ++sent) {
            LineEvent writing = Event(LineEventKind::Writing, "/dev/ttyUSB1", 18);
            writing.sent = sent;
            writing.total = 12;
            view.event(writing);
        }
        // The width drops to 40 and SIGWINCH is raised in this process, so the view's next redraw
        // is expected at the new width.
        terminal.resize(40);
        std::raise(SIGWINCH);
        view.event(Event(LineEventKind::Verifying, "/dev/ttyUSB1", 18));
        view.close();
        bytes = terminal.bytes();
    }
    // Replayed at 60 columns, the width the earlier output was drawn in. The rows of the last
    // redraw must then also be narrower than 40.
    const QStringList screen = Screen(bytes, 60);
    qsizetype com5Rows = 0;
    for (const QString &line : screen) {
        QVERIFY2(line.size() <= 60, qPrintable(line));
        // Counted so that any COM5 row left over from an earlier redraw shows as a second one.
        com5Rows += line.startsWith(QLatin1String("COM5  ")) ? 1 : 0;
    }
    QCOMPARE(screen.size(), 4); // the message, then the board: two ports and the totals
    QCOMPARE(screen.first(), QStringLiteral("COM5: gateway: 0.0.0.0 -> 10.0.0.254"));
    QCOMPARE(com5Rows, 1);
    QVERIFY2(screen[1].startsWith("COM5          failed (unit 17"), qPrintable(screen[1]));
    QVERIFY2(screen[1].endsWith(QChar(0x2026)), qPrintable(screen[1]));
    QCOMPARE(screen[2], QStringLiteral("/dev/ttyUSB1  unit 18: verifying"));
    for (const QString &line : screen.mid(1))
        QVERIFY2(line.size() < 40, qPrintable(line));
}

QTEST_GUILESS_MAIN(CtlLiveViewTest)
#include "tst_ctl_liveview.moc"
