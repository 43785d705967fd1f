// What a run spends of the paid services, and what it may no longer ask of
// them. A service that refused the key or reached its quota is asked nothing
// more in the run; one whose month's count would pass its limit neither. Each
// billed request is counted into the month's line of KOVANTIS_usage.csv as
// soon as it is answered.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "search/rank_rules.h"
#include "search/run_problem.h"
#include "search/service_usage.h"
#include "search/source_settings.h"

namespace search {

// The most a run of `items` items can be billed by `service` with these
// sources and options, counted as the service bills: every engine on it goes
// to the end of its range (or asks it at once) for every item.
std::int64_t MostARunBills(const SourceSettings& sources, const RankSearchOptions& options, ApiService service,
                           std::int64_t items);

class ServiceSpend {
public:
    // Without a file: the run's own spending is watched, nothing is counted.
    ServiceSpend() = default;
    // The counts so far are read from `usagePath`; `sources` give the limits.
    ServiceSpend(std::string usagePath, const SourceSettings& sources);

    // Why a request that `cost` counts as may not be made of `service`; none
    // when it may.
    std::optional<PageCause> Refusal(ApiService service, std::int64_t cost) const;
    // The service refused the key or reached its quota: the run asks it nothing more.
    void End(ApiService service, const PageCause& cause);
    // A request the service bills as `cost` was answered: counted into the
    // current month and written at once.
    void Billed(ApiService service, std::int64_t cost);
    // This month's count of the service, as the file and this run make it.
    std::int64_t MonthCount(ApiService service) const;

private:
    std::string usagePath_;
    // False when the file exists but could not be read: it is then never
    // written over, lest its months be lost.
    bool mayWrite_ = false;
    ServiceUsage usage_;
    std::optional<std::int32_t> limits_[3];
    std::optional<PageCause> ended_[3];
};

}  // namespace search
