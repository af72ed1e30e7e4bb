// CMapViewHelper: the current map view and the controller, with their binders (TerrainPane.dll
// and Pilot.dll). It turns the server's order to enter a map into a live map view (configuration
// lookup, the map's files from the packed file system, waiting for missing files in the micro
// client, the viewport around the player), prepares a map change the server asked for, and takes
// down what belongs to a map: the world's things, the controller, the map view and ViewCore's
// item factory. One process-wide instance, g_MapViewHelper (GameObjects.cpp). Main thread only.
#ifndef CLIENT_GAME_SHELL_CMAPVIEWHELPER_H
#define CLIENT_GAME_SHELL_CMAPVIEWHELPER_H

#include "ModuleBinders.h"

struct IBitmap;
struct MapInfo;

// How long the micro client waits for a map's files, from the start of the ground phase.
#define MAP_DOWNLOAD_TIMEOUT_MS 30000
// The pause between two looks at a file being downloaded.
#define MAP_DOWNLOAD_POLL_MS 1000
// The pause after the micro client gave up, before the program is told to quit.
#define MAP_DOWNLOAD_QUIT_DELAY_MS 10000

// Ends the message loops of the game window and of the main thread (WM_QUIT to the window, a
// quit message with code 0 to the thread); PostGameQuit by default (it posts nothing where the
// platform has no windowing). Null: nothing is posted.
typedef void (*PFN_PostGameQuit)(HWND window);
extern PFN_PostGameQuit g_pfnPostGameQuit;
void PostGameQuit(HWND window);

// The map paths of one MapInfo under a root folder; Format answers FALSE when a path does not
// fit (it is then not used).
struct MapPaths {
    char mapFile[260];
    char maiFile[260];
    char miniMapFile[260];
    char worldMapFile[260];
    char groundDir[260];
    char mapDir[260];
    BOOL Format(const char* root, const MapInfo& info, BOOL microClient);
};

// The viewport of a client type around a map pixel: 800 x 600 for type 1, else 1024 x 768,
// moved right or down until it starts at 0 when it would start left of or above the map.
RECT MapViewport(int clientType, int x, int y);

class CMapViewHelper {
public:
    CMapViewHelper();
    ~CMapViewHelper();
    CMapViewHelper(const CMapViewHelper&) = delete;
    CMapViewHelper& operator=(const CMapViewHelper&) = delete;

    // Answers 1.
    BOOL Create();
    // Looks the map up and creates its map view, published in CGlobal::m_pMapView. Every file
    // and file system opened on the way is released before the answer.
    BOOL LoadMap(int mapId, int x, int y);
    // The whole entry of the (5,4) message: the world's things released, the old view
    // released, LoadMap; a failure shows its message and releases what belongs to the map.
    BOOL EnterMap(int mapId, int x, int y);
    // A map change requested by the server: the micro client first asks for the map's missing
    // files; the on-demand loader keeps the request and sends it.
    BOOL ChangeMap(int a, int mapId, int b, int c);
    // After a download time-out only clears the time-out flag and sets the world's keep flag.
    // Otherwise: the world's things released and its pointer in CGlobal cleared, the controller
    // released and its library freed (deferred while a controller dispatch is running),
    // CGlobal's UI manager cleared, the map view released, ViewCore's item factory released
    // (CGlobal::m_pItemFactory cleared) and ViewCore freed.
    void Release();
    // Release and any deferred controller release, then the map view (also after a time-out).
    void Close();
    // The micro client gave up waiting for map files: the team client told, the server told
    // (when connected) and input switched off, a pause, the quit posted, the controller's pump
    // state set to 1, the time-out flag set. Each companion may be absent.
    void OnDownloadTimeout();
    // The tile under the mouse: FALSE without a map view, when the game window is not the
    // active one, when the cursor lies outside the view's area, or when the tile is not on
    // the map.
    BOOL GetCursorTile(POINT* tile);

    // The controller's dispatch of a server message is running (the (5,4) handler marks it):
    // a release of the controller meanwhile is deferred to ReleaseDeferred.
    void BeginDispatch() { ++m_nDispatchDepth; }
    void EndDispatch() {
        if (m_nDispatchDepth > 0) --m_nDispatchDepth;
    }
    // Called once the controller's dispatch has returned (the main loop after each controller
    // call): releases a controller whose release was deferred. Nothing while still dispatching.
    void ReleaseDeferred();
    // A controller release is waiting for its dispatch to return: the controller must not be
    // called any more.
    BOOL IsControllerReleasePending() const { return m_bControllerReleasePending; }

    CControllerHelper& Controller() { return m_ControllerHelper; }
    CMapViewBinder& MapView() { return m_MapViewBinder; }
    int GetMapId() const { return m_nMapId; }
    BOOL IsTimedOut() const { return m_bTimedOut; }
    // Set when the micro client gave up waiting for map files.
    void SetTimedOut(BOOL timedOut) { m_bTimedOut = timedOut ? 1 : 0; }

private:
    void ReleaseMapView();
    void ReleaseController();
    // Waits while the file is known and cannot be opened: requests it, fails after the
    // time-out since start (running OnDownloadTimeout), else sleeps and looks again.
    BOOL WaitForFile(IFile* file, DWORD start);

    CMapViewBinder m_MapViewBinder;
    CControllerHelper m_ControllerHelper;
    int m_nMapId;
    BYTE m_bTimedOut;
    int m_nDispatchDepth;
    BOOL m_bControllerReleasePending;
};

// Loads a whole .bmp file into a new bitmap of the canvas module; null when the bitmap cannot
// be made, the file cannot be opened or read, is empty, or does not load.
IBitmap* LoadBitmapFile(const char* path);

#endif
