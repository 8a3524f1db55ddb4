#pragma once

class Form1;

// The closed port list shows the selected port's device and adapter as its tooltip, the same
// text as that port's entry in the opened list.
void ShowSelectedPortAsToolTip(const Form1 &form);
