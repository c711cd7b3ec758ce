// The archive's texts (product, group and INI names, the default directory, file
// names and titles) are 8-bit text in the platform's ANSI code page. The archive
// has no field that says which one, so mksetup writes Windows-1252, the ANSI code
// page of western Windows: its characters are converted, every other one refused.
#include <cstdio>

#include "tools/mksetup/mksetup.h"

namespace mksetup {

namespace {

// The characters of bytes 0x80 to 0x9F; 0 where the code page has none.
const uint16_t HighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The byte of a character in Windows-1252; -1 when it has none.
int AnsiByte(uint32_t character)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return (int)character;
    for (int i = 0; i < 32; i++) {
        if (HighControls[i] != 0 && HighControls[i] == character)
            return 0x80 + i;
    }
    return -1;
}

// Decodes the UTF-8 sequence at text[*at]; false when it is not well formed
// (overlong forms, surrogates and values past U+10FFFF included).
bool DecodeUtf8(const std::string &text, size_t *at, uint32_t *character)
{
    unsigned char lead = (unsigned char)text[*at];
    int more = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    if (more < 0 || *at + more >= text.size())
        return false;
    uint32_t value = more == 0 ? lead : lead & (0x3F >> more);
    for (int i = 1; i <= more; i++) {
        unsigned char next = (unsigned char)text[*at + i];
        if ((next & 0xC0) != 0x80)
            return false;
        value = (value << 6) | (next & 0x3F);
    }
    static const uint32_t Smallest[4] = { 0, 0x80, 0x800, 0x10000 };
    if (value < Smallest[more] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    *at += more + 1;
    *character = value;
    return true;
}

}  // namespace

void AppendUtf8(uint32_t character, std::string *text)
{
    if (character < 0x80) {
        *text += (char)character;
    } else if (character < 0x800) {
        *text += (char)(0xC0 | (character >> 6));
        *text += (char)(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        *text += (char)(0xE0 | (character >> 12));
        *text += (char)(0x80 | ((character >> 6) & 0x3F));
        *text += (char)(0x80 | (character & 0x3F));
    } else {
        *text += (char)(0xF0 | (character >> 18));
        *text += (char)(0x80 | ((character >> 12) & 0x3F));
        *text += (char)(0x80 | ((character >> 6) & 0x3F));
        *text += (char)(0x80 | (character & 0x3F));
    }
}

bool Utf8ToAnsi(const std::string &text, std::string *ansi, std::string *problem)
{
    ansi->clear();
    size_t at = 0;
    while (at < text.size()) {
        size_t start = at;
        uint32_t character = 0;
        char code[16];
        if (!DecodeUtf8(text, &at, &character)) {
            std::snprintf(code, sizeof code, "0x%02X", (unsigned char)text[start]);
            *problem = std::string("byte ") + code + ", which is not UTF-8 (save the manifest as UTF-8)";
            return false;
        }
        int byte = AnsiByte(character);
        if (byte < 0) {
            std::snprintf(code, sizeof code, "U+%04X", (unsigned)character);
            *problem = "'" + text.substr(start, at - start) + "' (" + code +
                       "), a character that Windows-1252, the code page of the archive's texts, does not have";
            return false;
        }
        *ansi += (char)byte;
    }
    return true;
}

std::string AnsiToUtf8(const std::string &ansi)
{
    std::string text;
    for (char c : ansi) {
        unsigned char byte = (unsigned char)c;
        uint32_t character = byte >= 0x80 && byte < 0xA0 ? HighControls[byte - 0x80] : byte;
        AppendUtf8(character == 0 && byte != 0 ? 0xFFFD : character, &text);
    }
    return text;
}

std::string PathAsUtf8(const std::string &path)
{
    size_t at = 0;
    uint32_t character = 0;
    while (at < path.size() && DecodeUtf8(path, &at, &character)) {
    }
    return at == path.size() ? path : AnsiToUtf8(path);
}

bool Utf8ToUtf16(const std::string &text, std::u16string *wide)
{
    wide->clear();
    size_t at = 0;
    uint32_t character = 0;
    while (at < text.size()) {
        if (!DecodeUtf8(text, &at, &character))
            return false;
        if (character >= 0x10000) {
            *wide += (char16_t)(0xD800 + ((character - 0x10000) >> 10));
            *wide += (char16_t)(0xDC00 + ((character - 0x10000) & 0x3FF));
        } else {
            *wide += (char16_t)character;
        }
    }
    return true;
}

std::string Utf16ToUtf8(const std::u16string &wide)
{
    std::string text;
    for (size_t i = 0; i < wide.size(); i++) {
        uint32_t unit = wide[i];
        bool pair = unit >= 0xD800 && unit < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
                    wide[i + 1] < 0xE000;
        if (pair)
            AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (wide[++i] - 0xDC00u), &text);
        else
            AppendUtf8(unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit, &text);
    }
    return text;
}

}  // namespace mksetup
