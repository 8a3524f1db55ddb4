/* Preload library for tests and demonstrations, never linked into the utility: whenever the
 * process changes a pseudo-terminal's line settings, it tells the simulated converter on the
 * other side what was asked for. The kernel clears PARENB in a pty's settings, so without this
 * the simulator cannot tell Even from None.
 *
 * It also lets the pty read back like a real serial port: the parity and character size that
 * the process asked for show in what it reads. Programs that change one setting by reading the
 * settings, changing a field and writing them back (QSerialPort does so for the speed) would
 * otherwise write "no parity" back without meaning to.
 *
 * <asm/termbits.h> (termios2) and <termios.h> cannot share a translation unit, so the hook of
 * tcsetattr lives in TcsetattrHook.c and hands the control flags over to this file. */
#define _GNU_SOURCE
#include "ReportChannel.h"
#include "ReportLine.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#define EXPORTED __attribute__((visibility("default")))

typedef int (*IoctlFunction)(int, unsigned long, ...);

static IoctlFunction realIoctl(void)
{
    static IoctlFunction real;
    if (!real) {
        /* dlsym hands back an object pointer; ISO C has no cast to a function pointer. */
        union {
            void *object;
            IoctlFunction function;
        } found;
        found.object = dlsym(RTLD_NEXT, "ioctl");
        real = found.function;
    }
    return real;
}

static const char *parityName(unsigned cflag)
{
    if (!(cflag & PARENB))
        return "None";
    if (cflag & CMSPAR)
        return (cflag & PARODD) ? "Mark" : "Space";
    return (cflag & PARODD) ? "Odd" : "Even";
}

static int dataBits(unsigned cflag)
{
    switch (cflag & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
    }
}

static void writeWhole(const char *path, const char *text)
{
    char temporary[4200];
    if (snprintf(temporary, sizeof temporary, "%s.new", path) >= (int)sizeof temporary)
        return;
    const int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const size_t length = strlen(text);
    const ssize_t written = write(fd, text, length);
    close(fd);
    if (written == (ssize_t)length)
        rename(temporary, path);
    else
        unlink(temporary);
}

static int reportPathOf(int fd, char *file, size_t size)
{
    char dir[4096];
    const int pts = vx3915_pts_of_fd(fd);
    return pts >= 0 && vx3915_report_dir(dir, sizeof dir) == 0 && vx3915_report_dir_usable(dir, 1)
        && vx3915_report_file(file, size, dir, (unsigned)pts) == 0;
}

unsigned vx3915_requested_cflag(int fd, unsigned cflag)
{
    const int savedErrno = errno;
    char file[4150];
    struct termios2 now;
    memset(&now, 0, sizeof now);
    if (!reportPathOf(fd, file, sizeof file) || !realIoctl() || realIoctl()(fd, TCGETS2, &now) != 0) {
        errno = savedErrno;
        return cflag;
    }
    char text[128] = {0};
    const int reportFd = open(file, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (reportFd >= 0) {
        const ssize_t n = read(reportFd, text, sizeof text - 1);
        text[n > 0 ? n : 0] = '\0';
        close(reportFd);
    }
    errno = savedErrno;

    unsigned speed = 0;
    char parity[16] = {0};
    int bits = 0;
    if (sscanf(text, "speed=%u parity=%15s data=%d", &speed, parity, &bits) != 3 || speed != now.c_ospeed)
        return cflag;
    unsigned wanted = 0;
    if (strcmp(parity, "Even") == 0)
        wanted = PARENB;
    else if (strcmp(parity, "Odd") == 0)
        wanted = PARENB | PARODD;
    else if (strcmp(parity, "Mark") == 0)
        wanted = PARENB | PARODD | CMSPAR;
    else if (strcmp(parity, "Space") == 0)
        wanted = PARENB | CMSPAR;
    /* The pty keeps PARODD: a report that disagrees is left over from another program. */
    if ((wanted & PARODD) != (cflag & PARODD))
        return cflag;
    const unsigned size = bits == 5 ? CS5 : bits == 6 ? CS6 : bits == 7 ? CS7 : CS8;
    return (cflag & ~(unsigned)(PARENB | PARODD | CMSPAR | CSIZE)) | wanted | size;
}

int vx3915_settings_took(int fd, unsigned cflag)
{
    const int savedErrno = errno;
    struct termios2 now;
    memset(&now, 0, sizeof now);
    const unsigned ignored = PARENB | CSIZE | CMSPAR;
    const int took = realIoctl() && realIoctl()(fd, TCGETS2, &now) == 0
        && (now.c_cflag & ~ignored) == (cflag & ~ignored);
    errno = savedErrno;
    return took;
}

void vx3915_report_line(int fd, unsigned cflag)
{
    const int savedErrno = errno;
    char file[4150];
    if (reportPathOf(fd, file, sizeof file)) {
        /* The pty keeps the speed exactly as set, whichever call set it (with TCSETS and
         * BOTHER the kernel keeps the previous custom rate), so read it back. */
        struct termios2 now;
        memset(&now, 0, sizeof now);
        if (realIoctl() && realIoctl()(fd, TCGETS2, &now) == 0) {
            char text[128];
            snprintf(text, sizeof text, "speed=%u parity=%s data=%d stop=%d\n", (unsigned)now.c_ospeed,
                     parityName(cflag), dataBits(cflag), (cflag & CSTOPB) ? 2 : 1);
            writeWhole(file, text);
        }
    }
    errno = savedErrno;
}

EXPORTED int ioctl(int fd, unsigned long request, ...)
{
    va_list args;
    va_start(args, request);
    void *argument = va_arg(args, void *);
    va_end(args);

    IoctlFunction real = realIoctl();
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    const int result = real(fd, request, argument);
    if (result != 0 || !argument)
        return result;
    switch (request) {
    case TCGETS:
        ((struct termios *)argument)->c_cflag = vx3915_requested_cflag(fd, ((struct termios *)argument)->c_cflag);
        break;
    case TCGETS2:
        ((struct termios2 *)argument)->c_cflag = vx3915_requested_cflag(fd, ((struct termios2 *)argument)->c_cflag);
        break;
    case TCSETS:
    case TCSETSW:
    case TCSETSF:
        vx3915_report_line(fd, ((const struct termios *)argument)->c_cflag);
        break;
    case TCSETS2:
    case TCSETSW2:
    case TCSETSF2:
        vx3915_report_line(fd, ((const struct termios2 *)argument)->c_cflag);
        break;
    default:
        break;
    }
    return result;
}
