#pragma once

#include "serial/HostSettings.h"

#include <optional>

class Form1;

// The host link's speed and parity as the window keeps them: the hidden Bps and Parity lists,
// whose entries are the speed and parity tables'.

// Entry speedIndex of Bps and entry parityIndex of Parity; nothing when either names no entry.
std::optional<HostSettings> HostSettingsAt(const Form1 &form, int speedIndex, int parityIndex);
// The entries of Bps and Parity that hold the settings; -1 where a list has none.
struct HostLinkIndexes {
    int speed = -1;
    int parity = -1;
};
HostLinkIndexes HostLinkIndexesOf(const Form1 &form, HostSettings settings);
// Chooses the entries of the settings.
void ChooseHostSettings(Form1 &form, HostSettings settings);

// The serial settings the converter is given (its Baud rate and Parity fields), for the host
// link to follow after a restart; nothing when a field shows no entry.
std::optional<HostSettings> ConverterSerialSettings(const Form1 &form);
