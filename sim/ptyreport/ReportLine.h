#ifndef VX3915_REPORTLINE_H
#define VX3915_REPORTLINE_H

/* Reports the line settings just set on fd, when it is a pseudo-terminal slave: the control
 * flags as requested, the speed as the pty now holds it. Keeps errno. */
void vx3915_report_line(int fd, unsigned cflag);

/* The control flags read from fd, with the parity and character size that were last asked
 * for put back in; unchanged for anything but a pty slave with a current report. */
unsigned vx3915_requested_cflag(int fd, unsigned cflag);

/* 1 when fd's settings hold cflag apart from what a pty drops (parity enable, size). */
int vx3915_settings_took(int fd, unsigned cflag);

#endif
