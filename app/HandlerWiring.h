#pragma once

class Form1;

// The window's controls, timers and serial control reach their handlers through this one
// function, which the window's constructor calls once. The workflows that drive the window
// define it (workflows/HandlerWiring.cpp), so the window needs none of their headers.
void ConnectHandlers(Form1 &form);
