#include "CommandLine.h"

std::string WithoutQuotes(const char* text) {
    std::string out;
    if (!text) return out;
    for (const char* p = text; *p; ++p)
        if (*p != '"') out += *p;
    return out;
}

std::string QuotedArgument(const char* text) {
    std::string body = WithoutQuotes(text);
    size_t backslashes = 0;
    for (size_t i = body.size(); i > 0 && body[i - 1] == '\\'; --i) ++backslashes;
    body.append(backslashes, '\\');
    return "\"" + body + "\"";
}
