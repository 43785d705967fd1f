// An engine's own "nothing found" page: a result page with no entries and no
// total, as opposed to a page that is no result page at all (one that asks for
// JavaScript, a consent or "unusual traffic" page, an empty body).
#pragma once
#include "search/engines.h"

// Whether the page text (Shift-JIS) carries the engine's sentence for a search
// that found nothing.
bool CarriesNoResultsSentence(Engine engine, const char* pageText, int length);
