#include "search/problem_lines.h"

#include <cstdarg>
#include <cstdio>

#include "platform/system/path_text.h"
#include "res/run_texts.h"
#include "search/rank_rules.h"

namespace {

// The entry's format completed with the arguments, however long they make it.
std::string Format(RunTextId id, ...) {
    const char* format = RunText(id);
    std::va_list args;
    va_start(args, id);
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    if (length > 0) {
        out.resize(static_cast<std::size_t>(length));
        std::vsnprintf(out.data(), out.size() + 1, format, again);
    }
    va_end(again);
    return out;
}

}  // namespace

std::string FailureCause(const FetchOutcome& outcome) {
    switch (outcome.error) {
        case FetchError::CannotConnect:
            return RunText(RunTextId::CannotConnect);
        case FetchError::Timeout:
            return RunText(RunTextId::NoResponse);
        case FetchError::Certificate:
            return RunText(RunTextId::CertificateFailed);
        case FetchError::Other:
        case FetchError::Stopped:  // never shown: a stopped search reports no page
            return RunText(RunTextId::CommunicationError);
        case FetchError::None:
            break;
    }
    return Format(RunTextId::HttpStatus, outcome.httpStatus);
}

std::string ServiceCodeCause(long code) { return Format(RunTextId::ApiServiceCode, code); }

std::string NotAResultPageCause() { return RunText(RunTextId::NotAResultPage); }

std::string EngineLabel(const char* engineName, const char* serviceName) {
    if (serviceName == nullptr || *serviceName == '\0') return engineName;
    return Format(RunTextId::EngineWithService, engineName, serviceName);
}

std::string FailedPageLine(const char* engineName, int pageOffset, const std::string& cause) {
    return FailedRangeLine(engineName, pageOffset, kPageStep, cause);
}

std::string FailedRangeLine(const char* engineName, int pageOffset, int count, const std::string& cause) {
    return Format(RunTextId::FailedPage, engineName, pageOffset + 1, pageOffset + count, cause.c_str());
}

std::string PageNoteCause(PageNote note) {
    return RunText(note == PageNote::UnreadableLink ? RunTextId::UnreadableLink : RunTextId::PlaceDisagrees);
}

std::string TimeUpLine(const char* engineName, int pageOffset) {
    return Format(RunTextId::TimeUp, engineName, pageOffset + 1);
}

std::string ResultFileProblemLine(const std::string& path) {
    return RunText(RunTextId::ResultFileNotCreated) + platform::ShownPath(path);
}

std::string PreviousResultKeptLinesLostLine(const std::string& dayPath) {
    return Format(RunTextId::PreviousResultKeptLinesLost, platform::ShownPath(dayPath).c_str());
}

std::string PreviousResultKeptLine(const std::string& dayPath, const std::string& path) {
    return Format(RunTextId::PreviousResultKept, platform::ShownPath(dayPath).c_str(),
                  platform::ShownPath(path).c_str());
}
