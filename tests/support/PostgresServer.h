/*
 * Builds a throwaway PostgreSQL cluster in a temporary folder. The constructor picks the binaries
 * and writes the role's password twice: once to a file for initdb, once as a pgpass entry for
 * clients. Under root it hands the server folder to nobody, then runs initdb and start(). Every
 * server command goes through run(), which adds setpriv under root and keeps a failed command's
 * output in error_; query() reaches the server through the same socket folder and port.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

// A PostgreSQL server of the test's own: initdb and pg_ctl in a temporary folder, reached only
// through a Unix socket there (no TCP). The server refuses to run as root, so as root it runs
// as nobody, in a folder that nobody owns. Its one role has a password; the tests reach it
// through a password file ($PGPASSFILE, set while this lives) unless they give it themselves.
class PostgresServer
{
public:
    static constexpr char Role[] = "bench";
    static constexpr char Password[] = "pw-Kx81-never-shown";
    static constexpr int Port = 54329;

    PostgresServer()
    {
        dir_.setAutoRemove(true);
        // Of the versions under /usr/lib/postgresql that have initdb, the last in name order wins;
        // with none, bin_ stays empty and ready_ stays false.
        const QStringList found = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &version : found) {
            if (QFile::exists(QStringLiteral("/usr/lib/postgresql/%1/bin/initdb").arg(version)))
                bin_ = QStringLiteral("/usr/lib/postgresql/%1/bin/").arg(version);
        }
        // Others need read and search rights here so that the server, running as nobody under
        // root, can reach the server folder inside.
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                               | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
        QDir(dir_.path()).mkdir(QStringLiteral("server"));
        const QString passwordFile = serverDir() + QStringLiteral("/password");
        QFile file(passwordFile);
        if (file.open(QIODevice::WriteOnly))
            file.write(Password);
        file.close();
        QFile pgpass(dir_.filePath(QStringLiteral("pgpass")));
        if (pgpass.open(QIODevice::WriteOnly))
            pgpass.write(QStringLiteral("*:*:*:%1:%2\n").arg(QLatin1String(Role), QLatin1String(Password)).toUtf8());
        pgpass.close();
        // Limited to its owner, as libpq ignores a password file that group or others can read.
        pgpass.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        // Kept so the destructor can put the earlier value back.
        previousPassFile_ = qgetenv("PGPASSFILE");
        qputenv("PGPASSFILE", pgpass.fileName().toLocal8Bit());
        if (::geteuid() == 0) {
            if (const passwd *nobody = ::getpwnam("nobody")) {
                // Only the server folder and the password file change owner; the data folder is
                // then created inside by initdb running as nobody.
                for (const QString &path : {serverDir(), passwordFile})
                    (void)::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid);
            }
        }
        // Each step runs only if the previous one succeeded, so error_ holds the first failure.
        ready_ = !bin_.isEmpty()
                 && run({bin_ + "initdb", "-D", dataDir(), "-U", Role, "--pwfile", passwordFile, "--auth", "scram-sha-256",
                         "--no-sync", "-E", "UTF8", "--locale", "C"})
                 && start();
    }
    ~PostgresServer()
    {
        stop();
        qputenv("PGPASSFILE", previousPassFile_);
    }
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    bool ready() const { return ready_; }
    QString errorString() const { return error_; }
    QString socketDir() const { return serverDir(); }
    // A connection text without the password.
    QString connection() const
    {
        // No password here: psql finds it in the file named by PGPASSFILE.
        return QStringLiteral("host=%1 port=%2 dbname=postgres user=%3").arg(socketDir()).arg(Port).arg(QLatin1String(Role));
    }
    QString uriWithPassword() const
    {
        return QStringLiteral("postgresql://%1:%2@/postgres?host=%3&port=%4")
            .arg(QLatin1String(Role), QLatin1String(Password), socketDir())
            .arg(Port);
    }

    bool start()
    {
        // An empty listen_addresses turns TCP off; -k puts the socket in the server folder; fsync
        // off trades durability for speed.
        return run({bin_ + "pg_ctl", "-D", dataDir(), "-l", serverDir() + "/log", "-w", "-o",
                    QStringLiteral("-c listen_addresses='' -k %1 -p %2 -c fsync=off").arg(socketDir()).arg(Port), "start"});
    }
    bool stop() { return run({bin_ + "pg_ctl", "-D", dataDir(), "-m", "fast", "-w", "stop"}); }

    // psql's unaligned rows, one a line.
    QString query(const QString &sql)
    {
        QProcess psql;
        psql.start(bin_ + "psql", {"-X", "-At", "-v", "ON_ERROR_STOP=1", "-d", connection(), "-c", sql});
        // On time-out or failure error_ gets psql's stderr; whatever output was read is still
        // returned, trimmed.
        if (!psql.waitForFinished(30000) || psql.exitCode() != 0)
            error_ = QString::fromLocal8Bit(psql.readAllStandardError());
        return QString::fromUtf8(psql.readAllStandardOutput()).trimmed();
    }

private:
    QString serverDir() const { return dir_.filePath(QStringLiteral("server")); }
    QString dataDir() const { return serverDir() + QStringLiteral("/data"); }

    bool run(QStringList command)
    {
        if (::geteuid() == 0)
            command = QStringList{"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"} + command;
        QProcess process;
        process.setWorkingDirectory(serverDir());
        process.start(command.takeFirst(), command);
        // Success needs all three: finished within 120 s, not crashed, exit code 0.
        const bool ok = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit
                        && process.exitCode() == 0;
        if (!ok)
            error_ = QString::fromLocal8Bit(process.readAllStandardError() + process.readAllStandardOutput());
        return ok;
    }

    QTemporaryDir dir_;
    QString bin_;
    QByteArray previousPassFile_;
    QString error_;
    bool ready_ = false;
};
