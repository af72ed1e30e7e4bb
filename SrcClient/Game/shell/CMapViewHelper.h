// CMapViewHelper: the current map view and the controller, with their binders (TerrainPane.dll
// and Pilot.dll). Its release takes down what belongs to a map: the world's things, the
// controller, the map view and ViewCore's item factory. One process-wide instance,
// g_MapViewHelper (GameObjects.cpp). Main thread only.
#ifndef CLIENT_GAME_SHELL_CMAPVIEWHELPER_H
#define CLIENT_GAME_SHELL_CMAPVIEWHELPER_H

#include "ModuleBinders.h"

class CMapViewHelper {
public:
    CMapViewHelper();
    ~CMapViewHelper();
    CMapViewHelper(const CMapViewHelper&) = delete;
    CMapViewHelper& operator=(const CMapViewHelper&) = delete;

    // Answers 1.
    BOOL Create();
    // After a download time-out only clears the time-out flag. Otherwise: the world pointer in
    // CGlobal cleared, the controller released and its library freed, CGlobal's UI manager
    // cleared, the map view released, ViewCore's item factory released and ViewCore freed.
    void Release();
    // Release, then the map view (also after a time-out).
    void Close();

    CControllerHelper& Controller() { return m_ControllerHelper; }
    CMapViewBinder& MapView() { return m_MapViewBinder; }
    int GetMapId() const { return m_nMapId; }
    // Set when the micro client gave up waiting for map files.
    void SetTimedOut(BOOL timedOut) { m_bTimedOut = timedOut ? 1 : 0; }

private:
    void ReleaseMapView();

    CMapViewBinder m_MapViewBinder;
    CControllerHelper m_ControllerHelper;
    int m_nMapId;
    BYTE m_bTimedOut;
};

#endif
