/*
 * Locates the per-pty report files. It picks the folder from the environment or a per-user default
 * under /tmp, checks that the folder is private, and finds the pts number of an open fd.
 */
#include "ReportChannel.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

/* Unix98 pseudo-terminal slaves: majors 136 to 143, 256 minors each. */
enum { PtsFirstMajor = 136, PtsLastMajor = 143 };

int vx3915_report_dir(char *buf, size_t size)
{
    const char *fromEnv = getenv("VX3915_PTYREPORT_DIR");
    int n;
    if (fromEnv && *fromEnv)
        n = snprintf(buf, size, "%s", fromEnv);
    else
        n = snprintf(buf, size, "/tmp/vx3915-ptyreport-%u", (unsigned)getuid());
    /* snprintf returns the full length even when it truncates, so n >= size means the path did not
       fit. */
    return (n < 0 || (size_t)n >= size) ? -1 : 0;
}

int vx3915_report_dir_usable(const char *path, int create)
{
    struct stat st;
    if (create && mkdir(path, 0700) != 0 && errno != EEXIST)
        return 0;
    /* lstat rather than stat, so a symbolic link to a folder is refused. */
    if (lstat(path, &st) != 0)
        return 0;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 0077) == 0;
}

int vx3915_report_file(char *buf, size_t size, const char *dir, unsigned pts)
{
    const int n = snprintf(buf, size, "%s/pts%u", dir, pts);
    return (n < 0 || (size_t)n >= size) ? -1 : 0;
}

int vx3915_pts_of_fd(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode))
        return -1;
    const unsigned maj = major(st.st_rdev);
    if (maj < PtsFirstMajor || maj > PtsLastMajor)
        return -1;
    /* Numbers run on across majors: major 137, minor 5 gives 1 * 256 + 5 = 261. */
    return (int)((maj - PtsFirstMajor) * 256 + minor(st.st_rdev));
}
