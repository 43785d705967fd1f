// The engine rows: what each search engine is asked and how its results are named.
#pragma once

enum Engine : int { EngineYahoo = 0, EngineGoogle = 1 };
constexpr int kEngineCount = 2;

struct EngineRow {
    const char* searchHost;     // host of the engine's Japanese web search
    const char* requestPrefix;  // request behind the host, up to the keywords
    const char* pagingFormat;   // paging parameter, "%d" taking the page number
    int pagingAdd;              // added to the page offset to make that number
    bool pagingOnFirstPage;     // whether the first page carries the paging parameter
    char resultFileLetter;      // names the engine's result file
    const char* displayName;    // the engine's name in messages (ASCII)
};

const EngineRow& EngineRowOf(Engine engine);
