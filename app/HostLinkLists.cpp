/*
 * Converts between the hidden Bps and Parity lists and HostSettings codes by matching entry texts
 * against the speed and parity tables. Reading goes from a list's text to a code; choosing goes
 * from a code to its table text and then to the list index holding that text.
 */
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
    // Both texts must match a table entry exactly; one miss gives no settings at all.
    if (!speedCode || !parityCode)
        return std::nullopt;
    return HostSettings{*speedCode, *parityCode};
}

template <typename Table> int EntryIndex(const QComboBox *list, const Table &table, int code)
{
    const auto *entry = protocol::EntryOfCode(table, code);
    // -1 when the code has no table entry or the list lacks its text; setCurrentIndex(-1) then
    // clears that list's choice.
    return entry != nullptr ? list->findText(protocol::TextOf(entry->text)) : -1;
}

} // namespace

std::optional<HostSettings> HostSettingsAt(const Form1 &form, int speedIndex, int parityIndex)
{
    // An index that names no entry has no text, and no code.
    return HostSettingsOfTexts(form.Bps->itemText(speedIndex), form.Parity->itemText(parityIndex));
}

HostLinkIndexes HostLinkIndexesOf(const Form1 &form, HostSettings settings)
{
    return {EntryIndex(form.Bps, protocol::speedTable, settings.speedCode),
            EntryIndex(form.Parity, protocol::parityTable, settings.parityCode)};
}

void ChooseHostSettings(Form1 &form, HostSettings settings)
{
    const HostLinkIndexes indexes = HostLinkIndexesOf(form, settings);
    form.Bps->setCurrentIndex(indexes.speed);
    form.Parity->setCurrentIndex(indexes.parity);
}

std::optional<HostSettings> ConverterSerialSettings(const Form1 &form)
{
    // The converter's fields are read as texts, so the same exact-match rule decides.
    return HostSettingsOfTexts(SettingOfForm(form, protocol::ReportField::BaudRate).value,
                               SettingOfForm(form, protocol::ReportField::Parity).value);
}
