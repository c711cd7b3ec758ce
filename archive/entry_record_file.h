// The entry record behind an uninstaller's image, read from the installed file:
// setup takes the product's registry identity from it, the uninstaller the
// entries it checks its files against. archive/install_records.h has its form.
#ifndef ARCHIVE_ENTRY_RECORD_FILE_H
#define ARCHIVE_ENTRY_RECORD_FILE_H

#include <windows.h>

// The record's head into text (capacity bytes with the zero): the whole record
// when it fits, else its whole lines that fit (the identity lines come first);
// FALSE, with an empty text, when the image cannot be read or carries no record.
BOOL ReadEntryRecordText(LPCSTR imagePath, char *text, UINT capacity);
// The whole record's text in memory allocated for it (GlobalAlloc; the caller
// frees it with GlobalFree); NULL when the image cannot be read, carries no
// record, or there is no memory for it.
char *ReadWholeEntryRecord(LPCSTR imagePath);
// The rest of the record's line that begins with keyword and a blank, into value
// (capacity bytes with the zero); FALSE when there is no such line or it does
// not fit.
BOOL EntryRecordField(const char *text, const char *keyword, char *value, UINT capacity);

#endif
