// The desktop on which the archive reader runs without the rest of setup: drive C
// holds the Windows directories, drive D the setup file, and the scripted user
// acknowledges every message box that the reader shows.
#ifndef TESTS_SUPPORT_READER_DESKTOP_TEXT_H
#define TESTS_SUPPORT_READER_DESKTOP_TEXT_H

namespace support {

inline constexpr char ReaderDesktopText[] =
    "[desktop]\n"
    "drive C = c\n"
    "drive D = d\n"
    "program = D:\\SETUP.EXE\n"
    "windows = C:\\WINDOWS\n"
    "system = C:\\WINDOWS\\SYSTEM\n"
    "[user]\n"
    "on box \"Setup Error\" : answer OK\n"
    "on box \"Install Suspended\" : answer OK\n";

}  // namespace support

#endif
