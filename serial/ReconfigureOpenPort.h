#pragma once

#include "serial/LineSettings.h"

class QSerialPort;

// Changes the speed and parity of a port that stays open. Closing and opening again would
// delete the lock file for a moment, and a program that polls for it takes the port in that
// gap. On a pseudo-terminal the kernel drops the parity bit, and the C library then reports
// EINVAL for a change that took in every other respect: that counts as done. False when the
// port is not open or the change did not take; the caller then closes and opens.
bool ReconfigureOpenPort(QSerialPort &port, const LineSettings &line);
