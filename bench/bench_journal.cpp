// The journal's own costs, without a converter: what one unit's reservation and outcome take
// in a file journal and in a PostgreSQL journal (a server of its own, as the tests start it),
// and a reservation in a file journal of 100 and of 100,000 lines, read whole each time as
// before and read on from where it stopped as now, each with its peak memory (a child process
// each). Goal: a reservation at 100,000 lines costs at most twice one at 100 lines, and the
// memory does not grow with the journal.
//
// Run through scripts/bench.sh.
#include "PostgresServer.h"

#include "journal/DatabaseJournal.h"
#include "journal/FileJournal.h"
#include "journal/JournalLines.h"
#include "journal/NextValue.h"
#include "line/FinishedUnits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int units = 30;

const QByteArray After = R"({"converter_ip": "10.0.0.1", "gateway": "10.0.0.254", "subnet_mask": "255.255.255.0", )"
                         R"("server_ip": "10.0.0.2", "local_port": 23, "server_port": 9000, "reset_minutes": 0, )"
                         R"("mac": "02-00-00-00-00-10", "protocol": "TCP", "baud_rate": 9600, "parity": "None", )"
                         R"("client_mode": false, "device_id": "3915"})";

QByteArray Reserved(JournalStore &journal, qint64 &number)
{
    QByteArray line;
    journal.update([&](const JournalContents &contents) {
        // What provision asks of the journal for each unit.
        (void)FinishedUnitReporting(contents, ReportOfJsonObject(QJsonDocument::fromJson(After).object()));
        const HandedOut handedOut = HandedOutOf(contents, QStringLiteral("converter_ip"), SequenceKind::Ipv4);
        const quint64 next = NextInSequence(*SequenceNumberOf(SequenceKind::Ipv4, QStringLiteral("10.0.0.1")), handedOut);
        number = contents.highestUnit + 1;
        line = ReservedLine({number, QStringLiteral("COM1"), QStringLiteral("3915"), QStringLiteral("bench")},
                            {{QStringLiteral("converter_ip"), *SequenceTextOf(SequenceKind::Ipv4, next)}},
                            {QStringLiteral("converter_ip")}, QDateTime::currentDateTime());
        return line;
    });
    return line;
}

// The median of `units` reservations and outcomes, in ms.
QPair<double, double> UnitCosts(JournalStore &journal)
{
    QList<double> reservations;
    QList<double> outcomes;
    for (int i = 0; i < units; ++i) {
        QElapsedTimer clock;
        clock.start();
        qint64 number = 0;
        Reserved(journal, number);
        reservations << double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        journal.append(DoneLine({number, QStringLiteral("COM1"), QStringLiteral("3915"), QStringLiteral("bench")}, After,
                                After, QDateTime::currentDateTime()));
        outcomes << double(clock.nsecsElapsed()) / 1e6;
    }
    std::sort(reservations.begin(), reservations.end());
    std::sort(outcomes.begin(), outcomes.end());
    return {reservations[units / 2], outcomes[units / 2]};
}

void WriteJournal(const QString &path, int lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QDateTime time = QDateTime::currentDateTime();
    for (int unit = 1; unit <= lines / 2; ++unit) {
        const JournalUnit head{unit, QStringLiteral("COM1"), QStringLiteral("3915"), QStringLiteral("bench")};
        file.write(ReservedLine(head, {{QStringLiteral("converter_ip"), *SequenceTextOf(SequenceKind::Ipv4, 0x0A000000u + unit)}},
                                {QStringLiteral("converter_ip")}, time));
        file.write(DoneLine(head, After, After, time));
    }
}

// Runs `work` in a child process; its printed figure and peak memory (MB).
double InChild(const std::function<double()> &work, long &peakMb)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        const double ms = work();
        (void)::write(pipe[1], &ms, sizeof ms);
        ::_exit(0);
    }
    ::close(pipe[1]);
    double ms = -1;
    (void)::read(pipe[0], &ms, sizeof ms);
    ::close(pipe[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    peakMb = usage.ru_maxrss / 1024;
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("journal costs, median of %d units; times in ms, memory the process's peak\n\n", units);

    double before[2] = {};
    double now[2] = {};
    const int sizes[2] = {100, 100000};
    for (int i = 0; i < 2; ++i) {
        const QString path = dir.filePath(QStringLiteral("journal%1.jsonl").arg(sizes[i]));
        WriteJournal(path, sizes[i]);
        long beforeMb = 0;
        long nowMb = 0;
        // Before: every reservation read the whole file and kept every line.
        before[i] = InChild([&path] {
            QElapsedTimer clock;
            clock.start();
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            const JournalContents contents = ReadJournal(file.readAll());
            (void)HandedOutOf(contents, QStringLiteral("converter_ip"), SequenceKind::Ipv4);
            return double(clock.nsecsElapsed()) / 1e6;
        }, beforeMb);
        // Now: read once at the start, then only what was appended.
        now[i] = InChild([&path] {
            FileJournal journal(path);
            journal.open();
            JournalContents contents;
            journal.read(contents);
            return UnitCosts(journal).first;
        }, nowMb);
        std::printf("file journal, %6d lines: reservation before %9.2f ms (%4ld MB), now %7.2f ms (%4ld MB)\n", sizes[i],
                    before[i], beforeMb, now[i], nowMb);
    }
    std::printf("  100,000 lines against 100: before %.1f x, now %.1f x; goal 2 x: %s\n\n", before[1] / before[0],
                now[1] / now[0], now[1] <= 2 * now[0] ? "met" : "MISSED");

    {
        FileJournal file(dir.filePath(QStringLiteral("units.jsonl")));
        file.open();
        const QPair<double, double> costs = UnitCosts(file);
        std::printf("file journal:     reservation %7.2f ms, outcome %7.2f ms\n", costs.first, costs.second);
    }
    PostgresServer server;
    if (!server.ready()) {
        std::printf("no PostgreSQL server: %s\n", qPrintable(server.errorString()));
        return 0;
    }
    DatabaseJournal database(server.connection(), QStringLiteral("bench"));
    if (!database.open()) {
        std::printf("%s\n", qPrintable(database.errorText()));
        return 0;
    }
    const QPair<double, double> costs = UnitCosts(database);
    std::printf("database journal: reservation %7.2f ms, outcome %7.2f ms (a local server over its socket)\n", costs.first,
                costs.second);
    return 0;
}
