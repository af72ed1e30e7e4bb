/*
 * Loads, swaps and tears down the client's map view, with the shared state held in g_Global.
 * EnterMap drops the old view and calls LoadMap, which formats the paths, opens the files, waits
 * for downloads in the micro client and publishes the new view. ChangeMap runs earlier, checking
 * the same map files without blocking and leaving the request with the resource loader. A wait
 * that runs out goes through OnDownloadTimeout, whose flag shortens the next Release. Controller
 * releases asked for during a dispatch are held back until ReleaseDeferred.
 */
#include "CMapViewHelper.h"

#include "CGlobal.h"
#include "GameObjects.h"
#include "HostMessages.h"
#include "HostWindowing.h"
#include "IConnection.h"
#include "DataArchive.h"
#include "IConfigManager.h"
#include "ILaunchInfo.h"
#include "IResFileLoader.h"
#include "LogPrintf.h"
#include "platform_ext.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

void PostGameQuit(HWND window) {
#if HOST_WINDOWING
    PostMessageA(window, WM_QUIT, 0, 0);
    // PostQuitMessage acts on the calling thread's queue, so this must run on the thread whose
    // loop should end.
    PostQuitMessage(0);
#else
    (void)window;
#endif
}

PFN_PostGameQuit g_pfnPostGameQuit = PostGameQuit;

namespace {

// snprintf that refuses a cut: FALSE when the text does not fit.
BOOL FormatPath(char* out, size_t cap, const char* format, const char* a, const char* b = nullptr) {
    // snprintf returns the length the whole text needs, so n >= cap means it was cut: with cap
    // 260, 259 characters fit beside the terminator and 260 are refused. A null b selects the
    // one-argument call, so a format with two %s needs a non-null b.
    int n = b ? snprintf(out, cap, format, a, b) : snprintf(out, cap, format, a);
    if (n < 0 || size_t(n) >= cap) {
        out[0] = '\0';
        return FALSE;
    }
    return TRUE;
}

// Clears the caller's pointer before releasing, so a second call on the same variable does
// nothing. LoadMap relies on this when it releases the pack file early and again at its end.
void ReleaseFile(IFile*& file) {
    IFile* f = file;
    file = nullptr;
    if (f) f->Release();
}

void ReleaseFileSystem(IFileSystem*& fs) {
    IFileSystem* f = fs;
    fs = nullptr;
    if (f) f->Release();
}

IFile* GetFile(IFileSystem* fs, const char* name) { return (fs && name) ? fs->GetFile(name) : nullptr; }

// The client root converted from the system code page to UTF-8 ("" when it does not convert).
std::vector<char> RootAsUtf8(const char* root) {
    // Starts as a lone terminator, so data() is a valid empty string on each failure path. The
    // length -1 in the calls below makes the counts include the terminator.
    std::vector<char> out(1, '\0');
    int wide = MultiByteToWideChar(CP_ACP, 0, root, -1, nullptr, 0);
    if (wide <= 0) return out;
    std::vector<WCHAR> w((size_t)wide);
    if (MultiByteToWideChar(CP_ACP, 0, root, -1, w.data(), wide) <= 0) return out;
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return out;
    out.assign(size_t(n), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, w.data(), -1, out.data(), n, nullptr, nullptr) <= 0) out.assign(1, '\0');
    return out;
}

// The map's file system: the map folder locally, or "data\map" on demand in the micro client.
IFileSystem* CreateMapFileSystem(const MapPaths& paths, BOOL micro, IResourceManagerII* download) {
    // The null start value is the failure signal: the result of CreateFileSystem is not looked at,
    // and callers test the returned pointer.
    IFileSystem* fs = nullptr;
    ITrace* trace = g_Global.m_TraceHelper.GetTrace();
    if (micro)
        g_Global.m_FileSystemHelper.CreateFileSystem("data\\map", FILE_SYSTEM_FOLDER, trace, &fs, download);
    else
        g_Global.m_FileSystemHelper.CreateFileSystem(paths.mapDir, FILE_SYSTEM_LOCAL, trace, &fs, nullptr);
    return fs;
}

}  // namespace

