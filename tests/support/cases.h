// Names for the cases of parameterised tests: a case's description ("newer copy,
// Retry") becomes its test name (NewerCopyRetry), which `ctest -R` and
// --gtest_filter pick.
#ifndef TESTS_SUPPORT_CASES_H
#define TESTS_SUPPORT_CASES_H

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace support {

// The words of the description, each with a capital first letter, without blanks
// and punctuation ("drive's" stays one word).
inline std::string CaseName(const std::string &description) {
    std::string name;
    bool wordStart = true;
    for (char c : description) {
        if (c == '\'') continue;
        if (!isalnum((unsigned char)c)) {
            wordStart = true;
            continue;
        }
        name += wordStart ? (char)toupper((unsigned char)c) : c;
        wordStart = false;
    }
    return name;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for cases that describe
// themselves in their `what`.
struct NameFromWhat {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case> &info) const {
        return CaseName(info.param.what);
    }
};

}  // namespace support

#endif
