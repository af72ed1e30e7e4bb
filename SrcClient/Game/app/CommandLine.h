// Building command lines for programs the host starts. Texts that come from outside the
// program (configuration, the player's name, the server) go into quoted arguments that the
// Windows runtime splits back into exactly that text: every '"' is removed and backslashes
// before the closing quote are doubled.
#ifndef GAME_SHELL_COMMANDLINE_H
#define GAME_SHELL_COMMANDLINE_H

#include <string>

// The text with every '"' removed.
std::string WithoutQuotes(const char* text);
// '"' + the text without quotes (trailing backslashes doubled) + '"'.
std::string QuotedArgument(const char* text);

#endif
