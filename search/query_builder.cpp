// PLACEHOLDER: replaced by the query-building work.
#include "search/query_builder.h"
PreparedKeywords PrepareKeywords(const ItemRecord&) { return {}; }
std::string EncodeKeyword(const char*) { return {}; }
std::string BuildQueryUrl(Engine, int, const PreparedKeywords&) { return {}; }
