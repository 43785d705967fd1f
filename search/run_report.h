// Problems met during a run, in the order met, for the run's end message.
#pragma once
#include <string>
#include <vector>

struct RunReport {
    std::vector<std::string> problems;  // Shift-JIS lines
    bool engineHadFailedPage[2] = {false, false};
    void Clear() {
        problems.clear();
        engineHadFailedPage[0] = engineHadFailedPage[1] = false;
    }
};
