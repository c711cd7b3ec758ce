// The run log named by /LOG=: one line per step, each with the local time, written
// straight to the file as the run goes, so that a run that is killed leaves what
// it did.
#include "driver/run_mode.h"

#include "archive/setup_context.h"

// wvsprintfA writes at most 1024 characters and the zero.
#define FORMATTED_CHARS 1025
// Every character may become a four-character escape; the time stamp comes first.
#define STAMP_CHARS 24
#define LOG_LINE_CHARS (STAMP_CHARS + 4 * FORMATTED_CHARS + 2)

BOOL RunLogIsOpen(void)
{
    return ctx.runLog != HFILE_ERROR;
}

BOOL OpenRunLog(LPCSTR path)
{
    ctx.runLog = _lcreat(path, 0);
    return RunLogIsOpen();
}

void CloseRunLog(void)
{
    if (!RunLogIsOpen())
        return;
    _lclose(ctx.runLog);
    ctx.runLog = HFILE_ERROR;
}

// A line break of a message is written as \n; any other control character as \xNN.
static int AppendEscaped(char *line, int at, const char *text)
{
    static const char hex[] = "0123456789ABCDEF";
    for (const unsigned char *c = (const unsigned char *)text; *c; c++) {
        if (*c == '\n') {
            line[at++] = '\\';
            line[at++] = 'n';
        } else if (*c < 0x20 || *c == 0x7F) {
            line[at++] = '\\';
            line[at++] = 'x';
            line[at++] = hex[*c >> 4];
            line[at++] = hex[*c & 15];
        } else {
            line[at++] = (char)*c;
        }
    }
    return at;
}

void LogStep(LPCSTR format, ...)
{
    if (!RunLogIsOpen())
        return;
    static char text[FORMATTED_CHARS];
    static char line[LOG_LINE_CHARS];
    va_list arguments;
    va_start(arguments, format);
    wvsprintfA(text, format, arguments);
    va_end(arguments);
    text[FORMATTED_CHARS - 1] = 0;
    SYSTEMTIME now;
    GetLocalTime(&now);
    int at = wsprintfA(line, "%04u-%02u-%02u %02u:%02u:%02u.%03u ", now.wYear, now.wMonth, now.wDay, now.wHour,
                       now.wMinute, now.wSecond, now.wMilliseconds);
    at = AppendEscaped(line, at, text);
    line[at++] = '\r';
    line[at++] = '\n';
    if (_lwrite(ctx.runLog, line, (UINT)at) != (UINT)at) {
        ctx.runLogFailed = TRUE;
        CloseRunLog();
    }
}
