#pragma once

class Form1;

// Click handler of cmdRestore: asks first; Cancel changes nothing.
void cmdRestore_Click(Form1 &form);
// Click handler of cmdMacAddress: the MAC of the current local time replaces mcuMAC's text.
void cmdMacAddress_Click(Form1 &form);
