/*
 * Makes a new local socket terminal on each call, from the card terminal settings current at that
 * moment.
 */
#include "core/helpers/geidea/card_terminal.h"

#include "core/helpers/geidea/local_socket_card_terminal.h"
#include "base/app_settings.h"

std::shared_ptr<CardTerminal> CardTerminal::fromSettings()
{
    return std::make_shared<LocalSocketCardTerminal>(AppSettings::current().cardTerminal);
}
