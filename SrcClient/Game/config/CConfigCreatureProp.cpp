/*
 * Answers the property interface with fixed results, whatever id is asked.
 */
#include "CConfigCreatureProp.h"

int CConfigCreatureProp::GetPropValue(int) { return 0; }

const CreaturePropRecord* CConfigCreatureProp::GetProp(int) { return nullptr; }
