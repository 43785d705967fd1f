/*
 * Maps an engine to its constant row; any value other than EngineGoogle falls back to Yahoo's.
 */
#include "search/engines.h"

namespace {
const EngineRow kRows[kEngineCount] = {
    {"search.yahoo.co.jp", "/search?p=", "&b=%d&n=100", 1, true, 'y', "Yahoo! JAPAN"},
    {"www.google.co.jp", "/search?hl=ja&q=", "&start=%d&sa=N", 0, false, 'g', "Google"},
};
}  // namespace

const EngineRow& EngineRowOf(Engine engine) { return kRows[engine == EngineGoogle ? 1 : 0]; }
