#pragma once

#include <QString>

class Form1;

// The form's twelve settings as a file with exactly the keys and JSON types of
// `vx3915-ctl read --json`, so that `vx3915-ctl write FILE` takes it as it is.

// Writes the form's settings to path (whole or not at all). A field that the file's type
// cannot hold (a port that is no number) is named in a message box and nothing is written.
// True when written.
bool SaveSettingsFile(Form1 &form, const QString &path);

// Reads a `read --json` backup or a saved file into the form. Nothing is sent and nothing but
// the form changes; read-only keys are ignored. An unreadable file, bad JSON, a key given twice,
// an unknown key, a wrong type or a value with a control character changes nothing and shows
// one message box that lists every problem, outside text escaped. A value that Send would
// refuse is loaded as text, as if typed. The log says where the form came from. True when the
// form was filled.
bool OpenSettingsFile(Form1 &form, const QString &path);
