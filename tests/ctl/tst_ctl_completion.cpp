/*
 * Checks shell completion at two levels. CompletionCandidates is called directly with a fixed list
 * of three ports. The bash script is sourced in a real bash with the built program's folder first
 * on PATH. The rows fix both what is offered and when nothing is: an empty list leaves the word to
 * the shell's file names, or offers nothing at all.
 */
#include "ctl/cli/Completion.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

// Shell completion: the candidates come from the program's tables, and the bash script, sourced
// in a real bash with the built vx3915-ctl on PATH, offers them.
class CtlCompletionTest : public QObject
{
    Q_OBJECT
private slots:
    void candidates_data();
    void candidates();
    void bashCompletes_data();
    void bashCompletes();
};

void CtlCompletionTest::candidates_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("expected");
    // The empty expectation: the program offers no candidates.
    const QStringList none;
    QTest::newRow("command") << QStringList{"pro"} << QStringList{"provision"};
    QTest::newRow("options of the command only") << QStringList{"read", "--j"} << QStringList{"--json"};
    QTest::newRow("another command's option") << QStringList{"detect", "--j"} << none;
    // An empty word after --port offers every port, in the order given.
    QTest::newRow("ports") << QStringList{"read", "--port", ""}
                           << QStringList{"COM1", "/dev/serial/by-id/usb-x", "/dev/serial/by-path/pci-y"};
    // With "--port=" in the same word, each candidate keeps that prefix, and only ports starting
    // with the typed path remain.
    QTest::newRow("port after =") << QStringList{"read", "--port=/dev/serial/by-p"}
                                  << QStringList{"--port=/dev/serial/by-path/pci-y"};
    // Keys come with "=" appended so the value can follow at once. A read-only key that starts
    // with "device" is not offered, as a later row expects.
    QTest::newRow("a key to set") << QStringList{"write", "--set", "client"} << QStringList{"client_mode="};
    QTest::newRow("its list values") << QStringList{"write", "--set", "protocol="}
                                     << QStringList{"protocol=UDP", "protocol=TCP"};
    // --next offers only the keys that count up; here, the two that begin with "s".
    QTest::newRow("keys that count up") << QStringList{"provision", "--next", "s"}
                                        << QStringList{"server_ip=", "server_port="};
    QTest::newRow("read-only key") << QStringList{"write", "--set", "device"} << none;
    QTest::newRow("speed") << QStringList{"detect", "--speed", "11"} << QStringList{"115200"};
    // A file, a folder, a journal: the shell's own file names.
    QTest::newRow("file") << QStringList{"write", "back"} << none;
    QTest::newRow("journal") << QStringList{"provision", "--journal", ""} << none;
    QTest::newRow("unknown command") << QStringList{"bogus", "--"} << none;
    // journal completes its action names first; after an action, the file is left to the shell.
    QTest::newRow("journal's actions") << QStringList{"journal", "s"} << QStringList{"summary"};
    QTest::newRow("journal's file after its action") << QStringList{"journal", "export", ""} << none;
}

void CtlCompletionTest::candidates()
{
    QFETCH(QStringList, words);
    QFETCH(QStringList, expected);
    const QStringList ports{"COM1", "/dev/serial/by-id/usb-x", "/dev/serial/by-path/pci-y"};
    // The cursor is always on the last word, at index words.size() - 1.
    QCOMPARE(CompletionCandidates(words, words.size() - 1, ports), expected);
}

void CtlCompletionTest::bashCompletes_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("reply");
    QTest::newRow("command") << QStringList{"wr"} << QStringList{"write"};
    QTest::newRow("key") << QStringList{"write", "--set", "par"} << QStringList{"parity="};
    // bash splits the word at "=" and replaces only what follows it.
    QTest::newRow("value after =") << QStringList{"write", "--set", "parity", "=", "E"} << QStringList{"Even"};
    QTest::newRow("option") << QStringList{"read", "--js"} << QStringList{"--json"};
}

void CtlCompletionTest::bashCompletes()
{
    QFETCH(QStringList, words);
    QFETCH(QStringList, reply);
    QStringList quoted;
    // Each word is put in single quotes to build COMP_WORDS with the program name first.
    // COMP_CWORD is therefore words.size(), the index of the last word. The words must hold no
    // single quote.
    for (const QString &word : QStringList{"vx3915-ctl"} + words)
        quoted << "'" + word + "'";
    const QString script = QStringLiteral("source \"$COMPLETION\"; COMP_WORDS=(%1); COMP_CWORD=%2; _vx3915_ctl; "
                                          "printf '%s\\n' \"${COMPREPLY[@]}\"")
                               .arg(quoted.join(' '))
                               .arg(words.size());
    QProcess bash;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Putting the built program's folder before the rest of PATH lets the completion function run
    // that program.
    environment.insert("PATH", QFileInfo(qEnvironmentVariable("VX3915_CTL")).path() + ':' + environment.value("PATH"));
    environment.insert("COMPLETION", qEnvironmentVariable("VX3915_BASH_COMPLETION"));
    bash.setProcessEnvironment(environment);
    bash.start("bash", {"-c", script});
    QVERIFY(bash.waitForFinished(30000));
    const QString err = QString::fromUtf8(bash.readAllStandardError());
    // Any output on standard error fails the test, such as a failed source or a missing command.
    QVERIFY2(err.isEmpty(), qPrintable(err));
    // Replies come back one per line; empty lines are dropped before comparing.
    QCOMPARE(QString::fromUtf8(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts), reply);
}

QTEST_GUILESS_MAIN(CtlCompletionTest)
#include "tst_ctl_completion.moc"
