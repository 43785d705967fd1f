/*
 * Holds the monthly counts as a short list of lines and turns them into the file's text and back.
 * Read hands the file's bytes to Parse, Parse passes each good line to Add, and Write puts down
 * what Format makes of the list. Lines enter the list through Add alone, which keeps one per month
 * and service, so Count can stop at the first match. Write stores what the object holds and
 * nothing else, so the file has to be read before it is written.
 */
#include "search/service_usage.h"

#include <cstdio>

#include "platform/base/clock.h"
#include "platform/base/codepage932.h"
#include "platform/system/file_bytes.h"
#include "platform/system/file_streams.h"

namespace search {
namespace {

constexpr std::int64_t kCountMax = INT64_MAX / 2;  // far past any month's use; keeps sums from overflowing

const std::string& Header() {
    static const std::string header = std::string(platform::Sjis("年月,サービス,回数")) + "\r\n";
    return header;
}

bool Digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool MonthReads(std::string_view month) {
    // The length is tested first, so the fixed positions after it exist. "2024/13" has the right
    // shape but fails the month's range below.
    if (month.size() != 7 || month[4] != '/' || !Digits(month.substr(0, 4)) || !Digits(month.substr(5, 2)))
        return false;
    const int m = (month[5] - '0') * 10 + (month[6] - '0');
    return m >= 1 && m <= 12;
}

// A service name as ours are: printable ASCII without a comma or a quote.
bool ServiceReads(std::string_view service) {
    if (service.empty() || service.size() > 64) return false;
    // Shift-JIS bytes above 0x7F fail either way: where char is signed they are negative and fall
    // below 0x21, otherwise they exceed 0x7E.
    for (char c : service)
        if (c < 0x21 || c > 0x7E || c == ',' || c == '"') return false;
    return true;
}

bool CountReads(std::string_view text, std::int64_t* count) {
    // Eighteen digits stay below 10^18, which fits 64 bits, so the sum below cannot overflow.
    // `count` is left alone on failure.
    if (!Digits(text) || text.size() > 18) return false;
    std::int64_t value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    *count = value;
    return true;
}

}  // namespace

std::string UsageMonth(std::int64_t time) {
    const platform::LocalDate d = platform::LocalDateOf(time);
    char text[32];
    std::snprintf(text, sizeof text, "%04d/%02d", d.year, d.month);
    return text;
}

// Rounds up, as a page begun is billed whole: 1 gives 1, 100 gives 10, 101 gives 11.
int BilledPagesOfTen(int depth) { return depth <= 0 ? 0 : (depth + 9) / 10; }

ServiceUsage ServiceUsage::Parse(std::string_view text) {
    ServiceUsage usage;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // A last line without a line feed is read too: the length is then npos and takes all that
        // remains.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t first = line.find(',');
        if (first == std::string_view::npos) continue;
        const std::size_t second = line.find(',', first + 1);
        if (second == std::string_view::npos || line.find(',', second + 1) != std::string_view::npos) continue;
        const std::string_view month = line.substr(0, first);
        const std::string_view service = line.substr(first + 1, second - first - 1);
        std::int64_t count = 0;
        // The header needs no case of its own: its first field is not a month, so it is dropped
        // here.
        if (!MonthReads(month) || !ServiceReads(service) || !CountReads(line.substr(second + 1), &count)) continue;
        usage.Add(month, service, count);
    }
    return usage;
}

bool ServiceUsage::Read(const std::string& path, ServiceUsage* usage) {
    std::string bytes;
    const bool read = platform::ReadFileBytes(path.c_str(), &bytes);
    *usage = read ? Parse(bytes) : ServiceUsage{};
    return read;
}

std::int64_t ServiceUsage::Count(std::string_view month, std::string_view service) const {
    for (const Line& line : lines_)
        if (line.month == month && line.service == service) return line.count;
    return 0;
}

void ServiceUsage::Add(std::string_view month, std::string_view service, std::int64_t count) {
    if (count < 0) count = 0;
    for (Line& line : lines_) {
        if (line.month == month && line.service == service) {
            // The room left is compared before adding, so the sum is never formed when it would
            // pass the cap; the count then stays at the cap.
            line.count = line.count > kCountMax - count ? kCountMax : line.count + count;
            return;
        }
    }
    lines_.push_back(Line{std::string(month), std::string(service), count > kCountMax ? kCountMax : count});
}

std::string ServiceUsage::Format() const {
    std::string text = Header();
    for (const Line& line : lines_) text += line.month + "," + line.service + "," + std::to_string(line.count) + "\r\n";
    return text;
}

bool ServiceUsage::Write(const std::string& path) const {
    const std::string text = Format();
    if (!platform::PathExists(path.c_str())) return platform::WriteNewFile(path.c_str(), text.data(), text.size());
    return platform::ReplaceFileContents(path.c_str(), text.data(), text.size());
}

}  // namespace search
