/*
 * Finds the first place in the results at which each rival's host, or a subdomain of it, appears.
 * The constructor stores the rivals in a form ready to compare; NoteHost, NoteLink and
 * NotePageEntry then set a place for a rival that matches and has none. Place 0 marks a rival not
 * yet met, so entries must be noted in rising order, counted from 1. Once no rival is left
 * unplaced, these calls return at once.
 */
#include "search/rival_places.h"

#include "search/link_match.h"

namespace search {
namespace {

std::string_view WithoutWww(std::string_view host) {
    if (host.size() > 4 && host.compare(0, 4, "www.") == 0) host.remove_prefix(4);
    if (!host.empty() && host.back() == '.') host.remove_suffix(1);
    return host;
}

bool LabelChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

}  // namespace

std::string RivalHostName(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    std::string host(text);
    for (char& c : host)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (host.empty() || host.size() > 253) return {};
    std::size_t labelStart = 0;
    // Runs one step past the last character so that the final label is checked too; "a..b" and a
    // trailing dot both give a label of length 0 and are refused.
    for (std::size_t i = 0; i <= host.size(); ++i) {
        if (i == host.size() || host[i] == '.') {
            const std::size_t length = i - labelStart;
            if (length == 0 || length > 63) return {};
            if (host[labelStart] == '-' || host[i - 1] == '-') return {};
            labelStart = i + 1;
        } else if (!LabelChar(host[i])) {
            return {};
        }
    }
    return host;
}

bool HostMatchesRival(std::string_view host, std::string_view rival) {
    host = WithoutWww(host);
    rival = WithoutWww(rival);
    if (rival.empty() || host.size() < rival.size()) return false;
    if (host.compare(host.size() - rival.size(), rival.size(), rival) != 0) return false;
    // A longer host needs a dot just before the suffix: for "example.com", "shop.example.com" has
    // one at 16 - 11 - 1 = 4, while "notexample.com" has "t" at 2 and is refused.
    return host.size() == rival.size() || host[host.size() - rival.size() - 1] == '.';
}

std::size_t PageEntryHost(const char* text, std::size_t length, char* out, std::size_t size) {
    std::size_t n = 0;
    // Stops one short of `size` to leave room for the terminator, so `size` must be at least 1 and
    // a longer host is cut.
    for (; n < length && n + 1 < size; ++n) {
        const char c = text[n];
        if (c == '/' || c == ' ' || c == '\t' || c == '\0') break;
        out[n] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    out[n] = '\0';
    return n;
}

RivalTally::RivalTally(const std::vector<std::string>& rivals) {
    for (const std::string& rival : rivals) {
        if (count_ == kMaxRivals) break;
        const auto i = static_cast<std::size_t>(count_++);
        hosts_[i] = rival;
        // The later comparisons do not lower this side, so rivals must come in lower case, as
        // RivalHostName returns them.
        compared_[i] = std::string(WithoutWww(hosts_[i]));
    }
    unplaced_ = count_;
}

void RivalTally::NoteHost(std::string_view host, std::int32_t place) {
    if (unplaced_ == 0 || host.empty()) return;
    host = WithoutWww(host);
    for (std::size_t i = 0; i < static_cast<std::size_t>(count_); ++i) {
        if (places_[i] != 0) continue;
        const std::string& rival = compared_[i];
        if (rival.empty() || host.size() < rival.size()) continue;
        if (host.compare(host.size() - rival.size(), rival.size(), rival) != 0) continue;
        if (host.size() != rival.size() && host[host.size() - rival.size() - 1] != '.') continue;
        places_[i] = place;
        --unplaced_;
    }
}

void RivalTally::NoteLink(std::string_view link, std::int32_t place) {
    if (unplaced_ == 0) return;
    NoteHost(LinkHost(link), place);
}

void RivalTally::NotePageEntry(const char* text, std::size_t length, std::int32_t place) {
    if (unplaced_ == 0) return;
    // The host is compared where it stands, without case, from its end: most
    // entries differ from a rival in their last bytes.
    std::size_t n = 0;
    while (n < length && text[n] != '/' && text[n] != ' ' && text[n] != '\t' && text[n] != '\0') ++n;
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < static_cast<std::size_t>(count_); ++i) {
        if (places_[i] != 0) continue;
        const std::string& rival = compared_[i];
        if (rival.empty() || n < rival.size()) continue;
        std::size_t k = 0;
        while (k < rival.size() && lower(text[n - 1 - k]) == rival[rival.size() - 1 - k]) ++k;
        if (k != rival.size()) continue;
        if (n != rival.size() && text[n - rival.size() - 1] != '.') continue;
        places_[i] = place;
        --unplaced_;
    }
}

}  // namespace search
