// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/command_line.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <utility>

namespace {
// One option that Qt 6 reads from the command line: QCoreApplication,
// QGuiApplication, QApplication or the xcb plugin takes it out of argv.
struct QtOption {
    std::string_view name;  // without its dash
    std::string_view value; // the value's name; empty for a switch
    bool joined;            // Qt also reads -name=value; else only -name value
    std::string_view help;
};

// Qt reads each with one dash or two, and its value as the next argument;
// only -style, -stylesheet and -qmljsdebugger also as -name=value. A parser
// that took -platform=offscreen would start a program that Qt puts on xcb.
// -sync, last read by Qt 4, stays accepted so that old command lines work.
// tst_command_line holds the table against the Qt of the build, both ways.
constexpr std::array qtOptions{
    QtOption{"platform", "name[:options]", false, "the window system's plugin: xcb, wayland, offscreen"},
    QtOption{"platformpluginpath", "path", false, "where the window system's plugins are"},
    QtOption{"platformtheme", "theme", false, "the platform theme"},
    QtOption{"plugin", "plugin", false, "one more plugin to load; may be repeated"},
    QtOption{"display", "display", false, "the X display, in place of $DISPLAY"},
    QtOption{"name", "name", false, "the instance name in WM_CLASS"},
    QtOption{"visual", "id", false, "the X visual"},
    QtOption{"qwindowgeometry", "geometry", false, "the window's size and place, as 800x600+0+0"},
    QtOption{"geometry", "geometry", false, "the same, on xcb"},
    QtOption{"qwindowtitle", "title", false, "the window's title"},
    QtOption{"title", "title", false, "the same, on xcb"},
    QtOption{"qwindowicon", "icon", false, "the window's icon"},
    QtOption{"icon", "icon", false, "the same, on xcb"},
    QtOption{"style", "style", true, "the widget style; also -style=style"},
    QtOption{"stylesheet", "file", true, "a style sheet; also -stylesheet=file"},
    QtOption{"session", "session", false, "restores an earlier session"},
    QtOption{"qmljsdebugger", "value", true, "the QML debugger, as port:1234[,block]"},
    QtOption{"reverse", "", false, "lays the widgets out right to left"},
    QtOption{"nograb", "", false, "never grabs the mouse or the keyboard"},
    QtOption{"dograb", "", false, "grabs them even under a debugger"},
    QtOption{"widgetcount", "", false, "counts the widgets left at the end"},
    QtOption{"testability", "", false, "loads Qt's testability library"},
    QtOption{"sync", "", false, "kept for older command lines; Qt 6 ignores it"},
};

const QtOption* findQtOption(std::string_view name)
{
    const auto* it = std::find_if(qtOptions.begin(), qtOptions.end(),
                                  [name](const QtOption& option) { return option.name == name; });
    return it == qtOptions.end() ? nullptr : it;
}

// Standard output and error through the C library: <iostream> would set up
// its streams and their locale at every start, some 0.3 MB for two answers.
void put(std::FILE* stream, std::string_view text) { std::fwrite(text.data(), 1, text.size(), stream); }

void showHelp(const ProgramInfo& program)
{
    static constexpr size_t column = 30;
    const auto row = [](std::string left, std::string_view help) {
        left.resize(std::max(column, left.size() + 2), ' ');
        put(stdout, left.append(help) + '\n');
    };
    put(stdout, "Usage: " + program.name + " [option]...\n" + program.description + "\n\nOptions:\n");
    row("  -h, --help", "shows this help and ends");
    row("  -v, --version", "shows the version and ends");
    if (!program.keys.empty()) {
        put(stdout, "\nKeys:\n");
        for (const auto& [key, what] : program.keys)
            row("  " + key, what);
    }
    put(stdout, "\nQt's own options, passed on to Qt (with one dash or two):\n");
    for (const QtOption& option : qtOptions) {
        std::string left = "  -";
        left += option.name;
        if (!option.value.empty())
            left.append(" ").append(option.value);
        row(left, option.help);
    }
    if (!program.manual.empty())
        put(stdout, "\nThe manual tells more: " + program.manual + "\n");
}

// A wrong command line: one line saying what is wrong, one saying where help is.
int refuse(const ProgramInfo& program, const std::string& what)
{
    put(stderr, program.name + ": " + what + "\nTry '" + program.name + " --help' for more information.\n");
    return 2;
}

// Status 0 once the answer has reached standard output, which may be closed or full.
int answered(const ProgramInfo& program)
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    put(stderr, program.name + ": cannot write to standard output\n");
    return 1;
}

// One reading of the command line, the same for its answer and for the
// window system's start: each of Qt's options goes to `take` with its
// value, up to the end or to the first argument that ends the program (help,
// the version or a mistake), which the result names.
struct Reading {
    enum { Fine, Help, Version, Wrong } outcome = Fine;
    std::string why; // what is wrong, for Wrong
};

template <class Take> Reading readCommandLine(int argc, char** argv, Take take)
{
    const auto wrong = [](std::string what) { return Reading{Reading::Wrong, std::move(what)}; };
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") {
            if (i + 1 < argc)
                return wrong("unexpected argument '" + std::string(argv[i + 1]) + "'");
            break;
        }
        if (argument.size() < 2 || argument[0] != '-')
            return wrong("unexpected argument '" + std::string(argument) + "'");
        const std::string_view word = argument.substr(argument[1] == '-' ? 2 : 1);
        const size_t equals = word.find('=');
        const std::string_view name = word.substr(0, equals);
        const std::string asTyped(argument.substr(0, argument.size() - word.size() + name.size()));
        const bool hasValue = equals != word.npos;
        if (name == "h" || name == "help" || name == "v" || name == "version") {
            if (hasValue)
                return wrong("option '" + asTyped + "' takes no value");
            return {name[0] == 'h' ? Reading::Help : Reading::Version, {}};
        }
        const QtOption* qt = findQtOption(name);
        if (!qt || (hasValue && !qt->joined && !qt->value.empty()))
            return wrong("unknown option '" + std::string(argument) + "'");
        if (hasValue && qt->value.empty())
            return wrong("option '" + asTyped + "' takes no value");
        if (qt->value.empty())
            take(*qt, std::string_view());
        else if (hasValue)
            take(*qt, word.substr(equals + 1));
        else if (++i == argc)
            return wrong("option '" + asTyped + "' needs a value");
        else
            take(*qt, std::string_view(argv[i]));
    }
    return {};
}
} // namespace

std::optional<int> answerCommandLine(int argc, char** argv, const ProgramInfo& program)
{
    const Reading reading = readCommandLine(argc, argv, [](const QtOption&, std::string_view) {});
    switch (reading.outcome) {
    case Reading::Fine:
        return std::nullopt;
    case Reading::Help:
        showHelp(program);
        return answered(program);
    case Reading::Version:
        put(stdout, program.name + ' ' + program.version + '\n');
        return answered(program);
    case Reading::Wrong:
        break;
    }
    return refuse(program, reading.why);
}

std::string qtOptionValue(int argc, char** argv, std::string_view option)
{
    std::string value;
    readCommandLine(argc, argv, [&](const QtOption& qt, std::string_view given) {
        if (qt.name == option)
            value = given;
    });
    return value;
}
