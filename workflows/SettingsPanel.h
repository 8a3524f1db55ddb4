#pragma once

class Form1;

// Restore: the form shows the factory settings; asks first, and Cancel changes nothing.
void RestoreFactorySettings(Form1 &form);
// The MAC of the current local time replaces mcuMAC's text.
void ShowGeneratedMac(Form1 &form);
