/*
 * Turns termination signals into work on the event loop through a self-pipe. The handler only
 * writes the signal number into a non-blocking pipe, and a socket notifier on the read end calls
 * HandlePendingSignals. Act then decides for each signal whether to close the window normally or,
 * on a repeat signal during Send, end at once. The watched form, the pipe ends and the count of
 * signals seen are shared state. WatchTerminationSignals must run once before any signal can be
 * acted on.
 */
#include "app/TerminationSignals.h"

#include "app/Form1.h"
#include "app/MessageBox.h"
#include "app/ProgramEnd.h"

#include <QApplication>
#include <QComboBox>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The self-pipe: the handler only writes the signal's number, the event loop does the rest.
int signalPipe[2] = {-1, -1};
Form1 *watchedForm = nullptr;
int signalsSeen = 0;

void OnTerminationSignal(int signalNumber)
{
    // write may change errno while the interrupted code is relying on it; restoring errno hides
    // the handler from that code.
    const int savedErrno = errno;
    // Each signal is recorded as one byte holding its number.
    const auto byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds enough to end the program.
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

// Send was stopped between its frames: the operator must learn what the converter now holds.
void EndSendAtOnce(Form1 &form, int signalNumber)
{
    // The settings already sent are listed, or "none" if Send stopped before any went out.
    const QString sent = form.settingsSent.isEmpty() ? QStringLiteral("none") : form.settingsSent.join(QStringLiteral(", "));
    const QString text = QStringLiteral("vx3915-set: a second signal ended Send on %1 before it finished.\n"
                                        "Settings sent: %2.\n"
                                        "No RESET went out: the converter has not restarted with them.\n")
                             .arg(form.com->currentText(), sent);
    std::fputs(text.toLocal8Bit().constData(), stderr);
    // 128 plus the signal number follows the shell's convention for death by signal, so SIGTERM
    // gives 143.
    setExitStatus(128 + signalNumber);
    form.EndAtOnce();
}

void Act(int signalNumber)
{
    Form1 &form = *watchedForm;
    ++signalsSeen;
    // Only a repeat signal while frames are going out ends the program at once; a repeat at any
    // other time just closes the window again.
    if (signalsSeen > 1 && form.sendingFrames) {
        EndSendAtOnce(form, signalNumber);
        return;
    }
    // Only the first signal sets the status: SIGINT gives 130, SIGTERM and SIGHUP give 0, and
    // later closes keep it.
    if (signalsSeen == 1)
        setExitStatus(signalNumber == SIGINT ? 130 : 0);
    if (form.sendingFrames) {
        // Send goes on to RESET without waiting for anyone to answer its boxes.
        MessageBox::AnswerWithoutAsking();
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    }
    form.close();
}

} // namespace

void WatchTerminationSignals(Form1 &form)
{
    Q_ASSERT_X(watchedForm == nullptr, "WatchTerminationSignals", "one window, watched once");
    watchedForm = &form;
    // If the pipe cannot be made, no handler is installed, so the signals keep their default
    // action.
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &form);
    QObject::connect(notifier, &QSocketNotifier::activated, &form, [] { HandlePendingSignals(); });
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls the signal interrupts instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signalNumber, &action, nullptr);
}

int PendingSignalDescriptor()
{
    return signalPipe[0];
}

void HandlePendingSignals()
{
    if (signalPipe[0] < 0 || watchedForm == nullptr)
        return;
    std::array<unsigned char, 16> bytes{};
    ssize_t count = 0;
    // The read end is non-blocking, so the loop drains every waiting byte and stops on 0 or -1
    // instead of waiting.
    while ((count = read(signalPipe[0], bytes.data(), bytes.size())) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            Act(bytes[size_t(i)]);
    }
}
