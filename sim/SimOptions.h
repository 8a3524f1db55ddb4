#pragma once

#include "ConverterState.h"

#include <QString>
#include <QStringList>

struct SimOptions
{
    QString linkPath;
    QString framesPath;
    QString reportDir; // empty: the preload library's default
    QString controlPath; // empty: no control interface
    ConverterState initial;

    int restartMs = 3000;
    bool neverRestarts = false;
    int replyDelayMs = 0;
    int replyPieces = 1;
    int piecePauseMs = 0;
    int paceMs = 16;
    bool okInReport = false;
    bool mute = false;
    bool garbageOnMismatch = false;
    QString netAddress; // bound by the network side whatever the settings say; empty: the converter's IP
    bool noNetwork = false;
    bool dropNetworkData = false; // what comes from the network never reaches the serial line
};

// Parses the command line (arguments without the program name). On a bad value returns false
// and says why in `error`; with --help, fills `help` and returns false with an empty error.
bool ParseSimOptions(const QStringList &arguments, SimOptions &options, QString &error, QString &help);
