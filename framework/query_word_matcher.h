// Forwards to the header's new place, until every include names it.
#pragma once

#include "framework/data/query_word_matcher.h"
