#include "serial/OutsideFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(OutsideFile::State)

namespace {

constexpr qsizetype AtMost = 16;

// The rules each kind of caller reads with.
OutsideFileRules RulesOf(const QString &caller)
{
    if (caller == QLatin1String("window"))
        return {.atMost = AtMost, .followLinks = true};
    if (caller == QLatin1String("ctl"))
        return {.atMost = AtMost, .followLinks = true, .readStreams = true, .dashIsStandardInput = true};
    return {.atMost = AtMost}; // a lock file, sysfs, /proc
}

bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// One reader for every file from outside the program, with the rules of whoever named it.
class OutsideFileTest : public QObject
{
    Q_OBJECT
private slots:
    void eachCallerReadsWithItsRules_data();
    void eachCallerReadsWithItsRules();
    void fifoIsReadToItsWritersEnd();
};

void OutsideFileTest::eachCallerReadsWithItsRules_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("caller");
    QTest::addColumn<OutsideFile::State>("state");
    QTest::addColumn<QByteArray>("bytes");
    using State = OutsideFile::State;
    const QByteArray full(AtMost, 'x');
    QTest::newRow("a file at the bound") << "full" << "lock" << State::Read << full;
    QTest::newRow("a file past the bound") << "over" << "lock" << State::TooLarge << QByteArray();
    QTest::newRow("a file past the bound, ctl") << "over" << "ctl" << State::TooLarge << QByteArray();
    QTest::newRow("link to a file, named by others") << "link" << "lock" << State::NotRegular << QByteArray();
    QTest::newRow("link to a file, window") << "link" << "window" << State::Read << full;
    QTest::newRow("link to a file, ctl") << "link" << "ctl" << State::Read << full;
    QTest::newRow("FIFO without writer, named by others") << "fifo" << "lock" << State::NotRegular << QByteArray();
    QTest::newRow("FIFO without writer, window") << "fifo" << "window" << State::NotRegular << QByteArray();
    QTest::newRow("link to /dev/zero, named by others") << "zerolink" << "lock" << State::NotRegular << QByteArray();
    QTest::newRow("/dev/zero, window") << "/dev/zero" << "window" << State::NotRegular << QByteArray();
    QTest::newRow("/dev/zero, ctl") << "/dev/zero" << "ctl" << State::TooLarge << QByteArray();
    QTest::newRow("a folder, window") << "folder" << "window" << State::NotRegular << QByteArray();
    QTest::newRow("a folder, ctl") << "folder" << "ctl" << State::Unreadable << QByteArray();
    QTest::newRow("nothing there") << "missing" << "window" << State::Missing << QByteArray();
    QTest::newRow("nothing there, ctl") << "missing" << "ctl" << State::Missing << QByteArray();
}

void OutsideFileTest::eachCallerReadsWithItsRules()
{
    QFETCH(QString, kind);
    QFETCH(QString, caller);
    QFETCH(OutsideFile::State, state);
    QFETCH(QByteArray, bytes);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("target"));
    QVERIFY(WriteAll(target, QByteArray(AtMost, 'x')));
    QString path = folder.filePath(QStringLiteral("named"));
    if (kind == QLatin1String("full"))
        path = target;
    else if (kind == QLatin1String("over"))
        QVERIFY(WriteAll(path, QByteArray(AtMost + 1, 'x')));
    else if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(target, path));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("zerolink"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else if (kind == QLatin1String("folder"))
        path = folder.path();
    else if (kind != QLatin1String("missing"))
        path = kind;

    const OutsideFile file = ReadOutsideFile(path, RulesOf(caller));
    QCOMPARE(file.state, state);
    QCOMPARE(file.bytes, bytes);
    const bool systemSays = state == OutsideFile::State::Missing || state == OutsideFile::State::Unreadable;
    QCOMPARE(!file.systemError.isEmpty(), systemSays);
}

// The operator may hand vx3915-ctl a FIFO: its open waits for the writer, and it is read to the
// writer's end.
void OutsideFileTest::fifoIsReadToItsWritersEnd()
{
    QTemporaryDir folder;
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("fifo")));
    QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    std::thread writer([&path] {
        const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        for (const char *part : {"{\"gate", "way\": 1}"})
            (void)!::write(fd, part, std::strlen(part));
        ::close(fd);
    });
    const OutsideFile file = ReadOutsideFile(QString::fromLocal8Bit(path), RulesOf(QStringLiteral("ctl")));
    // Lets the writer go should the read have ended without waiting for it.
    const int release = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    ::close(release);
    QCOMPARE(file.state, OutsideFile::State::Read);
    QCOMPARE(file.bytes, QByteArray("{\"gateway\": 1}"));
}

QTEST_APPLESS_MAIN(OutsideFileTest)
#include "tst_outsidefile.moc"