BOOL MapPaths::Format(const char* root, const MapInfo& info, BOOL microClient) {
    if (!root) return FALSE;
    // The record's texts are fixed fields: never read past them.
    char mapName[261], maiName[261], miniName[261], worldName[261];
    memcpy(mapName, info.mapfile, 260), mapName[260] = '\0';
    memcpy(maiName, info.maifile, 260), maiName[260] = '\0';
    memcpy(miniName, info.minimapfile, 260), miniName[260] = '\0';
    memcpy(worldName, info.worldmapfile, 260), worldName[260] = '\0';
    // Each later call stands to the left of "&& ok", so it runs even after an earlier failure and
    // leaves its buffer terminated. With root "C:/Game" and map file "a.map" this one gives
    // "C:/Game/Data/map/a.map".
    BOOL ok = FormatPath(mapFile, sizeof mapFile, "%s/Data/map/%s", root, mapName);
    ok = FormatPath(maiFile, sizeof maiFile, "%s/Data/map/%s", root, maiName) && ok;
    ok = FormatPath(miniMapFile, sizeof miniMapFile, "%s/Data/res/grd/%s", root, miniName) && ok;
    ok = FormatPath(worldMapFile, sizeof worldMapFile, "%s/Data/res/grd/%s", root, worldName) && ok;
    ok = FormatPath(groundDir, sizeof groundDir, "%s/Data/res/grd", root) && ok;
    // The micro client's folder is a fixed relative name, so root plays no part in it.
    if (microClient)
        ok = FormatPath(mapDir, sizeof mapDir, "%s", "data\\map") && ok;
    else
        ok = FormatPath(mapDir, sizeof mapDir, "%s/Data/map", root) && ok;
    return ok;
}

RECT MapViewport(int clientType, int x, int y) {
    int halfW = clientType == 1 ? 400 : 512, halfH = clientType == 1 ? 300 : 384;
    RECT r = {x - halfW, y - halfH, x + halfW, y + halfH};
    // The far edge moves before the near edge is zeroed, which keeps the size. For type 1 and x =
    // 100, left is -300 and right 500; right becomes 800 and left 0. Nothing here limits the right
    // or bottom edge.
    if (r.left < 0) r.right -= r.left, r.left = 0;
    if (r.top < 0) r.bottom -= r.top, r.top = 0;
    return r;
}

CMapViewHelper::CMapViewHelper()
    : m_MapViewBinder(&g_Global.m_pMapView), m_nMapId(0), m_bTimedOut(0), m_nDispatchDepth(0),
      m_bControllerReleasePending(FALSE) {}

CMapViewHelper::~CMapViewHelper() {
    // With the depth at 0, ReleaseController releases at once instead of deferring to a main loop
    // step that would come too late for this object.
    m_nDispatchDepth = 0;
    Close();
    m_nMapId = 0;
    m_bTimedOut = 0;
}

BOOL CMapViewHelper::Create() { return TRUE; }

void CMapViewHelper::ReleaseMapView() {
    m_MapViewBinder.Release();
    // Readers such as GetCursorTile test this pointer, so it must not outlive the view.
    g_Global.m_pMapView = nullptr;
}

void CMapViewHelper::ReleaseController() {
    if (m_nDispatchDepth > 0) {
        // Releasing it now would free the controller (and its library) under its own
        // dispatch; the main loop releases it once the dispatch has returned.
        m_bControllerReleasePending = TRUE;
        return;
    }
    m_bControllerReleasePending = FALSE;
    m_ControllerHelper.Release();
}

void CMapViewHelper::ReleaseDeferred() {
    if (m_bControllerReleasePending && m_nDispatchDepth == 0) ReleaseController();
}

void CMapViewHelper::Release() {
    if (m_bTimedOut) {
        // The flag is used up here: only one Release after a time-out is cut short, and the next
        // one does the full teardown.
        m_bTimedOut = 0;
        if (CClientWorld* world = g_Global.m_pClientWorld) world->SetKeepFlag(1);
        return;
    }
    if (CClientWorld* world = g_Global.m_pClientWorld) {
        // The world drops its things while the controller, the map view and the item factory still
        // exist. Only the pointer is cleared afterwards; the world object is not deleted here.
        world->ReleaseThings();
        g_Global.m_pClientWorld = nullptr;
    }
    ReleaseController();
    g_Global.m_pUIManager = nullptr;
    ReleaseMapView();
    g_ItemFactoryHelper.Release();
    g_Global.m_pItemFactory = nullptr;
}

