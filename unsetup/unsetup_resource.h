// The ids of the uninstaller's dialog controls, shared by unsetup.rc and the code.
#ifndef UNSETUP_RESOURCE_H
#define UNSETUP_RESOURCE_H

#define IDC_UNINSTALL_ACTION 1101
#define IDC_UNINSTALL_SUBJECT 1102
#define IDC_UNINSTALL_COUNT 1103

#endif
