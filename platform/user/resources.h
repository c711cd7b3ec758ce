// The program's resources as the layer reads them from its embedded .rc script:
// dialog templates with their controls, the icon and bitmap files, and the
// string table.
#ifndef W32_USER_RESOURCES_H
#define W32_USER_RESOURCES_H

#include "gdi/graphics.h"

#include <memory>
#include <string>
#include <vector>

namespace w32 {

// A resource's name: a number, or an upper-case name.
struct ResourceName {
    bool numeric = false;
    unsigned id = 0;
    std::string name;

    std::string Text() const { return numeric ? std::to_string(id) : name; }
    bool Matches(LPCSTR wanted) const;
};

struct ControlTemplate {
    std::string text;
    ResourceName image;  // ICON controls: the icon resource they show
    long id = 0;
    std::string className;  // Button, Static, Edit, ComboBox, ListBox or a class name
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogTemplate {
    ResourceName name;
    bool extended = false;
    int x = 0, y = 0, cx = 0, cy = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string caption;
    int fontSize = 0;  // 0: no FONT statement (the system font)
    std::string fontFace;
    std::string className;
    std::vector<ControlTemplate> controls;
};

struct FileResource {
    std::string type;  // ICON or BITMAP
    ResourceName name;
    std::string file;  // as the script names it
};

struct StringResource {
    unsigned id = 0;
    std::string text;
};

struct ResourceScript {
    std::vector<DialogTemplate> dialogs;
    std::vector<FileResource> files;
    std::vector<StringResource> strings;
};

// Parses a script; `open` finds an included file's text. A fault in the script is
// a DesktopError naming its file and line.
ResourceScript ParseResourceScript(const std::string &fileName, const std::string &text,
                                   bool (*open)(const std::string &name, std::string &text));

// The running program's resources (empty when it embeds none).
const ResourceScript &ProgramResources();
const DialogTemplate *FindDialogTemplate(LPCSTR name);
// The string of the string table with that identifier, or null.
const std::string *FindStringResource(unsigned id);
// The bytes of a file resource of that type, or false.
bool FileResourceData(const char *type, LPCSTR name, std::string &data);

// Images of .bmp and .ico files; false for a file the layer cannot read.
bool DecodeBmp(const std::string &data, std::unique_ptr<Surface> &image);
bool DecodeIco(const std::string &data, std::unique_ptr<Surface> &image, std::unique_ptr<Surface> &mask);

}  // namespace w32

#endif