void CMapViewHelper::Close() {
    Release();
    ReleaseDeferred();
    ReleaseMapView();
}

BOOL CMapViewHelper::WaitForFile(IFile* file, DWORD start) {
    IResourceManagerII* download = g_Global.m_ResMgrHelper.GetDownload();
    IResFileLoader* loader = g_Global.GetResFileLoader();
    while (download && loader && file && file->IsKnown() && !file->Open("rb")) {
        loader->RequestFile(file->GetIndex(), 0);
        // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100
        // it gives 512. Each pass requests the file again, which is harmless with CResFileLoader,
        // as it ignores an index it already holds.
        if (GetTickCount() - start > MAP_DOWNLOAD_TIMEOUT_MS) {
            OnDownloadTimeout();
            return FALSE;
        }
        Sleep(MAP_DOWNLOAD_POLL_MS);
    }
    // Also reached for a null or unknown file, or without a download component or loader: there is
    // nothing to wait for, so the caller goes on.
    return TRUE;
}

BOOL CMapViewHelper::LoadMap(int mapId, int x, int y) {
    IConfigManager* config = g_Global.m_pConfigManager;
    if (!config) return FALSE;
    const MapInfo* info = config->GetMapInfo(mapId);
    if (!info) return FALSE;
    ILaunchInfo* launch = g_Global.GetLaunchInfo();
    if (!launch) return FALSE;
    BOOL micro = launch->IsMicroClient() ? TRUE : FALSE;
    IResFileLoader* loader = g_Global.GetResFileLoader();
    if (micro && !loader) return FALSE;

    MapPaths paths;
    if (!paths.Format(g_Global.m_szRootDir, *info, micro)) return FALSE;
    IResourceManagerII* download = g_Global.m_ResMgrHelper.GetDownload();

    // The checks above return before anything is opened. Once this file system exists there is a
    // single exit at the bottom, so a new failure must set ok instead of returning, or the files
    // and file systems would leak.
    IFileSystem* mapFs = CreateMapFileSystem(paths, micro, download);
    if (!mapFs) return FALSE;
    char worldName[261], mapName[261], maiName[261];
    memcpy(worldName, info->worldmapfile, 260), worldName[260] = '\0';
    memcpy(mapName, info->mapfile, 260), mapName[260] = '\0';
    memcpy(maiName, info->maifile, 260), maiName[260] = '\0';
    IFile* worldFile = GetFile(mapFs, worldName);
    IFile* mapFile = GetFile(mapFs, mapName);
    IFile* maiFile = GetFile(mapFs, maiName);
    IFileSystem* groundFs = nullptr;
    IFile* packFile = nullptr;
    BOOL ok = TRUE;

    if (micro) {
        // One start time serves all the waits, so they share a single 30000 ms budget: if the pack
        // file takes 20000 ms, about 10000 ms remain for the other three files together.
        DWORD start = GetTickCount();
        g_Global.m_FileSystemHelper.CreateFileSystem("Data\\res\\grd", FILE_SYSTEM_FOLDER,
                                                     g_Global.m_TraceHelper.GetTrace(), &groundFs, download);
        // The micro client takes the world map from the ground file system instead, looked up by
        // its full formatted path and not by the bare name used above.
        ReleaseFile(worldFile);
        if (groundFs) worldFile = GetFile(groundFs, paths.worldMapFile);
        char packName[256];
        char miniName[261];
        memcpy(miniName, info->minimapfile, 260), miniName[260] = '\0';
        // The extension is appended, not swapped: "a.bmp" gives "a.bmp.fsp". A name over 251
        // characters does not fit with it, so packFile stays null and the wait below passes.
        if (FormatPath(packName, sizeof packName, "%s.fsp", miniName)) packFile = GetFile(groundFs, packName);
        ok = WaitForFile(packFile, start);
        if (ok) {
            std::vector<char> root = RootAsUtf8(g_Global.m_szRootDir);
            if (packFile && download && download->HasFile(packFile->GetIndex())) {
                download->InstallFile(packFile->GetIndex(), root.data(), 0);
                ReleaseFile(packFile);
            }
            // The && stops at the first time-out, so OnDownloadTimeout, with its long pause and
            // its quit, runs only once per load.
            ok = WaitForFile(worldFile, start) && WaitForFile(mapFile, start) && WaitForFile(maiFile, start);
        }
    }

    if (ok) {
        RECT view = MapViewport(g_Global.GetClientType(), x, y);
        RECT mini = {650, 0, 800, 150};
        char name[261];
        memcpy(name, info->mapname, 260), name[260] = '\0';
        IMapView* mapView = m_MapViewBinder.Create(mapFile, maiFile, worldFile, paths.groundDir, name, &view, &mini,
                                                   paths.miniMapFile, info->usedynamic, info->minimaprate,
                                                   g_Global.m_pItemFactory, g_Global.m_TraceHelper.GetTrace(), &g_Global);
        if (!mapView) {
            LogPrintfColor(0x7B0092, "Load Map (MAP ID = %d[%s])FAILED!", mapId, name);
            ok = FALSE;
        } else {
            // Published only on success; after a failure m_nMapId still holds the id of the last
            // map that loaded.
            g_Global.m_pMapView = mapView;
            m_nMapId = mapId;
        }
    }

    ReleaseFile(packFile);
    ReleaseFile(worldFile);
    ReleaseFile(mapFile);
    ReleaseFile(maiFile);
    ReleaseFileSystem(groundFs);
    ReleaseFileSystem(mapFs);
    return ok;
}

