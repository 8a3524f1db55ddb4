#pragma once

#include <QString>

namespace protocol {

// The window keeps this much of what the converter sends for the report: every practical
// report is far shorter, and a line that floods cannot make it grow without end.
constexpr qsizetype reportBufferAtMost = qsizetype{64} * 1024;

// Cuts the front of text so that at most atMost characters remain, starting after a line
// break, so that no line is kept in part (a cut line could name another key). Later lines
// are kept, so the latest line for each key still wins. Returns how many characters went.
qsizetype KeepReportTail(QString &text, qsizetype atMost = reportBufferAtMost);

} // namespace protocol
