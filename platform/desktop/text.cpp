// Text helpers and the ANSI code page's upper case.
#include "desktop/desktop.h"
#include "desktop/text.h"

#include <cerrno>
#include <cstdlib>

namespace w32 {

// Folds case, trims, splits words and lists, and parses numbers for the desktop's own parsers.
// UpperAnsi maps one code page 1252 byte to one byte; SameTextNoCase and ToUpperAnsi apply it to
// whole strings, whereas ToLower changes ASCII letters only. SplitWords is SplitQuotedWords
// without the quoted flags. The number parsers leave their output argument untouched when they
// refuse a text.
char UpperAnsi(char c) {
    // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and miss
    // the ranges below.
    unsigned char u = (unsigned char)c;
    if (u >= 'a' && u <= 'z') return (char)(u - 32);
    // Code page 1252: the accented small letters sit 32 above their capitals,
    // except the division sign; s, oe and z with caron and y diaeresis are apart.
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return (char)(u - 32);
    switch (u) {
    case 0x9A: return (char)0x8A;
    case 0x9C: return (char)0x8C;
    case 0x9E: return (char)0x8E;
    case 0xFF: return (char)0x9F;
    default: return c;
    }
}

bool SameTextNoCase(const std::string &a, const std::string &b) {
    // Upper-casing never changes the length, so texts of different sizes cannot match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAnsi(a[i]) != UpperAnsi(b[i])) return false;
    return true;
}

std::string Trim(const std::string &text) {
    size_t b = text.find_first_not_of(" \t\r\n");
    // Text with only blanks must return here, because substr throws when it starts at npos.
    if (b == std::string::npos) return "";
    size_t e = text.find_last_not_of(" \t\r\n");
    return text.substr(b, e - b + 1);
}

std::string FoldBlanks(const std::string &text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            blank = true;
            continue;
        }
        // A blank is written only once another character follows, so leading and trailing blanks
        // vanish too: "  a \t b " gives "a b".
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

std::string ToLower(const std::string &text) {
    std::string out = text;
    for (char &c : out)
        if (c >= 'A' && c <= 'Z') c = (char)(c + 32);
    return out;
}

std::string ToUpperAnsi(const std::string &text) {
    std::string out = text;
    for (char &c : out) c = UpperAnsi(c);
    return out;
}

std::vector<std::string> SplitWords(const std::string &text) {
    std::vector<std::string> words;
    for (const Word &w : SplitQuotedWords(text)) words.push_back(w.text);
    return words;
}

std::vector<Word> SplitQuotedWords(const std::string &text) {
    std::vector<Word> words;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        std::string word;
        // A quote counts only at the start of a word: a"b c" gives the two words a"b and c".
        bool quoted = text[i] == '"';
        if (quoted) {
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                // Other escapes keep their backslash, so \d stays as two characters.
                if (text[i] == '\\' && i + 1 < text.size()) {
                    char n = text[i + 1];
                    if (n == 'n') {
                        word += '\n';
                        ++i;
                        continue;
                    }
                    if (n == '\\' || n == '"') {
                        word += n;
                        ++i;
                        continue;
                    }
                }
                word += text[i];
            }
            ++i;  // the closing quote
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t') word += text[i++];
        }
        // An empty pair of quotes still yields an empty word.
        words.push_back(Word{word, quoted});
    }
    return words;
}

std::vector<std::string> SplitList(const std::string &text) {
    std::vector<std::string> items;
    size_t start = 0;
    // The start may equal the size after a trailing comma; that last item is empty and dropped, so
    // "a,,b," gives a and b.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string item = Trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!item.empty()) items.push_back(item);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return items;
}

static int NumberBase(const std::string &digits) {
    // A leading zero does not mean octal: "010" is ten. A bare "0x" stays decimal and then fails
    // at the x.
    return digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X') ? 16 : 10;
}

bool ParseUnsigned(const std::string &text, uint64_t &value) {
    // strtoull itself would accept "-1" and wrap it to a huge value.
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
    errno = 0;
    char *end = nullptr;
    unsigned long long v = strtoull(text.c_str(), &end, NumberBase(text));
    // errno reports overflow, and the end check refuses trailing characters as in "12a".
    if (errno != 0 || *end != '\0') return false;
    value = v;
    return true;
}

bool ParseSigned(const std::string &text, long long &value) {
    if (text.empty() || text[0] == ' ') return false;
    errno = 0;
    char *end = nullptr;
    bool negative = text[0] == '-';
    // The sign is removed only to choose the base, so "-0x10" gives -16.
    long long v = strtoll(text.c_str(), &end, NumberBase(text.substr(negative ? 1 : 0)));
    if (errno != 0 || *end != '\0') return false;
    value = v;
    return true;
}

}  // namespace w32
