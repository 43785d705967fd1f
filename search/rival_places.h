// The rivals' places in the entries a run already counts: for each rival host
// the place of the first entry on it (the host itself, "www." of it or a
// subdomain of it), noted while the entries are counted, with no request of
// its own.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace search {

constexpr int kMaxRivals = 10;

// A rival as the user typed it, lower-cased, when it is a host name (labels of
// letters, digits and '-', none starting or ending with '-', dots between);
// empty when it is not one.
std::string RivalHostName(std::string_view text);

// Whether `host` (lower case, as a link or an entry gives it) is `rival` (as
// RivalHostName gives it) or a subdomain of it; a leading "www." of either
// never counts.
bool HostMatchesRival(std::string_view host, std::string_view rival);

// The host of a result page's entry text: up to the first '/', space or tab,
// lower-cased into `out` (at most `size` - 1 bytes); its length.
std::size_t PageEntryHost(const char* text, std::size_t length, char* out, std::size_t size);

// The rivals of one engine's search and the places met so far.
class RivalTally {
public:
    RivalTally() = default;
    // `rivals` as RivalHostName gives them; only the first kMaxRivals count.
    explicit RivalTally(const std::vector<std::string>& rivals);
    int Count() const { return count_; }
    // Nothing is left to look for: an entry costs one comparison.
    bool Done() const { return unplaced_ == 0; }
    // The entry counted at `place` is on `host` (lower case).
    void NoteHost(std::string_view host, std::int32_t place);
    // The same for an API result's link (absolute, as the service gave it).
    void NoteLink(std::string_view link, std::int32_t place);
    // The same for a result page's entry text.
    void NotePageEntry(const char* text, std::size_t length, std::int32_t place);
    const std::string& Host(int i) const { return hosts_[static_cast<std::size_t>(i)]; }
    // 0 when no entry counted so far is on the rival.
    std::int32_t Place(int i) const { return places_[static_cast<std::size_t>(i)]; }

private:
    std::array<std::string, kMaxRivals> hosts_;
    std::array<std::string, kMaxRivals> compared_;  // without a leading "www."
    std::array<std::int32_t, kMaxRivals> places_{};
    int count_ = 0;
    int unplaced_ = 0;
};

}  // namespace search
