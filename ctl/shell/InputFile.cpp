/*
 * Reads a named file or standard input whole in 64 KiB steps, stopping with a problem text on a
 * read error or once the bytes pass protocol::settingsFileAtMost. On any problem the bytes are
 * dropped, so a caller gets either the whole content or a reason.
 */
#include "ctl/shell/InputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

InputFile ReadInputFile(const QString &name, const QString &source)
{
    const bool standardInput = name == QLatin1String("-");
    const int fd = standardInput ? STDIN_FILENO : ::open(name.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {{}, QStringLiteral("%1: cannot be read: %2").arg(source, QString::fromLocal8Bit(std::strerror(errno)))};
    InputFile input;
    constexpr qsizetype chunk = qsizetype{64} * 1024;
    while (input.problem.isEmpty()) {
        const qsizetype had = input.bytes.size();
        // The buffer grows by a chunk before each read and is cut back to what arrived, so a
        // failed read leaves it unchanged.
        input.bytes.resize(had + chunk);
        const ssize_t n = ::read(fd, input.bytes.data() + had, size_t(chunk));
        input.bytes.resize(had + qMax<qsizetype>(n, 0));
        // A signal only retries the read.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            input.problem = QStringLiteral("%1: cannot be read: %2").arg(source, QString::fromLocal8Bit(std::strerror(errno)));
        else if (n == 0)
            break;
        else if (input.bytes.size() > protocol::settingsFileAtMost)
            input.problem = QStringLiteral("%1: more than %2 KiB, far more than a settings file holds").arg(source).arg(protocol::settingsFileAtMost / 1024);
    }
    // Standard input is not closed.
    if (!standardInput)
        ::close(fd);
    if (!input.problem.isEmpty())
        input.bytes.clear();
    return input;
}
