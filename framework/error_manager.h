// Forwards to the header's new place, until every include names it.
#pragma once

#include "framework/base/error_manager.h"
