/*
 * Tears down the map view, controller and item factory, clearing the matching globals.
 */
#include "CMapViewHelper.h"

#include "CGlobal.h"
#include "GameObjects.h"

CMapViewHelper::CMapViewHelper() : m_MapViewBinder(&g_Global.m_pMapView), m_nMapId(0), m_bTimedOut(0) {}

CMapViewHelper::~CMapViewHelper() {
    Close();
    m_nMapId = 0;
    m_bTimedOut = 0;
}

BOOL CMapViewHelper::Create() { return TRUE; }

void CMapViewHelper::ReleaseMapView() {
    m_MapViewBinder.Release();
    g_Global.m_pMapView = nullptr;
}

void CMapViewHelper::Release() {
    // A timeout makes one Release do nothing but clear the flag; the next does the full teardown.
    if (m_bTimedOut) {
        m_bTimedOut = 0;
        return;
    }
    g_Global.m_pClientWorld = nullptr;
    m_ControllerHelper.Release();
    g_Global.m_pUIManager = nullptr;
    ReleaseMapView();
    g_ItemFactoryHelper.Release();
}

void CMapViewHelper::Close() {
    Release();
    // Still drops the map view when Release returned early.
    ReleaseMapView();
}
