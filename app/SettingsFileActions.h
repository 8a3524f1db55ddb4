#pragma once

class Form1;

// Where the operator reaches the settings files: Ctrl+S (Save settings…) and Ctrl+O (Open
// settings…), a context menu on the Settings and Client settings frames, and a .json file
// dropped on the window. The window's layout and controls stay as they are.
void AddSettingsFileActions(Form1 &form);

// Asks for a file and saves, or asks for one and opens it: what the shortcuts and menu do.
void SaveSettingsAs(Form1 &form);
void OpenSettingsFrom(Form1 &form);
