// Forwards to the header's new place, until every include names it.
#pragma once

#include "framework/window/ini_manager.h"
