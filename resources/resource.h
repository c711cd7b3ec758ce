// Resource and control identifiers shared by setup.rc and the product code.
#ifndef SETUP_RESOURCE_H
#define SETUP_RESOURCE_H

// Icons and bitmaps.
#define IDI_SETUP 132
#define IDI_FILE_COPY 133
#define IDI_TOTAL_COPY 134
#define IDB_TILE_COLOUR 150
#define IDB_TILE_MONO 151

// The two lines of the backdrop's logo, which a packager's brand may replace;
// each has at most LOGO_LINE_MAX characters, so that it fits the logo's layout.
#define IDS_LOGO_LINE_ONE 100
#define IDS_LOGO_LINE_TWO 101
#define LOGO_LINE_MAX 12

// The directory picker's custom template.
#define IDD_PICKER 1537

// Splash box.
#define IDC_SPLASH_TEXT 1026

// Location dialog.
#define IDC_BACK 1024
#define IDC_BROWSE 3
#define IDC_LOC_PRODUCT 1000
#define IDC_LOC_LINE1 1010
#define IDC_LOC_LINE3 1011
#define IDC_LOC_DIRLABEL 1009
#define IDC_LOC_DIR 1006

// License dialog.
#define IDC_LICENSE_TEXT 1006

// Windows check dialog.
#define IDC_WIN_VERSION 1020
#define IDC_WIN_VERDICT 1023

// Copy dialog.
#define IDC_COPY_SOURCE 1004
#define IDC_COPY_TARGET 1005
#define IDC_FILE_PROGRESS 1014
#define IDC_TOTAL_PROGRESS 1015

// Group dialog.
#define IDC_SKIP 5
#define IDC_GRP_LINE1 1010
#define IDC_GRP_PRODUCT 1012
#define IDC_GRP_LINE3 1011
#define IDC_GRP_LABEL 1025
#define IDC_GRP_NAME 1013

// Picker template controls.
#define IDC_PICK_PATH 1088
#define IDC_PICK_DIRLIST 1121
#define IDC_PICK_DRIVES_LABEL 1091
#define IDC_PICK_DRIVES 1137
#define IDC_PICK_FILELIST 1120
#define IDC_PICK_TYPES 1136
#define IDC_PICK_FILENAME 1152
#define IDC_PICK_HELP 1038
#define IDC_PICK_READONLY 1040

#endif
