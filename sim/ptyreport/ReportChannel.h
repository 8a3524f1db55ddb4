/* The channel from the preload library (in the host's process) to the simulator: one small
 * text file per pseudo-terminal, named after its pts number, in a private folder.
 *
 *   folder: $VX3915_PTYREPORT_DIR if set, else /tmp/vx3915-ptyreport-<uid>
 *   file:   <folder>/pts<N>
 *   text:   "speed=<bps> parity=<None|Even|Odd|Mark|Space> data=<5..8> stop=<1|2>\n"
 *
 * The file is replaced whole (written beside it, then renamed), so a reader sees either the
 * old or the new report, never half of one. */
#ifndef VX3915_REPORTCHANNEL_H
#define VX3915_REPORTCHANNEL_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the folder's path into buf; 0 on success, -1 when it does not fit. */
int vx3915_report_dir(char *buf, size_t size);

/* 1 when path is a real folder (not a link) owned by this user and closed to others; with
 * create set, makes it first when missing. Writing through a folder that someone else can
 * reach would let them redirect the file. */
int vx3915_report_dir_usable(const char *path, int create);

/* Writes <dir>/pts<N> into buf; 0 on success, -1 when it does not fit. */
int vx3915_report_file(char *buf, size_t size, const char *dir, unsigned pts);

/* The pts number of the pseudo-terminal slave open on fd, or -1 when fd is anything else. */
int vx3915_pts_of_fd(int fd);

#ifdef __cplusplus
}
#endif

#endif
