// BuildInstallTable: the install plan, one InstallItem per archive entry, with the
// README and license indices, the package flags and the disk-space totals; and
// which items the chosen package installs.
#include "archive/archive.h"
#include "archive/setup_context.h"
#include "driver/run_mode.h"

// Rounds up to whole kilobytes per entry; a negative size counts as none.
static LONGLONG SizeInKB(LONGLONG size)
{
    return size > 0 ? (size - 1) / 1024 + 1 : 0;
}

static void CopyHeaderTexts(const ArchiveHeader *header)
{
    lstrcpynA(ctx.productName, header->productName, PRODUCT_NAME_CHARS);
    lstrcpynA(ctx.groupName, header->groupName, GROUP_NAME_CHARS);
    lstrcpynA(ctx.appDir, header->defaultAppDir, HEADER_DIR_WIDTH);
    lstrcpynA(ctx.iniFileName, header->iniFileName, INI_FILE_NAME_CHARS);
    JoinPath(ctx.iniPath, ctx.windowsDir, ctx.iniFileName);
}

static_assert(sizeof(ArchiveEntry::fileName) <= ITEM_PATH_CHARS, "an entry's path fits its item");

static void AddItem(LONG i, const ArchiveEntry *entry)
{
    InstallItem *item = &ctx.items[i];
    lstrcpynA(item->fileName, entry->fileName, sizeof entry->fileName);
    item->size = entry->size;
    item->destination = entry->destination;
    LONGLONG kb = SizeInKB(entry->size);
    LONG package = EntryPackageKind(i);
    if (item->destination < DEST_APP)
        ctx.winSysSpaceKB[package] += kb;
    else
        ctx.appSpaceKB[package] += kb;
    if (package == PACKAGE_16BIT)
        ctx.has16BitPackage = TRUE;
    if (package == PACKAGE_32BIT)
        ctx.has32BitPackage = TRUE;
    lstrcpynA(item->itemTitle, entry->itemTitle, ENTRY_ITEM_TITLE_WIDTH);
    if (entry->role == ROLE_README)
        ctx.readmeIndex = i;
    if (entry->role == ROLE_LICENSE)
        ctx.licenseIndex = i;
}

// Kept once for the plan, so that the copy's question per item costs the same at
// the ten-thousandth item as at the first.
static void NoteFirstPlacedItem(void)
{
    LONG i = 0;
    while (i < ctx.itemCount && (ctx.items[i].destination == DEST_APP || IsProductIniItem(i)))
        i++;
    ctx.firstPlacedItem = i;
}

BOOL BuildInstallTable(LPCSTR programPath)
{
    ctx.iniFileName[0] = 0;
    ctx.iniPath[0] = 0;
    ctx.has16BitPackage = FALSE;
    ctx.has32BitPackage = FALSE;
    if (!OpenArchive(programPath))
        return FALSE;
    if (!AllocateInstallPlan(ctx.itemCount)) {
        AskUser(ctx.currentDialog, OutOfMemoryText, "Setup Error", MB_OK | MB_ICONERROR, IDOK);
        return FALSE;
    }
    CopyHeaderTexts(&archiveReader.contents.header);
    for (LONG i = 0; i < ctx.itemCount; i++)
        AddItem(i, ArchiveEntryAt(i));
    NoteFirstPlacedItem();
    return TRUE;
}

// The common items always, the 16-bit-only ones with the 16-bit package and the
// 32-bit-only ones with the 32-bit package.
BOOL IsItemInChosenPackage(LONG index)
{
    switch (EntryPackageKind(index)) {
    case PACKAGE_COMMON: return TRUE;
    case PACKAGE_16BIT: return ctx.use16BitPackage;
    case PACKAGE_32BIT: return !ctx.use16BitPackage;
    default: return FALSE;
    }
}

BOOL IsProductIniItem(LONG index)
{
    return ctx.iniFileName[0] && ctx.items[index].destination == DEST_WINDOWS &&
           lstrcmpiA(ctx.items[index].fileName, ctx.iniFileName) == 0;
}

BOOL IsLeadingItem(LONG index)
{
    return !IsProductIniItem(index) && index <= ctx.firstPlacedItem;
}
