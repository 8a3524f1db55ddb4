/*
 * Maps between the settings table's factory texts, the speed and parity list codes and the line
 * the port takes. A factory text that matches no list entry exactly gives code 0.
 */
#include "serial/HostSettings.h"

#include "protocol/CodeTables.h"
#include "protocol/SettingsTable.h"
#include "serial/LineSettings.h"

int FactorySpeedCode()
{
    const QString text = protocol::FactoryValue(protocol::ReportField::BaudRate).value;
    return protocol::CodeOfExactText(protocol::speedTable, text).value_or(0);
}

int FactoryParityCode()
{
    const QString text = protocol::FactoryValue(protocol::ReportField::Parity).value;
    return protocol::CodeOfExactText(protocol::parityTable, text).value_or(0);
}

LineSettings LineOf(HostSettings settings)
{
    const protocol::SpeedEntry *speed = protocol::EntryOfCode(protocol::speedTable, settings.speedCode);
    const LineParity *parity = LineParityOfCode(settings.parityCode);
    Q_ASSERT_X(speed != nullptr && parity != nullptr, "LineOf", "codes from the speed and parity tables");
    // Reached only where the assertion is compiled out; the default line is 9600 without parity.
    if (speed == nullptr || parity == nullptr)
        return LineSettings{};
    return LineSettings{speed->bitsPerSecond, parity->parity};
}
