#pragma once

struct LineSettings;

// The codes of the converter's factory speed and parity (the settings table's), at which the
// host link starts.
int FactorySpeedCode();
int FactoryParityCode();

// The host link's speed and parity, as codes of the speed and parity lists.
struct HostSettings {
    int speedCode = FactorySpeedCode();
    int parityCode = FactoryParityCode();
    friend bool operator==(const HostSettings &, const HostSettings &) = default;
};

// The line the settings stand for; the default line for codes outside the tables.
LineSettings LineOf(HostSettings settings);
