#pragma once

#include "protocol/Report.h"

#include <QList>

class Form1;

// The settings fields and the settings table's values, both ways: each field's value as a
// report gives it (text, list entry text, or a tick), and values put into their fields.
protocol::ConverterReport SettingsOfForm(const Form1 &form);
// One setting's value as its field shows it now.
protocol::FieldUpdate SettingOfForm(const Form1 &form, protocol::ReportField field);
// In the given order. A list value that matches none of its entries leaves the selection as
// it was; the read-only fields have no control. The host link's lists, the port list, the
// status and the connection state are not touched.
void ShowSettings(Form1 &form, const QList<protocol::FieldUpdate> &values);
// Restore settings: the factory values (the settings table's) into the twelve fields, in the
// table's order.
void LoadFactoryValues(Form1 &form);
// The caption the form shows for a setting ("Converter IP", "Converted to the client"); empty
// for the read-only fields.
QString CaptionOf(const Form1 &form, protocol::ReportField field);
