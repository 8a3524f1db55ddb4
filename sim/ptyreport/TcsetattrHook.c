/* glibc's tcsetattr and tcgetattr issue their ioctls as direct system calls, out of reach of
 * the ioctl hook. */
#define _GNU_SOURCE
#include "ReportLine.h"

#include <dlfcn.h>
#include <errno.h>
#include <termios.h>

typedef int (*TcsetattrFunction)(int, int, const struct termios *);
typedef int (*TcgetattrFunction)(int, struct termios *);

/* dlsym hands back an object pointer; ISO C has no cast to a function pointer. */
static void *nextSymbol(const char *name)
{
    return dlsym(RTLD_NEXT, name);
}

__attribute__((visibility("default"))) int tcsetattr(int fd, int optionalActions, const struct termios *settings)
{
    static union {
        void *object;
        TcsetattrFunction function;
    } real;
    if (!real.object)
        real.object = nextSymbol("tcsetattr");
    if (!real.object) {
        errno = ENOSYS;
        return -1;
    }
    int result = real.function(fd, optionalActions, settings);
    /* After a TCSANOW glibc reads the settings back and fails with EINVAL when PARENB or the
     * size did not stick, which on a pty they never do. Everything else is in place by then,
     * as on a real port, where the call would have succeeded. */
    if (result != 0 && errno == EINVAL && settings && vx3915_settings_took(fd, settings->c_cflag))
        result = 0;
    if (result == 0 && settings)
        vx3915_report_line(fd, settings->c_cflag);
    return result;
}

__attribute__((visibility("default"))) int tcgetattr(int fd, struct termios *settings)
{
    static union {
        void *object;
        TcgetattrFunction function;
    } real;
    if (!real.object)
        real.object = nextSymbol("tcgetattr");
    if (!real.object) {
        errno = ENOSYS;
        return -1;
    }
    const int result = real.function(fd, settings);
    if (result == 0 && settings)
        settings->c_cflag = vx3915_requested_cflag(fd, settings->c_cflag);
    return result;
}
