// setup's dialog templates as the scripted user tells them apart: the name, the
// template's caption and the identifiers of its controls, made from the resource
// script when the program is built.
#ifndef REALPLATFORM_DIALOG_TABLE_H
#define REALPLATFORM_DIALOG_TABLE_H

#define SIGNATURE_IDS 24

struct DialogSignature {
    const char *name;
    const char *caption;
    int count;
    int ids[SIGNATURE_IDS];
};

extern const DialogSignature kDialogSignatures[];
extern const int kDialogSignatureCount;

#endif
