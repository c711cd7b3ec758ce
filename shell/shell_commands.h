// What setup and the uninstaller say to the shell: its service and topic name,
// how long a transaction may take, and the command forms. Each form takes texts
// that IsSendableToShell has passed, so no quote or bracket ends a command early.
#ifndef SHELL_SHELL_COMMANDS_H
#define SHELL_SHELL_COMMANDS_H

#define SHELL_SERVICE_NAME "PROGMAN"
#define SHELL_TIMEOUT_MS 10000

#define SHELL_CREATE_GROUP "[CreateGroup(\"%s\")]"
#define SHELL_SHOW_GROUP "[ShowGroup(\"%s\",1)]"
#define SHELL_DELETE_GROUP "[DeleteGroup(\"%s\")]"
#define SHELL_ADD_ITEM "[AddItem(\"%s\",\"%s\")]"
#define SHELL_DELETE_ITEM "[DeleteItem(\"%s\")]"
#define SHELL_EXIT "[ExitProgman(1)]"

#endif
