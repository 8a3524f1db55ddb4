#pragma once

class Form1;

// Tab follows the reading order: the connection row; the settings' left column top to bottom,
// then the right column; the client settings; the controls row left to right; the log and its
// Clear button.
void SetTabOrder(Form1 &form);
