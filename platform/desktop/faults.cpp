// The [faults] section: operations of the layer that the desktop makes fail.
#include "desktop/desktop.h"
#include "desktop/text.h"

namespace w32 {
namespace {

struct FaultState {
    // Kept apart from the rules so that a desktop with no faults is not parsed again on each call.
    bool parsed = false;
    std::vector<FaultRule> rules;
};

FaultState &State() {
    static FaultState state;
    return state;
}

// Drops the rules along with the flag, so the next Faults() reads the section anew. References and
// pointers handed out earlier must not be used after it.
void Forget() { State() = FaultState(); }

const bool registered = (RegisterReset(Forget), true);

}  // namespace

const std::vector<FaultRule> &Faults() {
    FaultState &state = State();
    if (!state.parsed) {
        (void)registered;
        state.parsed = true;
        for (const DesktopEntry &e : DesktopSection("faults")) {
            // "write C:\APP\BIG.DAT after 65536 = disk full" gives operation "write", that path as
            // target, arguments "after" and "65536", and result "disk full".
            std::vector<std::string> words = SplitWords(e.key);
            if (words.empty() || e.value.empty())
                DesktopError("desktop file line " + std::to_string(e.line) +
                             ": a fault wants OPERATION TARGET = RESULT");
            FaultRule rule;
            rule.operation = ToLower(words[0]);
            if (words.size() > 1) rule.target = words[1];
            for (size_t i = 2; i < words.size(); ++i) rule.arguments.push_back(words[i]);
            rule.result = ToLower(FoldBlanks(e.value));
            rule.line = e.line;
            state.rules.push_back(rule);
        }
    }
    return state.rules;
}

// The operation must be passed in lower case, since it is compared exactly with the lowered rule.
// A rule without a target fits every path, so it hides later rules of the same operation.
const FaultRule *FindFault(const std::string &operation, const std::string &winPath) {
    for (const FaultRule &rule : Faults())
        if (rule.operation == operation && (rule.target.empty() || WinPathMatches(rule.target, winPath))) return &rule;
    return nullptr;
}

}  // namespace w32
