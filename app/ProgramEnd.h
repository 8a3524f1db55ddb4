#pragma once

#include <functional>

// Ending the program at once: no further event runs and no waiting handler resumes.
// The default ends the process; tests that close a window in their own process install
// a recorder instead.
void EndProgram();
void setEndProgramHandler(std::function<void()> handler);
// The status the program ends with (0 unless set; a signal sets its own).
void setExitStatus(int status);
