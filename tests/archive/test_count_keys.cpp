// The count keys of the shared files: every name that can be a key is its own
// key as it always was, and the names that cannot get a derived key that no
// other name shares.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "archive/format.h"
#include "archive/install_records.h"

namespace {

std::string KeyOf(const std::string &name, uint32_t size = SHARED_KEY_CHARS) {
    char key[SHARED_KEY_CHARS + 1];
    std::memset(key, 'Z', sizeof key);
    int fits = SharedCountKey(key, size, name.c_str());
    EXPECT_EQ(fits != 0, key[0] != 0) << name;
    return key;
}

std::string Upper(std::string text) {
    for (char &c : text)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return text;
}

TEST(CountKeys, PlainNamesKeepTheirKeyAndTheOthersAreDerived) {
    const std::string longest(SHARED_KEY_PLAIN_MAX, 'n');
    const struct {
        std::string name;
        std::string key;
    } cases[] = {
        {"ABC.DLL", "ABC_DLL"},
        {"abc.dll", "abc_dll"},
        {"My Shared Library.dll", "My_Shared_Library_dll"},
        {" LEAD.DLL", "_LEAD_DLL"},
        {"#1.DLL", "#1_DLL"},
        {longest, longest},
        {"a=b.dll", "*413D422E444C4C"},
        {"x;y", "*583B59"},
        {"[s]", "*5B535D"},
        {"\xC4rger.dll", "\xC4rger_dll"},
        {longest + "n", "*" + [] {
             std::string hex;
             for (int i = 0; i <= SHARED_KEY_PLAIN_MAX; i++) hex += "4E";
             return hex;
         }()},
    };
    for (const auto &c : cases) EXPECT_EQ(KeyOf(c.name), c.key) << c.name;
}

TEST(CountKeys, AKeyThatDoesNotFitIsLeftEmpty) {
    EXPECT_EQ(KeyOf("ABC.DLL", 8), "ABC_DLL");
    EXPECT_EQ(KeyOf("ABC.DLL", 7), "");
    EXPECT_EQ(KeyOf("a=b", 8), "*413D42") << "seven characters and the zero";
    EXPECT_EQ(KeyOf("a=b", 7), "");
    EXPECT_EQ(KeyOf(std::string(SHARED_KEY_NAME_MAX + 1, '=')), "");
}

// Every name of up to four characters from an alphabet of the characters that
// matter: whichever the reader takes for a counted file's name (both formats'
// rules) keeps the key it always had, and no derived key is shared by two
// names that differ but in the case of their letters.
TEST(CountKeys, NoTwoNamesShareADerivedKeyAndAcceptedNamesKeepTheirs) {
    const std::string alphabet = "Aa. _=;[]#";
    std::map<std::string, std::set<std::string>> namesOf;
    std::vector<std::string> names = {""};
    for (int length = 1; length <= 4; length++) {
        std::vector<std::string> longer;
        for (const std::string &name : names)
            for (char c : alphabet) longer.push_back(name + c);
        for (const std::string &name : longer) {
            std::string key = KeyOf(name);
            ASSERT_FALSE(key.empty()) << name;
            namesOf[key].insert(Upper(name));
            bool accepted = CheckFileName(name.data(), (uint32_t)name.size(), ENTRY_FILE_NAME_MAX) == NAME_ACCEPTABLE ||
                            CheckComponentName(name.data(), (uint32_t)name.size(), ENTRY_COMPONENT_MAX, 1) ==
                                NAME_ACCEPTABLE;
            if (accepted) {
                std::string always = name;
                for (char &c : always)
                    if (c == '.' || c == ' ') c = '_';
                EXPECT_EQ(key, always) << name;
            }
        }
        names = longer;
    }
    for (const auto &entry : namesOf) {
        if (entry.first[0] == SHARED_KEY_MARK) {
            EXPECT_EQ(entry.second.size(), 1u) << entry.first << " is the key of " << *entry.second.begin() << " and "
                                               << *entry.second.rbegin();
        }
    }
}

}  // namespace
