#pragma once
// The COM ports present, as the main window lists them when it is made.
#include "app/link_state.h"

class PortCatalog;

// Marks each catalog port from 1 to MaxComPort as present, with its device
// path; other numbers cannot be chosen and are left out.
void FillComList(LinkState& State, const PortCatalog& Catalog);
