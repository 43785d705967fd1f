/*
 * Turns a problem noted during a run into the text shown for it, long or short. ProblemLine and
 * ShortProblemLine give the complete lines: the long one rests on ProblemText, the short one on
 * ProblemEngineLabel and ProblemCauseShort. Both take the cause of a failed page from CauseText,
 * so it reads the same in either. FailureCause supplies the kind and status for a fetch that went
 * wrong. The wording comes from the RunText table, whose formats must fit the arguments passed
 * here.
 */
#include "search/problem_lines.h"

#include <cstdarg>
#include <cstdio>

#include "items/item_record.h"
#include "platform/base/codepage932.h"
#include "platform/system/path_text.h"
#include "res/run_texts.h"

namespace {

// The entry's format completed with the arguments, however long they make it.
std::string Format(RunTextId id, ...) {
    const char* format = RunText(id);
    std::va_list args;
    va_start(args, id);
    // vsnprintf uses up the list it is given, so the second pass needs a copy taken before the
    // first.
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    // A negative length is a formatting error; it and an empty result both give an empty string.
    if (length > 0) {
        out.resize(static_cast<std::size_t>(length));
        // size() + 1 counts the terminator, which lands on the string's own closing zero. For 12
        // characters a bound of 12 would drop the last one.
        std::vsnprintf(out.data(), out.size() + 1, format, again);
    }
    va_end(again);
    return out;
}

// The text of a cause that is one entry of the table; none for the others.
const char* CauseEntry(ProblemKind kind) {
    switch (kind) {
        case ProblemKind::CannotConnect:
            return RunText(RunTextId::CannotConnect);
        case ProblemKind::NoResponse:
            return RunText(RunTextId::NoResponse);
        case ProblemKind::CertificateFailed:
            return RunText(RunTextId::CertificateFailed);
        case ProblemKind::CommunicationError:
            return RunText(RunTextId::CommunicationError);
        case ProblemKind::NotAResultPage:
            return RunText(RunTextId::NotAResultPage);
        case ProblemKind::ApiKeyInvalid:
            return RunText(RunTextId::ApiKeyInvalid);
        case ProblemKind::ApiQuotaReached:
            return RunText(RunTextId::ApiQuotaReached);
        case ProblemKind::ApiUnreadable:
            return RunText(RunTextId::ApiUnreadable);
        case ProblemKind::ApiKeyMissing:
            return RunText(RunTextId::ApiKeyMissing);
        case ProblemKind::ApiUrlNotHttps:
            return RunText(RunTextId::ApiUrlNotHttps);
        case ProblemKind::ApiResultsUnreadable:
            return RunText(RunTextId::ApiResultsUnreadable);
        case ProblemKind::UnreadableLink:
            return RunText(RunTextId::UnreadableLink);
        case ProblemKind::PlaceDisagrees:
            return RunText(RunTextId::PlaceDisagrees);
        // These texts need a number, a label or a path filled in, so null sends the caller on to
        // complete them itself.
        case ProblemKind::ApiServiceCode:
        case ProblemKind::ApiMonthLimit:
        case ProblemKind::HttpStatus:
        case ProblemKind::TimeUp:
        case ProblemKind::ResultFileNotCreated:
        case ProblemKind::PreviousResultKept:
        case ProblemKind::PreviousResultKeptLinesLost:
        case ProblemKind::HistoryNotWritten:
            break;
    }
    return nullptr;
}

}  // namespace

// Call it only for a page that failed: when the transport went well, the HTTP status becomes the
// cause whatever it is, 200 included.
PageCause FailureCause(const FetchOutcome& outcome) {
    switch (outcome.error) {
        case FetchError::CannotConnect:
            return {ProblemKind::CannotConnect};
        case FetchError::Timeout:
            return {ProblemKind::NoResponse};
        case FetchError::Certificate:
            return {ProblemKind::CertificateFailed};
        case FetchError::Other:
        case FetchError::Stopped:  // never shown: a stopped search reports no page
            return {ProblemKind::CommunicationError};
        case FetchError::None:
            break;
    }
    return {ProblemKind::HttpStatus, outcome.httpStatus};
}

