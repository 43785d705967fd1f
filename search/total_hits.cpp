// PLACEHOLDER: replaced by the total-hits work.
#include "search/total_hits.h"
TotalHitsResult ExtractTotalHits(Engine, const char*, int) { return {}; }
int KeepDigits(char*) { return 0; }