BOOL CMapViewHelper::EnterMap(int mapId, int x, int y) {
    if (CClientWorld* world = g_Global.m_pClientWorld) world->ReleaseThings();
    // The old view goes before the new one is built, so a failed load leaves no map view at all.
    ReleaseMapView();
    char text[100];
    snprintf(text, sizeof text, "地图载入失败:MapID = %d,请确保资源更新完整", mapId);
    if (!LoadMap(mapId, x, y)) {
        MessageBoxA(nullptr, text, "地图载入失败!", MB_OK);
        // After a download time-out this takes the short path in Release, since OnDownloadTimeout
        // has just set the flag; after other failures it tears everything down.
        Release();
        return FALSE;
    }
    if (ITimerAxis* axis = g_Global.m_TimerAxisHelper.GetAxis()) g_Global.m_dwMapLoadTime = axis->GetTime();
    return TRUE;
}

BOOL CMapViewHelper::ChangeMap(int a, int mapId, int b, int c) {
    IResFileLoader* loader = g_Global.GetResFileLoader();
    ILaunchInfo* launch = g_Global.GetLaunchInfo();
    if (!loader || !launch) return FALSE;
    BOOL micro = launch->IsMicroClient() ? TRUE : FALSE;
    const MapInfo* info = nullptr;
    if (micro) {
        IConfigManager* config = g_Global.m_pConfigManager;
        if (!config) return FALSE;
        info = config->GetMapInfo(mapId);
    }
    // Two cases have no info: the local client, which never looks it up, and a micro client whose
    // configuration does not know the map. Both send the request without checking files.
    if (!info) {
        loader->StoreChangeMap(a, mapId, b, c);
        loader->SendChangeMap();
        return TRUE;
    }

    MapPaths paths;
    if (!paths.Format(g_Global.m_szRootDir, *info, micro)) return FALSE;
    IResourceManagerII* download = g_Global.m_ResMgrHelper.GetDownload();
    IFileSystem* mapFs = CreateMapFileSystem(paths, micro, download);
    if (!mapFs) return FALSE;
    char worldName[261], mapName[261], maiName[261];
    memcpy(worldName, info->worldmapfile, 260), worldName[260] = '\0';
    memcpy(mapName, info->mapfile, 260), mapName[260] = '\0';
    memcpy(maiName, info->maifile, 260), maiName[260] = '\0';
    IFile* files[3] = {GetFile(mapFs, worldName), GetFile(mapFs, mapName), GetFile(mapFs, maiName)};
    IFileSystem* groundFs = nullptr;
    g_Global.m_FileSystemHelper.CreateFileSystem(paths.groundDir, FILE_SYSTEM_LOCAL, g_Global.m_TraceHelper.GetTrace(),
                                                 &groundFs, download);
    ReleaseFile(files[0]);
    if (groundFs) files[0] = GetFile(groundFs, paths.worldMapFile);

    int missing = 0;
    for (IFile*& file : files) {
        // Each file is tried once and never waited for, unlike in LoadMap, so the main thread is
        // not held up here.
        if (file && file->IsKnown() && !file->Open("rb")) {
            loader->RequestFile(file->GetIndex(), 0);
            // Must come before StoreChangeMap: in CResFileLoader, SetPending clears the kept mark
            // and StoreChangeMap sets it. In the reverse order the kept request would never count
            // as due.
            loader->SetPending(1);
            ++missing;
        }
    }
    for (IFile*& file : files) ReleaseFile(file);
    loader->StoreChangeMap(a, mapId, b, c);
    // With two files missing, nothing is sent here; the loader sends the kept request once no
    // urgent (priority 0) request is left.
    if (!missing) loader->SendChangeMap();
    ReleaseFileSystem(groundFs);
    ReleaseFileSystem(mapFs);
    return TRUE;
}

