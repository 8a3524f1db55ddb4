#include "app/ProgramEnd.h"

#include <cstdio>
#include <cstdlib>

namespace {

int exitStatus = 0;

std::function<void()> &EndHandler()
{
    static std::function<void()> handler;
    return handler;
}

} // namespace

void EndProgram()
{
    if (EndHandler()) {
        EndHandler()();
        return;
    }
    // Not QApplication::quit(): a handler waiting in nested event processing would resume.
    std::fflush(nullptr);
    std::_Exit(exitStatus);
}

void setEndProgramHandler(std::function<void()> handler)
{
    EndHandler() = std::move(handler);
}

void setExitStatus(int status)
{
    exitStatus = status;
}
