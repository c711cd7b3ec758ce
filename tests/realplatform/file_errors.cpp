// file_errors: runs the cases of file_error_cases.h on the real platform in
// C:\FILEERR, one line per case and path; the exit code is the number of lines
// that are not as the layer gives them. Only the cases that hold whoever runs
// it: under Wine a read-only file does not stop the host's administrator.
#include <windows.h>

#include "tests/realplatform/file_error_cases.h"

int main()
{
    CreateDirectoryA("C:\\FILEERR", NULL);
    return file_errors::RunCases("C:\\FILEERR", true, stdout);
}
