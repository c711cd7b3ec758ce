// The scripted user's rules of [user]:
//   on EVENT [MATCH...] [#N] : ACTION ; ACTION ...
// and the choice of the rule that answers an event.
#include "desktop/desktop.h"
#include "desktop/text.h"

#include <cstring>

namespace w32 {
namespace {

// Parses the [user] section into rules and picks the rule that answers an event. Rules does the
// parsing on first use: ParseRule separates the event and its match words from the actions, and
// ParseAction checks each action against a table of verbs. MatchUserRule then tests the rules with
// Fits and counts matches per rule, so an answer can depend on earlier events. The counts run
// parallel to the rules and are reset with them. A syntax error ends the process through
// DesktopError.
struct RuleState {
    bool parsed = false;
    std::vector<UserRule> rules;
    std::vector<int> seen;  // matching events counted per rule
};

RuleState &State() {
    static RuleState state;
    return state;
}

// Clearing the parsed flag makes the next call of Rules read the section again.
void Forget() { State() = RuleState(); }

const bool registered = (RegisterReset(Forget), true);

// The attribute lets ParseAction end with this call instead of a return value.
[[noreturn]] void RuleError(int line, const std::string &what) {
    DesktopError("desktop file line " + std::to_string(line) + ": " + what);
}

// Splits at the separator outside double quotes; a backslash inside quotes
// protects the next character.
std::vector<std::string> SplitOutsideQuotes(const std::string &text, char separator, size_t maxParts) {
    std::vector<std::string> parts;
    std::string part;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // The backslash stays in the part, because SplitQuotedWords decodes the escapes later.
        // Skipping the next character here keeps an escaped quote from ending the quoted text.
        if (quoted && c == '\\' && i + 1 < text.size()) {
            part += c;
            part += text[++i];
            continue;
        }
        if (c == '"') quoted = !quoted;
        // The last allowed part takes the remaining separators: with a limit of 2, "a:b:c" gives
        // "a" and "b:c".
        if (c == separator && !quoted && parts.size() + 1 < maxParts) {
            parts.push_back(part);
            part.clear();
            continue;
        }
        part += c;
    }
    parts.push_back(part);
    return parts;
}

struct VerbShape {
    const char *verb;
    size_t arguments;
    const char *usage;
};

// Verbs must be in lower case here, since ParseAction lowers the word before comparing. The
// argument count is exact.
const VerbShape kVerbs[] = {
    {"click", 1, "click ID"},        {"key", 1, "key Enter|Escape"},
    {"type", 2, "type ID \"TEXT\""}, {"answer", 1, "answer OK|CANCEL|ABORT|RETRY|IGNORE|YES|NO"},
    {"pick", 1, "pick \"DIR\""},     {"cancel", 0, "cancel"},
    {"wait", 1, "wait MS"},          {"snapshot", 1, "snapshot \"NAME\""},
};

UserAction ParseAction(const std::string &text, int line) {
    std::vector<std::string> words = SplitWords(text);
    if (words.empty()) RuleError(line, "an empty action");
    UserAction action;
    action.verb = ToLower(words[0]);
    action.args.assign(words.begin() + 1, words.end());
    action.line = line;
    for (const VerbShape &shape : kVerbs) {
        if (action.verb != shape.verb) continue;
        // A quoted text counts as one argument, so type 5 "hello world" has the two it needs.
        if (action.args.size() != shape.arguments) RuleError(line, std::string("the action wants: ") + shape.usage);
        return action;
    }
    RuleError(line, "unknown action: " + words[0]);
}

UserRule ParseRule(const DesktopEntry &e) {
    // The entry's key holds the whole rule. A colon inside quotes does not end the head, so on box
    // "a:b" : answer OK still splits before answer.
    std::vector<std::string> halves = SplitOutsideQuotes(e.key, ':', 2);
    if (halves.size() != 2) RuleError(e.line, "a rule wants \"on EVENT ... : ACTIONS\"");
    std::vector<Word> head = SplitQuotedWords(halves[0]);
    if (head.size() < 2 || ToLower(head[0].text) != "on") RuleError(e.line, "a rule starts with \"on EVENT\"");
    UserRule rule;
    rule.event = ToLower(head[1].text);
    rule.occurrence = 0;
    rule.line = e.line;
    if (rule.event != "dialog" && rule.event != "box" && rule.event != "picker" && rule.event != "command")
        RuleError(e.line, "unknown event: " + head[1].text + " (dialog, box, picker or command)");
    for (size_t i = 2; i < head.size(); ++i) {
        const std::string &w = head[i].text;
        uint64_t n = 0;
        // Only an unquoted #N is an occurrence; "#2" in quotes is text to match. If several are
        // given, the last one counts.
        if (!head[i].quoted && w.size() > 1 && w[0] == '#') {
            if (!ParseUnsigned(w.substr(1), n) || n == 0)
                RuleError(e.line, "an occurrence wants #N with N from 1: " + w);
            rule.occurrence = (int)n;
        } else {
            rule.match.push_back(w);
        }
    }
    // A picker takes no match words, a dialog one, and a box or command two.
    size_t most = rule.event == "picker" ? 0 : (rule.event == "dialog" ? 1 : 2);
    if (rule.match.size() > most) RuleError(e.line, "too many words to match for a " + rule.event + " event");
    if (rule.event == "command" && rule.match.size() != 2)
        RuleError(e.line, "a command rule wants: on command ID VALUE");
    long long number = 0;
    // Checking the numbers here lets Fits ignore the result of parsing the rule's side.
    for (const std::string &m : rule.match)
        if (rule.event == "command" && !ParseSigned(m, number)) RuleError(e.line, "not a number: " + m);
    // Blank pieces are skipped, so a semicolon may end the list.
    for (const std::string &a : SplitOutsideQuotes(halves[1], ';', (size_t)-1))
        if (!Trim(a).empty()) rule.actions.push_back(ParseAction(Trim(a), e.line));
    return rule;
}

const std::vector<UserRule> &Rules() {
    RuleState &state = State();
    if (!state.parsed) {
        (void)registered;
        state.parsed = true;
        for (const DesktopEntry &e : DesktopSection("user")) state.rules.push_back(ParseRule(e));
        state.seen.assign(state.rules.size(), 0);
    }
    return state.rules;
}

bool Fits(const UserRule &rule, const std::string &event, const std::vector<std::string> &subject) {
    if (rule.event != event) return false;
    for (size_t i = 0; i < rule.match.size(); ++i) {
        // A rule may give fewer words than the subject has, which leaves the rest open, but not
        // more.
        if (i >= subject.size()) return false;
        const std::string &want = rule.match[i];
        const std::string &have = subject[i];
        if (event == "command") {
            long long wantN = 0, haveN = 0;
            ParseSigned(want, wantN);
            if (!ParseSigned(have, haveN)) return false;
            // The ID must be equal and the value at least the one given: "on command 5 10" fits ID
            // 5 with value 12, but not with 9.
            if (i == 0 ? haveN != wantN : haveN < wantN) return false;
        } else if (event == "box" && i == 1) {
            // The second word of a box rule need only occur somewhere in the subject's text, with
            // matching case.
            if (have.find(want) == std::string::npos) return false;
        } else if (!SameTextNoCase(want, have)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Returns the first fitting rule in file order whose occurrence is due, or null. The pointer leads
// into the shared rule list, so a reset makes it invalid.
const UserRule *MatchUserRule(const std::string &event, const std::vector<std::string> &subject) {
    const std::vector<UserRule> &rules = Rules();
    RuleState &state = State();
    const UserRule *answer = nullptr;
    for (size_t i = 0; i < rules.size(); ++i) {
        if (!Fits(rules[i], event, subject)) continue;
        // Every fitting rule is counted, even after an answer is found. With "on picker #1" and
        // "on picker #2", the first event raises both counts to 1 and the second to 2, so the
        // second rule answers then; stopping early would leave its count at 1.
        int count = ++state.seen[i];
        if (!answer && (rules[i].occurrence == 0 || rules[i].occurrence == count)) answer = &rules[i];
    }
    return answer;
}

}  // namespace w32
