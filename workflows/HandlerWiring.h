#pragma once

class Form1;

// The window's controls, timers and serial control reach their handlers through this one
// function; MakeMainWindow calls it once on a new window.
void ConnectHandlers(Form1 &form);
