#pragma once

#include "ctl/cli/CommandLine.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <span>

// The commands an option belongs to.
class CommandSet
{
public:
    constexpr CommandSet(std::initializer_list<Command> commands)
    {
        for (const Command command : commands)
            bits_ |= Bit(command);
    }
    constexpr bool contains(Command command) const { return (bits_ & Bit(command)) != 0; }
    friend constexpr bool operator==(CommandSet, CommandSet) = default;
    // The commands' words, in the order of Command.
    QStringList words() const;

private:
    static constexpr unsigned Bit(Command command) { return 1u << unsigned(command); }
    unsigned bits_ = 0;
};

// The commands that talk to a converter.
inline constexpr CommandSet ConverterCommands{Command::Detect, Command::Read, Command::Write, Command::Provision};
// The commands that take --port: those and udev-rule.
inline constexpr CommandSet PortCommands{Command::Detect, Command::Read, Command::Write, Command::Provision,
                                         Command::UdevRule};

// One option of the command line: the parser checks its name, its commands and its value by
// this row, and --help prints it.
struct Option {
    QString name; // "--port"
    CommandSet commands; // the commands that take it
    QString placeholder; // its value as --help shows it; empty for an option without a value
    QString help; // --help's words for it, after the commands it belongs to; "\n" starts a line
    // Takes the value (empty for an option without one) into the options: the usage error, or
    // an empty text.
    QString (*apply)(CtlOptions &options, const QString &name, const QString &value);

    bool takesValue() const { return !placeholder.isEmpty(); }
    // "[=S]": the value is given only as --name=VALUE, and may be left out.
    bool valueIsOptional() const { return placeholder.startsWith(QLatin1Char('[')); }
    // An option of every command that talks to a converter goes without saying; the others
    // name their commands in --help and in the usage error of another command.
    bool namesItsCommands() const { return commands != ConverterCommands && commands != PortCommands; }
};

// Every option but --help and --version, in the order --help lists them.
std::span<const Option> OptionTable();
// Null for a name that is no option of the table.
const Option *FindOption(const QString &name);
