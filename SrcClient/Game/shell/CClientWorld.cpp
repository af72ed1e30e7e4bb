/*
 * Defines the world's constructor and destructor, both of them empty.
 */
#include "CClientWorld.h"

CClientWorld::CClientWorld() {}

CClientWorld::~CClientWorld() {}
