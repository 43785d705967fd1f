#include "search/service_spend.h"

#include <utility>

#include "platform/base/clock.h"

namespace search {

namespace {

// What one engine drawing from `source` bills `service` for one item.
std::int64_t OneItemBills(ResultSource source, const RankSearchOptions& options, ApiService service) {
    if (ServiceOf(source) != service) return 0;
    const int results = ResultsAtOnce(options);
    switch (source) {
        case ResultSource::SearchApi100:
            return 1;  // the whole range in one request
        case ResultSource::DataForSeo:
            return BilledPagesOfTen(results);
        case ResultSource::Pages:
        case ResultSource::SerpApi:
        case ResultSource::SearchApi:
            break;
    }
    return results / kPageStep;  // a request per page of ten
}

}  // namespace

std::int64_t MostARunBills(const SourceSettings& sources, const RankSearchOptions& options, ApiService service,
                           std::int64_t items) {
    if (items <= 0) return 0;
    return items * (OneItemBills(sources.yahoo, options, service) + OneItemBills(sources.google, options, service));
}

ServiceSpend::ServiceSpend(std::string usagePath, const SourceSettings& sources) : usagePath_(std::move(usagePath)) {
    mayWrite_ = ServiceUsage::Read(usagePath_, &usage_);
    for (int s = 0; s < 3; ++s) limits_[s] = sources.policies[s].monthLimit;
}

std::optional<PageCause> ServiceSpend::Refusal(ApiService service, std::int64_t cost) const {
    const int s = static_cast<int>(service);
    if (ended_[s]) return ended_[s];
    // A request that would take the month past its limit is not made: the
    // limit is what the user agreed to pay.
    if (limits_[s] && MonthCount(service) + cost > *limits_[s]) {
        PageCause cause{ProblemKind::ApiMonthLimit};
        cause.code = *limits_[s];
        return cause;
    }
    return std::nullopt;
}

void ServiceSpend::End(ApiService service, const PageCause& cause) { ended_[static_cast<int>(service)] = cause; }

void ServiceSpend::Billed(ApiService service, std::int64_t cost) {
    if (cost <= 0) return;
    usage_.Add(UsageMonth(platform::CurrentTime()), ServiceName(service), cost);
    // A count that could not be written stays in this run's; the next request tries again.
    if (mayWrite_ && !usagePath_.empty()) usage_.Write(usagePath_);
}

std::int64_t ServiceSpend::MonthCount(ApiService service) const {
    return usage_.Count(UsageMonth(platform::CurrentTime()), ServiceName(service));
}

}  // namespace search
