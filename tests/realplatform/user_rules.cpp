/*
 * Parses the scripted user's rules and picks the one that answers an event. ReadUserRules hands
 * each line of the section to ParseRule, which cuts it at the colon and the semicolons and passes
 * the actions on to ParseAction; the first malformed rule ends the reading. AnsweringRule keeps
 * its counts in the caller's vector, which must stay with the same rule list from one event to the
 * next.
 */
#include "realplatform/user_rules.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

std::string Trimmed(const std::string &text) {
    size_t from = text.find_first_not_of(" \t\r\n");
    if (from == std::string::npos) return "";
    size_t to = text.find_last_not_of(" \t\r\n");
    return text.substr(from, to - from + 1);
}

std::string Lower(std::string text) {
    for (char &c : text)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return text;
}

// Cuts at every separator that stands outside double quotes.
std::vector<std::string> CutOutsideQuotes(const std::string &text, char separator, bool once) {
    std::vector<std::string> parts(1);
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // An escaped pair is copied whole, so that \" does not end the quoted text.
        if (quoted && c == '\\' && i + 1 < text.size()) {
            parts.back() += c;
            parts.back() += text[++i];
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (c == separator && !quoted && !(once && parts.size() > 1)) {
            parts.push_back("");
            continue;
        }
        parts.back() += c;
    }
    return parts;
}

struct Word {
    std::string text;
    // Lets ParseRule tell the text "#2" from the occurrence #2.
    bool quoted;
};

// Blank-separated words; a quoted word loses its quotes, and \n, \\ and \" in it
// become a line break, a backslash and a quote.
bool Words(const std::string &text, std::vector<Word> *words) {
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        Word w = {"", text[i] == '"'};
        if (!w.quoted) {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t') w.text += text[i++];
        } else {
            for (++i;; ++i) {
                if (i >= text.size()) return false;
                char c = text[i];
                if (c == '"') break;
                // Other backslashes stay as they are: "C:\TEMP" is kept unchanged, but "C:\new"
                // needs a doubled backslash or its \n becomes a line break.
                if (c == '\\' && i + 1 < text.size() &&
                    (text[i + 1] == 'n' || text[i + 1] == '\\' || text[i + 1] == '"')) {
                    char next = text[++i];
                    w.text += next == 'n' ? '\n' : next;
                } else {
                    w.text += c;
                }
            }
            ++i;
        }
        words->push_back(w);
    }
    return true;
}

struct Shape {
    const char *verb;
    size_t arguments;
};

const Shape kShapes[] = {{"click", 1}, {"key", 1},    {"type", 2}, {"answer", 1},
                         {"pick", 1},  {"cancel", 0}, {"wait", 1}, {"snapshot", 1}};

// The action must come in fresh, since arguments are appended to it. The verb is lowered for the
// comparison with the table; the arguments keep their case.
bool ParseAction(const std::string &text, int line, UserAction *action, std::string *error) {
    std::vector<Word> words;
    if (!Words(text, &words) || words.empty()) {
        *error = "an empty action or an open quote";
        return false;
    }
    action->verb = Lower(words[0].text);
    action->line = line;
    for (size_t i = 1; i < words.size(); ++i) action->args.push_back(words[i].text);
    for (const Shape &shape : kShapes)
        if (action->verb == shape.verb) {
            if (action->args.size() == shape.arguments) return true;
            *error = "wrong number of arguments for " + action->verb;
            return false;
        }
    *error = "unknown action: " + words[0].text;
    return false;
}

// For example, on box "Setup" #2 : wait 100 ; answer OK gives the event "box", one match "Setup",
// occurrence 2 and two actions.
bool ParseRule(const std::string &text, int line, UserRule *rule, std::string *error) {
    std::vector<std::string> halves = CutOutsideQuotes(text, ':', true);
    std::vector<Word> head;
    if (halves.size() != 2 || !Words(halves[0], &head) || head.size() < 2 || Lower(head[0].text) != "on") {
        *error = "a rule wants \"on EVENT ... : ACTIONS\"";
        return false;
    }
    rule->event = Lower(head[1].text);
    rule->occurrence = 0;
    rule->line = line;
    if (rule->event != "dialog" && rule->event != "box" && rule->event != "picker" && rule->event != "command") {
        *error = "unknown event: " + head[1].text;
        return false;
    }
    for (size_t i = 2; i < head.size(); ++i) {
        // A lone # or a quoted "#2" is a text to match.
        if (!head[i].quoted && head[i].text.size() > 1 && head[i].text[0] == '#')
            rule->occurrence = atoi(head[i].text.c_str() + 1);
        else
            rule->match.push_back(head[i].text);
    }
    for (const std::string &part : CutOutsideQuotes(halves[1], ';', false)) {
        // Allows empty actions, such as the one after a final semicolon.
        if (Trimmed(part).empty()) continue;
        UserAction action;
        if (!ParseAction(Trimmed(part), line, &action, error)) return false;
        rule->actions.push_back(action);
    }
    return true;
}

bool SameNoCase(const std::string &a, const std::string &b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

// Compares by position. A rule with fewer words than the subject leaves the rest open, and one
// with more never fits. A box's second word, its text, need only occur within the subject and is
// compared with case; the others must be equal without regard to case.
bool Fits(const UserRule &rule, const std::string &event, const std::vector<std::string> &subject) {
    if (rule.event != event) return false;
    for (size_t i = 0; i < rule.match.size(); ++i) {
        if (i >= subject.size()) return false;
        bool fits = event == "box" && i == 1 ? subject[i].find(rule.match[i]) != std::string::npos
                                             : SameNoCase(rule.match[i], subject[i]);
        if (!fits) return false;
    }
    return true;
}

}  // namespace

// Rules read before a malformed one stay in the list even though the result is false.
bool ReadUserRules(const char *path, std::vector<UserRule> *rules, std::string *error) {
    FILE *f = fopen(path, "rb");
    if (!f) {
        *error = std::string("cannot read ") + path;
        return false;
    }
    char buffer[4096];
    bool inUser = false;
    int line = 0;
    bool ok = true;
    while (ok && fgets(buffer, sizeof buffer, f)) {
        ++line;
        std::string text = Trimmed(buffer);
        if (text.empty() || text[0] == ';') continue;
        if (text[0] == '[') {
            inUser = SameNoCase(text, "[user]");
            continue;
        }
        if (!inUser) continue;
        UserRule rule;
        ok = ParseRule(text, line, &rule, error);
        if (ok)
            rules->push_back(rule);
        else
            *error = std::string(path) + " line " + std::to_string(line) + ": " + *error;
    }
    fclose(f);
    return ok;
}

const UserRule *AnsweringRule(const std::vector<UserRule> &rules, std::vector<int> *seen, const std::string &event,
                              const std::vector<std::string> &subject) {
    const UserRule *answer = nullptr;
    // Counts added here start at 0.
    seen->resize(rules.size());
    for (size_t i = 0; i < rules.size(); ++i) {
        if (!Fits(rules[i], event, subject)) continue;
        int count = ++(*seen)[i];
        // The loop runs on after an answer is found, so that later rules count the event too. With
        // a #2 rule ahead of a general one, the first event gets the general rule and the second
        // the #2 rule. The pointer is into the rule list, which must not change while it is in
        // use.
        if (!answer && (rules[i].occurrence == 0 || rules[i].occurrence == count)) answer = &rules[i];
    }
    return answer;
}
