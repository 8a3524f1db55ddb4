/*
 * Builds a window, wires its handlers, adds the settings-file actions and starts the port-list
 * watch, then hands ownership to the caller.
 */
#include "workflows/MainWindow.h"

#include "app/Form1.h"
#include "app/PortListWatch.h"
#include "app/SettingsFileActions.h"
#include "workflows/HandlerWiring.h"

std::unique_ptr<Form1> MakeMainWindow()
{
    auto form = std::make_unique<Form1>();
    ConnectHandlers(*form);
    AddSettingsFileActions(*form);
    StartPortListWatch(*form);
    return form;
}