void CMapViewHelper::OnDownloadTimeout() {
    if (ITeamClient* team = g_Global.GetTeamClient()) team->OnDownloadTimeout();
    IConnection* connection = g_Global.m_pConnection;
    IConnectionLink* link = connection ? connection->GetLink() : nullptr;
    if (link && link->IsConnected()) {
        char buffer[HOST_MSG_DOWNLOAD_TIMEOUT_BUFFER];
        CDataArchive archive(buffer, sizeof buffer);
        if (WriteDownloadTimeoutMsg(&archive)) connection->Send(buffer, archive.GetPosition());
        if (IController* controller = m_ControllerHelper.Get()) controller->EnableInput(0);
    }
    Sleep(MAP_DOWNLOAD_QUIT_DELAY_MS);
    if (g_pfnPostGameQuit) g_pfnPostGameQuit(g_Global.m_hWnd);
    if (IController* controller = m_ControllerHelper.Get()) controller->SetPumpState(1);
    // Makes the next Release, which EnterMap calls as soon as LoadMap fails, keep the world
    // instead of taking it down.
    m_bTimedOut = 1;
}

BOOL CMapViewHelper::GetCursorTile(POINT* tile) {
    IMapView* view = g_Global.m_pMapView;
    if (!view || !tile) return FALSE;
#if HOST_WINDOWING
    HWND window = g_Global.m_hWnd;
    if (!window || GetActiveWindow() != window) return FALSE;
    POINT p;
    if (!GetCursorPos(&p) || !ScreenToClient(window, &p)) return FALSE;
    RECT r = view->GetViewRect();
    // The cursor is relative to the client area, so only the size of the view's rectangle counts.
    // A view from 100 to 900 is 800 wide: x = 799 passes and 800 does not.
    if (p.x < 0 || p.y < 0 || p.x >= r.right - r.left || p.y >= r.bottom - r.top) return FALSE;
    // The tile is written before it is checked, so callers must not use it when the answer is
    // FALSE.
    view->ScreenToTile(&p, tile);
    return view->IsTileValid(tile) ? TRUE : FALSE;
#else
    return FALSE;
#endif
}

// The caller owns the returned bitmap and must release it; the failure paths here release it
// themselves.
IBitmap* LoadBitmapFile(const char* path) {
    if (!path) return nullptr;
    IBitmap* bitmap = nullptr;
    if (!g_Global.m_CanvasHelper.CreateIBitmap(&bitmap, 0) || !bitmap) return nullptr;
    FILE* file = PlatOpenFile(path, "rb");
    if (!file) {
        LogPrintf("Error : CGlobal::OnEvent() : can not open file : %s", path);
        bitmap->Release();
        return nullptr;
    }
    BOOL ok = FALSE;
    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
    // An empty file, or a size that cannot be told or does not fit the loader, loads nothing.
    if (size > 0 && size <= 0x7FFFFFFFL && fseek(file, 0, SEEK_SET) == 0) {
        std::vector<unsigned char> bytes((size_t)size);
        // A short read counts as a failure, so a partly read file never reaches the bitmap.
        if (fread(bytes.data(), 1, bytes.size(), file) == bytes.size())
            ok = bitmap->LoadFromMemory(bytes.data(), int(size));
    }
    fclose(file);
    if (!ok) {
        bitmap->Release();
        return nullptr;
    }
    return bitmap;
}
