// MS-DOS (FAT) dates and times: year since 1980, month and day in the date word;
// hours, minutes and two-second steps in the time word.
#include "tools/mksetup/mksetup.h"

namespace mksetup {

static bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

static int DaysInMonth(int year, int month)
{
    static const int days[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Nothing is masked here, so callers must pass fields already in range; a year outside 1980 to
// 2107 does not fit its seven bits. For example, 2024-02-29 13:45:31 packs to 0x585D and 0x6DAF,
// and the halved second reads back as 30.
static void PackDos(int year, int month, int day, int hour, int minute, int second, uint16_t *dosDate,
                    uint16_t *dosTime)
{
    *dosDate = (uint16_t)(((year - 1980) << 9) | (month << 5) | day);
    *dosTime = (uint16_t)((hour << 11) | (minute << 5) | (second / 2));
}

void UnixTimeToDos(int64_t seconds, uint16_t *dosDate, uint16_t *dosTime)
{
    // Times outside what the date word can hold are clamped to its ends, which also keeps the day
    // count below from going negative.
    const int64_t first = 315532800;    // 1980-01-01 00:00:00
    const int64_t last = 4354819198LL;  // 2107-12-31 23:59:58
    if (seconds < first)
        seconds = first;
    if (seconds > last)
        seconds = last;
    int64_t days = seconds / 86400;
    int secondOfDay = (int)(seconds % 86400);
    int year = 1970;
    // Whole years come off first, then whole months. 315532800 is 3652 days, exactly 1970 to 1979
    // with two leap years, which leaves 1980, month 1 and 0 days; hence the + 1 on the day when
    // packing.
    while (days >= (IsLeapYear(year) ? 366 : 365)) {
        days -= IsLeapYear(year) ? 366 : 365;
        year++;
    }
    int month = 1;
    while (days >= DaysInMonth(year, month)) {
        days -= DaysInMonth(year, month);
        month++;
    }
    PackDos(year, month, (int)days + 1, secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60, dosDate, dosTime);
}

// Digits of text[at..at+count) as a number, or -1 when one is not a digit.
static int Digits(const std::string &text, size_t at, size_t count)
{
    int value = 0;
    for (size_t i = at; i < at + count; i++) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool ParseDosDateTime(const std::string &text, uint16_t *dosDate, uint16_t *dosTime)
{
    // The length is tested first, so that the fixed positions read here and by Digits all exist.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return false;
    int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
    // The month must pass before DaysInMonth uses it as an index. The -1 of Digits falls below
    // each lower bound, so a non-digit is refused here or in the next test.
    if (year < 1980 || year > 2107 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    PackDos(year, month, day, hour, minute, second, dosDate, dosTime);
    return true;
}

}  // namespace mksetup
