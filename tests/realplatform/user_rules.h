// The scripted user's rules, read from the [user] section of a desktop file in the
// simulated desktop's grammar:
//   on EVENT [MATCH...] [#N] : ACTION ; ACTION ...
#ifndef REALPLATFORM_USER_RULES_H
#define REALPLATFORM_USER_RULES_H

#include <string>
#include <vector>

struct UserAction {
    std::string verb;               // click, key, type, answer, pick, cancel, wait, snapshot
    std::vector<std::string> args;  // quoted texts unquoted and unescaped
    int line;
};

struct UserRule {
    std::string event;               // dialog, box, picker, command
    std::vector<std::string> match;  // the words to match
    int occurrence;                  // 0: every event, else only the N-th
    std::vector<UserAction> actions;
    int line;
};

// The rules of the file's [user] section; false with the reason when the file
// cannot be read or a rule is malformed.
bool ReadUserRules(const char *path, std::vector<UserRule> *rules, std::string *error);

// The rule that answers an event, counting the event for every rule it fits;
// seen holds those counts (one per rule). Null when no rule answers.
const UserRule *AnsweringRule(const std::vector<UserRule> &rules, std::vector<int> *seen, const std::string &event,
                              const std::vector<std::string> &subject);

#endif
