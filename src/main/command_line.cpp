#include "main/command_line.h"

#include "core/app_context.h"
#include "update/own_release.h"

std::string help_text() {
    return std::string("Usage: ") + package_name + " [OPTION...]\n\n" + app_description +
           ".\n"
           "Started again while it runs, Quillory opens its settings panel.\n\n"
           "Options:\n"
           "  --autostart    start as at login: the cat and the tray, no settings panel\n"
           "  --tour         show the first-run tour, even when it was done before\n"
           "  --help         print this help and exit\n"
           "  --version      print the version and exit\n\n"
           "Options for trying Quillory out:\n"
           "  --test-break   end the current focus session or break 2 s after the start\n"
           "  --test-swat    a gentle swat at the window in front 3 s after the start\n"
           "  --demo-typing  the cat types HELLO WORK and Enter 2 s after the start\n\n"
           "GTK's own options, such as --display=DISPLAY, are taken as well;\n"
           "anything else is ignored.\n";
}

std::string version_text() {
    // The release this very executable is, which a build made to test updates sets apart.
    return std::string(product_name) + " " + own_version + "\n";
}

std::optional<std::string> answer_without_starting(const std::vector<std::string>& args) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--help") return help_text();
        if (args[i] == "--version") return version_text();
    }
    return std::nullopt;
}
