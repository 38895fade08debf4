/*
 * Tests the command line's early answers: answer_without_starting gives help or version text when
 * a later argument is exactly --help or --version, and nothing when the program should start. When
 * both appear, whichever comes first wins. The help text must name every option, fit a 79-column
 * line and end with a newline.
 */
#include "main/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

TEST(CommandLine, HelpOrVersionIsAnsweredWheneverAWholeArgumentAsksForIt) {
    enum Answer { starts, help, version };
    struct Case {
        std::vector<std::string> args;
        Answer expected;
    };
    // The first element is the program path and is never read as a flag, so {"--help"} alone
    // starts.
    const Case cases[] = {
        {{"quillory"}, starts},
        {{"quillory", "--autostart", "--tour"}, starts},
        {{"quillory", "--help"}, help},
        {{"quillory", "--version"}, version},
        {{"quillory", "--autostart", "--test-break", "--help"}, help},
        {{"quillory", "--version", "--help"}, version},
        {{"quillory", "--help", "--version"}, help},
        // Whole and case-sensitive, as every other flag; the program path is no argument.
        {{"quillory", "--Help", "--help=1", "help", "-h", "--version "}, starts},
        {{"--help"}, starts},
    };
    for (const auto& c : cases) {
        std::ostringstream name;
        for (const auto& arg : c.args)
            name << '[' << arg << ']';
        auto answer = answer_without_starting(c.args);
        switch (c.expected) {
        case starts:
            EXPECT_FALSE(answer) << name.str();
            break;
        case help:
            EXPECT_EQ(answer, help_text()) << name.str();
            break;
        case version:
            EXPECT_EQ(answer, version_text()) << name.str();
            break;
        }
    }
}

TEST(CommandLine, HelpListsEveryOptionOnLinesATerminalHolds) {
    const std::string text = help_text();
    for (const char* flag : {"--autostart", "--tour", "--test-break", "--test-swat",
                             "--demo-typing", "--help", "--version"})
        EXPECT_NE(text.find(std::string("\n  ") + flag + " "), std::string::npos) << flag;
    std::istringstream lines(text);
    // Each line must fit in 79 characters.
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 79u) << line;
    EXPECT_EQ(text.back(), '\n');
}
