#pragma once

#include <QString>

class Form1;

// Connecting to the converter, detecting its serial speed and parity, and disconnecting.

// Click handler of cmdOpenPort: Connect, or Disconnect when the caption says so.
void cmdOpenPort_Click(Form1 &form);
// Click handler of the port list: a new choice disconnects.
void com_Click(Form1 &form);
// Tick of Timer1: the handshake's wait is over.
void Timer1_Timer(Form1 &form);
// Writes CONNECT and processes events until "connect ok" or Timer1's tick; an answer is
// confirmed with a second CONNECT. Clears connected first: only answers to its own CONNECTs count.
void Handshake(Form1 &form);
// Tries every parity of one speed before the next speed until the converter answers.
void DetectSerialParameters(Form1 &form);
// Closes the port; when the link was connected, the window shows it disconnected.
void ClosePort(Form1 &form);
// The port and the host link's speed and parity, as the log names them: "COM2 9600 None".
QString HostLinkText(const Form1 &form);
