// Small text helpers of the layer's own parsers (desktop file, INI files).
#ifndef W32_DESKTOP_TEXT_H
#define W32_DESKTOP_TEXT_H

#include <cstdint>
#include <string>
#include <vector>

namespace w32 {

std::string Trim(const std::string &text);
std::string FoldBlanks(const std::string &text);  // runs of blanks and tabs become one blank
std::string ToLower(const std::string &text);     // ASCII only
std::string ToUpperAnsi(const std::string &text);
// Words separated by blanks; a double-quoted word keeps its blanks and loses its
// quotes, with \n, \\ and \" decoded.
std::vector<std::string> SplitWords(const std::string &text);
struct Word {
    std::string text;
    bool quoted;
};
std::vector<Word> SplitQuotedWords(const std::string &text);
// Comma-separated items, each trimmed.
std::vector<std::string> SplitList(const std::string &text);
// Decimal or 0x hexadecimal, the whole text, no sign; false otherwise.
bool ParseUnsigned(const std::string &text, uint64_t &value);
bool ParseSigned(const std::string &text, long long &value);

}  // namespace w32

#endif
