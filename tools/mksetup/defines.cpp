// Defines: NAME=VALUE pairs from the command line (-D), put into the manifest's
// lines wherever ${NAME} is written, so that one manifest serves many builds.
#include <cctype>

#include "tools/mksetup/mksetup.h"

namespace mksetup {

namespace {

// The empty test comes first, since name[0] needs a character. The casts keep bytes above 0x7F
// from reaching the character tests as negative values, which those tests do not accept.
bool IsDefineName(const std::string &name)
{
    if (name.empty() || std::isdigit((unsigned char)name[0]))
        return false;
    for (char c : name) {
        if (!std::isalnum((unsigned char)c) && c != '_')
            return false;
    }
    return true;
}

const std::string *FindDefine(const Defines &defines, const std::string &name)
{
    for (const auto &define : defines) {
        if (define.first == name)
            return &define.second;
    }
    return nullptr;
}

}  // namespace

std::string AddDefine(const std::string &text, Defines *defines)
{
    // The first '=' splits the text: A=B=C defines A as B=C, and A= defines A as empty text, which
    // still counts as defined.
    size_t equals = text.find('=');
    std::string name = text.substr(0, equals);
    if (equals == std::string::npos || !IsDefineName(name))
        return "-D wants NAME=VALUE, NAME of letters, digits and '_' not starting with a digit, not '" + text + "'";
    if (FindDefine(*defines, name) != nullptr)
        return "-D defines " + name + " twice";
    defines->push_back({ name, text.substr(equals + 1) });
    return "";
}

// Returns the problem, or an empty string on success; after a problem expanded may hold the text
// before it. Values go in as they stand, so a ${NAME} inside a value is not expanded.
std::string ExpandDefines(const std::string &text, const Defines &defines, std::string *expanded)
{
    expanded->clear();
    size_t at = 0;
    for (size_t open; (open = text.find("${", at)) != std::string::npos;) {
        size_t close = text.find('}', open + 2);
        if (close == std::string::npos)
            return "'${' without its '}'";
        // In a${X}b open is 1 and close is 4, so the name is X and the search goes on at 5.
        std::string name = text.substr(open + 2, close - open - 2);
        const std::string *value = FindDefine(defines, name);
        if (value == nullptr)
            return IsDefineName(name) ? "${" + name + "} is not defined (give -D " + name + "=VALUE)"
                                      : "'${" + name + "}' is not a define's name";
        *expanded += text.substr(at, open - at) + *value;
        at = close + 1;
    }
    *expanded += text.substr(at);
    return "";
}

}  // namespace mksetup
