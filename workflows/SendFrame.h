#pragma once

class Form1;
class QByteArray;

// Writes one command frame to the host link, whole, in one write; nothing on a closed port.
void SendFrame(Form1 &form, const QByteArray &frame);
