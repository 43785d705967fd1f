// What the paid services have been asked this month, counted as each bills:
// requests for SerpApi and SearchApi, pages of ten results for DataForSEO.
// Kept in KOVANTIS_usage.csv beside the settings: Shift-JIS, CR LF, the
// header 年月,サービス,回数 and one line per month and service; the whole file
// is written beside its name and moved over it, never left half-written.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr const char* kUsageFileName = "KOVANTIS_usage.csv";

namespace search {

// The month a time falls in, in local time, as the file writes it: "YYYY/MM".
std::string UsageMonth(std::int64_t time);

// The pages of ten results a DataForSEO answer of `depth` results is billed as.
int BilledPagesOfTen(int depth);

class ServiceUsage {
public:
    struct Line {
        std::string month;    // "YYYY/MM"
        std::string service;  // the service's name as the settings write it
        std::int64_t count = 0;
        bool operator==(const Line&) const = default;
    };

    // The counts of the file's text. A line that is not one of ours (another
    // header, a month or a count that does not read, a field too many) is
    // left out; the same month and service twice are added up.
    static ServiceUsage Parse(std::string_view text);
    // The counts of the file at `path`; false when it exists but cannot be
    // read (the counts are then empty).
    static bool Read(const std::string& path, ServiceUsage* usage);

    std::int64_t Count(std::string_view month, std::string_view service) const;
    void Add(std::string_view month, std::string_view service, std::int64_t count);
    const std::vector<Line>& Lines() const { return lines_; }

    // The file's text: the header, then a line per month and service in the
    // order they first came.
    std::string Format() const;
    // Replaces the file at `path` with Format(); false when it was not
    // written (the file then holds what it held).
    bool Write(const std::string& path) const;

private:
    std::vector<Line> lines_;
};

}  // namespace search
