#include <QProcess>
#include <QtTest>

// The installed program's command line: --help, --version and Qt's own options, nothing else.
// Runs with no display and the xcb platform, so anything that opened the window system fails.
class CommandLineTest : public QObject
{
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void qtOptionsStillWork();
};

namespace {

struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

Outcome Run(const QStringList &arguments)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("VX3915_DEVICE_DIR"), QDir::tempPath() + QStringLiteral("/vx3915-no-ports"));
    program.setProcessEnvironment(environment);
    program.start(qEnvironmentVariable("VX3915_SET"), arguments);
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        return {};
    }
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
        QString::fromLocal8Bit(program.readAllStandardOutput()),
        QString::fromLocal8Bit(program.readAllStandardError())};
}

} // namespace

void CommandLineTest::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString usage = QStringLiteral("Usage: ");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QString();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QString();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << QString("vx3915-set 1.6.0\n") << QString();
    QTest::newRow("-v") << QStringList{"-v"} << 0 << QString("vx3915-set 1.6.0\n") << QString();
    QTest::newRow("--bogus without a display") << QStringList{"--bogus"} << 1 << QString() << QString("vx3915-set: Unknown option 'bogus'.\n");
    QTest::newRow("--help beside an unknown option") << QStringList{"--help", "--bogus"} << 1 << QString() << QString("vx3915-set: Unknown option 'bogus'.\n");
    QTest::newRow("a stray argument without a display") << QStringList{"COM1"} << 1 << QString() << QString("vx3915-set: Unexpected argument 'COM1'.\n");
    QTest::newRow("Qt's options beside an unknown one") << QStringList{"-style", "Fusion", "--platform", "xcb", "-reverse", "--bogus"} << 1 << QString() << QString("vx3915-set: Unknown option 'bogus'.\n");
}

void CommandLineTest::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Outcome outcome = Run(arguments);
    QCOMPARE(outcome.status, status);
    // A refusal: its first line, then the usage; nothing on standard output.
    if (status == 1) {
        QVERIFY2(outcome.err.startsWith(err) && outcome.err.contains("Usage: "), qPrintable(outcome.err));
        QCOMPARE(outcome.out, QString());
        return;
    }
    QCOMPARE(outcome.err, err);
    if (out.endsWith('\n'))
        QCOMPARE(outcome.out, out);
    else
        QVERIFY2(outcome.out.startsWith(out) && outcome.out.contains("--version") && outcome.out.contains("--help"),
            qPrintable(outcome.out));
}

void CommandLineTest::qtOptionsStillWork()
{
    // Qt's options are taken before the program looks: only the unknown one is refused, and
    // -platform is what lets the program get that far without a display.
    const Outcome refused = Run({"-platform", "offscreen", "-style", "Fusion", "--bogus"});
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains("vx3915-set: Unknown option 'bogus'.\n"), qPrintable(refused.err));
    QVERIFY2(refused.err.contains("Usage: "), qPrintable(refused.err));
    QVERIFY2(!refused.err.contains("'platform'") && !refused.err.contains("'style'"), qPrintable(refused.err));
    QCOMPARE(refused.out, QString());

    const Outcome stray = Run({"-platform", "offscreen", "COM1"});
    QCOMPARE(stray.status, 1);
    QVERIFY2(stray.err.contains("vx3915-set: Unexpected argument 'COM1'.\n"), qPrintable(stray.err));

    // Without -platform the xcb platform finds no display: proof that the runs above did not
    // need one.
    const Outcome noDisplay = Run({});
    QVERIFY(noDisplay.status != 0);
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
