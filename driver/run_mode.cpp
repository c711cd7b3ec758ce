// The questions of setup, answered by the person at the machine or, in an
// unattended run, by the answer that is safe for the machine; and the run's
// outcome as the exit code.
#include "driver/run_mode.h"

#include "archive/exit_codes.h"
#include "archive/setup_context.h"

static const char *AnswerName(int answer)
{
    switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    }
    return "none";
}

// A box with a single OK button only tells; the others ask.
static BOOL IsQuestion(UINT style)
{
    return (style & MB_TYPEMASK) != MB_OK;
}

// Once the run is ending (its main window gone or its quit requested), a box may
// end at once with any of its buttons or none (the platform shows none without
// an owner and 0 comes back; a pending quit ends the box's loop, and OK may come
// back): no such answer counts, and the question gives up.
int AskUser(HWND owner, LPCSTR text, LPCSTR title, UINT style, int unattendedAnswer)
{
    int answer = ctx.unattended ? unattendedAnswer : MessageBoxA(owner, text, title, style);
    if (!ctx.unattended && ctx.aborting && IsQuestion(style))
        answer = 0;
    if (IsQuestion(style))
        LogStep("question \"%s\": %s -> %s%s", title, text, AnswerName(answer),
                ctx.unattended ? " (unattended)" : "");
    else
        LogStep("message \"%s\": %s", title, text);
    return answer;
}

void NoteFailure(int exitCode)
{
    if (ctx.failureCode == 0)
        ctx.failureCode = exitCode;
}

int RunExitCode(void)
{
    if (ctx.failureCode != 0)
        return ctx.failureCode;
    return ctx.installed ? EXIT_DONE : EXIT_ABORTED;
}
