#include "app/HostLinkLists.h"

#include "app/Form1.h"
#include "app/SettingsForm.h"
#include "protocol/CodeTables.h"

#include <QComboBox>

namespace {

std::optional<HostSettings> HostSettingsOfTexts(const QString &speed, const QString &parity)
{
    const auto speedCode = protocol::CodeOfExactText(protocol::speedTable, speed);
    const auto parityCode = protocol::CodeOfExactText(protocol::parityTable, parity);
    if (!speedCode || !parityCode)
        return std::nullopt;
    return HostSettings{*speedCode, *parityCode};
}

template <typename Table> void ChooseEntry(QComboBox *list, const Table &table, int code)
{
    const auto *entry = protocol::EntryOfCode(table, code);
    list->setCurrentIndex(entry != nullptr ? list->findText(protocol::TextOf(entry->text)) : -1);
}

} // namespace

std::optional<HostSettings> HostSettingsAt(const Form1 &form, int speedIndex, int parityIndex)
{
    // An index that names no entry has no text, and no code.
    return HostSettingsOfTexts(form.Bps->itemText(speedIndex), form.Parity->itemText(parityIndex));
}

void ChooseHostSettings(Form1 &form, HostSettings settings)
{
    ChooseEntry(form.Bps, protocol::speedTable, settings.speedCode);
    ChooseEntry(form.Parity, protocol::parityTable, settings.parityCode);
}

std::optional<HostSettings> ConverterSerialSettings(const Form1 &form)
{
    return HostSettingsOfTexts(SettingOfForm(form, protocol::ReportField::BaudRate).value,
                               SettingOfForm(form, protocol::ReportField::Parity).value);
}
