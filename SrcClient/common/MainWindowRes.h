// Resource ids of the main window and the independent chat popup (also read by the resource
// script). The large icon serves both windows.
#ifndef CLIENT_COMMON_MAINWINDOWRES_H
#define CLIENT_COMMON_MAINWINDOWRES_H

#define IDS_MAIN_TITLE 61403
#define IDI_MAIN_LARGE 224
#define IDI_MAIN_SMALL 128
#define IDD_ABOUT 100

// Outline (window region) and frame skin, 800x600 and 1024x768 clients.
#define IDB_OUTLINE_SMALL 232
#define IDB_SKIN_SMALL 231
#define IDB_OUTLINE_LARGE 244
#define IDB_SKIN_LARGE 245

// Caption buttons, up and down; 239 gives their size.
#define IDB_CLOSE_UP 233
#define IDB_CLOSE_DOWN 234
#define IDB_MAXIMIZE_UP 235
#define IDB_MAXIMIZE_DOWN 236
#define IDB_MINIMIZE_UP 237
#define IDB_MINIMIZE_DOWN 238
#define IDB_BUTTON_SIZE 239

// The independent chat popup's outline (window region; white is cut away).
#define IDB_CHAT_OUTLINE 243

#define IDM_EXIT 32772
#define IDM_ABOUT 32773

#endif
