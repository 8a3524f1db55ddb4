#pragma once

class Form1;

// Puts the factory values into the twelve settings fields, in their order. The host link's
// lists, the port list, the status and the connection state are not touched.
void LoadFactoryValues(Form1 &form);
