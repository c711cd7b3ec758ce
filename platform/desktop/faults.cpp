// The [faults] section: operations of the layer that the desktop makes fail, each
// rule at every call that fits it or, with #N, at the N-th only, in every program
// or in those that it names; and the fault
// points a run meets, recorded when the desktop asks for them.
#include "desktop/desktop.h"
#include "desktop/text.h"

namespace w32 {
namespace {

struct FaultState {
    bool parsed = false;
    std::vector<FaultRule> rules;
    std::vector<uint64_t> calls;  // per rule: the calls that fitted it so far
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
            std::vector<std::string> words = SplitWords(e.key);
            if (words.empty() || e.value.empty())
                DesktopError("desktop file line " + std::to_string(e.line) +
                             ": a fault wants OPERATION TARGET = RESULT");
            FaultRule rule;
            uint64_t nth = 0;
            if (words.size() > 3 && ToLower(words[words.size() - 2]) == "by") {
                rule.program = words.back();
                words.resize(words.size() - 2);
            }
            if (words.size() > 1 && words.back().size() > 1 && words.back()[0] == '#') {
                if (!ParseUnsigned(words.back().substr(1), nth) || nth == 0)
                    DesktopError("desktop file line " + std::to_string(e.line) + ": #N wants a number from 1");
                rule.nth = nth;
                words.pop_back();
            }
            rule.operation = ToLower(words[0]);
            if (words.size() > 1) rule.target = words[1];
            for (size_t i = 2; i < words.size(); ++i) rule.arguments.push_back(words[i]);
            rule.result = ToLower(FoldBlanks(e.value));
            rule.line = e.line;
            state.rules.push_back(rule);
        }
        state.calls.assign(state.rules.size(), 0);
    }
    return state.rules;
}

namespace {

// A drive's space is named by its letter ("space C: = fail"); every other
// subject is a path, a call's name or a number, matched as a path pattern.
bool TargetFits(const FaultRule &rule, const std::string &subject) {
    if (rule.target.empty()) return true;
    if (rule.operation == "space") return !subject.empty() && UpperAnsi(rule.target[0]) == UpperAnsi(subject[0]);
    return WinPathMatches(rule.target, subject);
}

bool ProgramFits(const FaultRule &rule) {
    return rule.program.empty() || WinPathMatches(rule.program, TheDesktop().program);
}

void RecordPoint(const std::string &operation, const std::string &subject, const std::string &result) {
    const Desktop &desktop = TheDesktop();
    if (!desktop.recordFaultPoints) return;
    if (result.empty())
        Record("fault point", {Field("op", operation), Field("at", subject), Field("by", desktop.program)});
    else
        Record("fault point",
               {Field("op", operation), Field("at", subject), Field("as", result), Field("by", desktop.program)});
}

}  // namespace

const FaultRule *FindFault(const std::string &operation, const std::string &subject, const std::string &result) {
    const std::vector<FaultRule> &rules = Faults();
    RecordPoint(operation, subject, result);
    FaultState &state = State();
    const FaultRule *striking = nullptr;
    for (size_t i = 0; i < rules.size(); ++i) {
        const FaultRule &rule = rules[i];
        if (rule.operation != operation || (!result.empty() && rule.result != result) || !TargetFits(rule, subject) ||
            !ProgramFits(rule))
            continue;
        uint64_t call = ++state.calls[i];
        if (!striking && (rule.nth == 0 || rule.nth == call)) striking = &rule;
    }
    return striking;
}

}  // namespace w32