std::string CauseText(const PageCause& cause) {
    if (const char* text = CauseEntry(cause.kind)) return text;
    if (cause.kind == ProblemKind::ApiServiceCode) return Format(RunTextId::ApiServiceCode, cause.code);
    if (cause.kind == ProblemKind::ApiMonthLimit) return Format(RunTextId::ApiMonthLimit, cause.code);
    // Any kind left over reads as an HTTP status, so TimeUp and the file kinds must be handled
    // before this call, as ProblemText and ProblemCauseShort do.
    return Format(RunTextId::HttpStatus, cause.httpStatus);
}

std::string EngineLabel(const char* engineName, const char* serviceName) {
    // Without a service the engine's name stands alone and the format is not used.
    if (serviceName == nullptr || *serviceName == '\0') return engineName;
    return Format(RunTextId::EngineWithService, engineName, serviceName);
}

std::string ProblemText(const RunProblem& p) {
    const std::string label = EngineLabel(EngineRowOf(p.engine).displayName, p.service.c_str());
    switch (p.kind) {
        case ProblemKind::TimeUp:
            return Format(RunTextId::TimeUp, label.c_str(), p.first);
        case ProblemKind::ResultFileNotCreated:
            return RunText(RunTextId::ResultFileNotCreated) + platform::ShownPath(p.path);
        case ProblemKind::PreviousResultKept:
            // The temporaries behind both c_str() calls live until Format has returned; storing
            // the pointers first would leave them dangling.
            return Format(RunTextId::PreviousResultKept, platform::ShownPath(p.path).c_str(),
                          platform::ShownPath(p.writtenTo).c_str());
        case ProblemKind::PreviousResultKeptLinesLost:
            return Format(RunTextId::PreviousResultKeptLinesLost, platform::ShownPath(p.path).c_str());
        case ProblemKind::HistoryNotWritten:
            // This path is converted from UTF-8, while those of result files go through ShownPath;
            // ProblemFileShown keeps the same split.
            return RunText(RunTextId::HistoryNotWritten) + platform::cp932::FromUtf8(p.path);
        default:
            break;
    }
    // The kinds left here are page failures, told with their first and last number and the cause.
    return Format(RunTextId::FailedPage, label.c_str(), p.first, p.last,
                  CauseText({p.kind, p.httpStatus, p.code}).c_str());
}

std::string ProblemEngineLabel(const RunProblem& p) {
    return EngineLabel(EngineRowOf(p.engine).displayName, p.service.c_str());
}

std::string ProblemCauseShort(const RunProblem& p) {
    switch (p.kind) {
        case ProblemKind::TimeUp:
            return RunText(RunTextId::ShortTimeUp);
        case ProblemKind::ResultFileNotCreated:
            return RunText(RunTextId::ShortResultFileNotCreated);
        case ProblemKind::PreviousResultKept:
        // Both share one short text; that lines were lost is told only by ProblemText.
        case ProblemKind::PreviousResultKeptLinesLost:
            return RunText(RunTextId::ShortPreviousResultKept);
        case ProblemKind::HistoryNotWritten:
            return RunText(RunTextId::ShortHistoryNotWritten);
        default:
            return CauseText({p.kind, p.httpStatus, p.code});
    }
}

std::string ProblemFileShown(const RunProblem& p) {
    switch (p.kind) {
        case ProblemKind::ResultFileNotCreated:
        case ProblemKind::PreviousResultKept:
        case ProblemKind::PreviousResultKeptLinesLost:
            // Gives the file that was kept; writtenTo is named only in ProblemText.
            return platform::ShownPath(p.path);
        case ProblemKind::HistoryNotWritten:
            return platform::cp932::FromUtf8(p.path);
        default:
            // Empty means that the problem concerns no file.
            return std::string();
    }
}

std::string ShortProblemLine(const RunProblem& p) {
    std::string line;
    if (p.itemNumber) {
        char number[16];
        FormatItemNumber(number, *p.itemNumber);
        line = std::string(number) + " ";
    }
    // Leaves out the page numbers and the file, which ProblemFileShown gives separately.
    return line + ProblemEngineLabel(p) + RunText(RunTextId::ShortProblemSeparator) + ProblemCauseShort(p);
}

std::string ProblemLine(const RunProblem& problem) {
    // A problem that belongs to no item gets neither a number nor a blank in front.
    if (!problem.itemNumber) return ProblemText(problem);
    char number[16];
    FormatItemNumber(number, *problem.itemNumber);
    return std::string(number) + " " + ProblemText(problem);
}
