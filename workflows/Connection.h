#pragma once

#include "converter/ConnectRules.h"

#include <QString>

class Form1;

// The link to the converter: opening the port at the window's choice, connecting, detecting
// the converter's serial speed and parity, disconnecting.

// The Connect button: Connect, or Disconnect when its caption says so.
void ConnectOrDisconnect(Form1 &form);
// Closes the port; when the link was connected, the window shows it disconnected. A new
// choice in the port list does this.
void ClosePort(Form1 &form);
// Timer1's tick: the handshake's wait is over.
void EndHandshakeWait(Form1 &form);
// Writes CONNECT and processes events until "connect ok" or Timer1's tick; where the rules ask
// for it (a detection attempt), an answer is confirmed with a second CONNECT. Clears connected
// first: only answers to its own CONNECTs count.
void Handshake(Form1 &form, HandshakeKind kind);
// Tries the speeds and parities in DetectionOrder() until the converter answers.
void DetectSerialParameters(Form1 &form);

// Opens the host link on entry portIndex of the port list, at entry speedIndex of Bps and
// entry parityIndex of Parity; an index that names no entry leaves the line's settings as
// they are.
void OpenHostPort(Form1 &form, int portIndex, int speedIndex, int parityIndex);
// Opens the host link with the current selections of com, Bps and Parity.
void OpenSelectedPort(Form1 &form);
// The port and the host link's speed and parity, as the log names them: "COM2 9600 None".
QString HostLinkText(const Form1 &form);

