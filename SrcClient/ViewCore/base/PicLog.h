// One-time log lines of the picture and animation readers: each failure site of opening a
// picture or animation file is logged the first time it happens in the process; later
// failures at the same site are silent.
#ifndef CLIENT_VIEWCORE_BASE_PICLOG_H
#define CLIENT_VIEWCORE_BASE_PICLOG_H

enum PicLogSite {
    PICLOG_PIC_GET_FILE,
    PICLOG_PIC_OPEN_FILE,
    PICLOG_PIC_READ_FILE,
    PICLOG_PIC_BAD_HEADER,
    PICLOG_ANI_GET_FILE,
    PICLOG_ANI_OPEN_FILE,
    PICLOG_ANI_READ_HEADER,
    PICLOG_ANI_BAD_HEADER,
    PICLOG_ANI_READ_COUNTS,
    PICLOG_ANI_READ_PALETTE,
    PICLOG_ANI_READ_TABLE,
    PICLOG_GROUP_GET_FILE,
    PICLOG_GROUP_OPEN_FILE,
    PICLOG_GROUP_READ_HEADER,
    PICLOG_GROUP_BAD_HEADER,
    PICLOG_GROUP_READ_TABLES,
    PICLOG_SITE_COUNT
};

// True the first time it is asked for a site (any thread).
bool PicLogFirstTime(PicLogSite site);
// Makes every site log once more (tests).
void PicLogResetOnce();

#endif
