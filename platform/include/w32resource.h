// The resources of a program as the host build embeds them: the program's .rc
// script and every file that it names, by the name used in the script.
#ifndef W32RESOURCE_H
#define W32RESOURCE_H

struct W32EmbeddedFile {
    const char *name;
    const unsigned char *data;
    unsigned long size;
};

// First entry: the .rc script; then every file it names; ends with {0,0,0}. A
// program without resources does not define it.
extern "C" const W32EmbeddedFile w32_embedded_resources[];

#endif
