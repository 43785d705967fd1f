/*
 * Lets the user choose each engine's result source and edit each service's address, key, monthly
 * limit and stop rule. Edits stay in the controls and in copies until OK, which reads and checks
 * the fields of every service, then writes the settings, and only then saves or removes keys, so
 * one refused field changes nothing. The radios go through ChooseYahoo and ChooseGoogle, which
 * keep the buttons, the chosen source and the spending lines in step. Arrays with one entry per
 * service share the index that IndexOf gives. The connection test uses the same field readers on
 * what is typed, without waiting for OK.
 */
#include "app/sources_dlg.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include "app/api_keys.h"
#include "platform/base/clock.h"
#include "res/messages.h"
#include "res/resource.h"
#include "res/screen_texts.h"
#include "search/account_check.h"
#include "search/page_fetch.h"
#include "search/service_spend.h"
#include "search/service_usage.h"

using search::ApiService;
using search::ResultSource;

namespace {

// Texts are read into areas of this size; a longer text is refused, never cut.
constexpr int kReadBufferSize = 1024;
// Below what the read buffer holds, so a key at this limit is read whole.
constexpr std::size_t kMaxKeyBytes = 1000;

// ChooseYahoo passes the count of this group as a plain 2: a radio added here needs that number
// raised too.
const int kYahooRadios[] = {IDC_YAHOO_PAGES, IDC_YAHOO_SEARCHAPI};
const int kGoogleRadios[] = {IDC_GOOGLE_PAGES, IDC_GOOGLE_SERPAPI, IDC_GOOGLE_SEARCHAPI, IDC_GOOGLE_SEARCHAPI100,
                             IDC_GOOGLE_DATAFORSEO};
// Also bounds the loops that index kGoogleSources, so both arrays must keep the same length.
constexpr int kGoogleRadioCount = static_cast<int>(std::size(kGoogleRadios));
// Each Google radio and the source it stands for, in the same order.
const ResultSource kGoogleSources[] = {ResultSource::Pages, ResultSource::SerpApi, ResultSource::SearchApi,
                                       ResultSource::SearchApi100, ResultSource::DataForSeo};
// The order in which OK reads the fields, and so which service's mistake is told first.
constexpr ApiService kServices[] = {ApiService::SerpApi, ApiService::SearchApi, ApiService::DataForSeo};

// The position of a service in kControls, monthCounts_, removeKey_ and the typed keys and logins.
// Those members and locals have three places, so another service needs all of them widened.
// SearchApi leaves the switch for the last return, which gives every path a value.
std::size_t IndexOf(ApiService service) {
    switch (service) {
        case ApiService::SerpApi:
            return 0;
        case ApiService::SearchApi:
            break;
        case ApiService::DataForSeo:
            return 2;
    }
    return 1;
}

// The reference points into `sources` itself, so OnOkClicked can have ReadUrl fill its copy in
// place.
std::string& UrlOf(search::SourceSettings& sources, ApiService service) {
    switch (service) {
        case ApiService::SerpApi:
            return sources.serpApiUrl;
        case ApiService::SearchApi:
            break;
        case ApiService::DataForSeo:
            return sources.dataForSeoUrl;
    }
    return sources.searchApiUrl;
}

// A monthly limit as typed: empty for none, else digits the settings read back
// as the same number.
constexpr std::size_t kMaxLimitDigits = 8;

// The text without the blanks around it.
std::string Trimmed(const char* text) {
    std::string s(text);
    const std::size_t first = s.find_first_not_of(" \t");
    // An empty or all-blank text has no first character to keep; without this return, substr would
    // be given npos and throw.
    if (first == std::string::npos) return std::string();
    // For "  ab c " the first kept character is at 2 and the last at 5, so 5 - 2 + 1 = 4
    // characters remain: "ab c". Blanks inside stay.
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Keys are printable ASCII: anything else is a typing or pasting mistake that
// the service would only refuse later.
bool KeyTextAllowed(const std::string& key) {
    // An empty key passes: it means nothing was typed, and the callers decide what that stands
    // for.
    if (key.size() > kMaxKeyBytes) return false;
    // The range leaves out the space. A byte of a Japanese character is refused whether char is
    // signed (it is negative, below 0x21) or unsigned (it is above 0x7E).
    for (char c : key)
        if (c < 0x21 || c > 0x7E) return false;
    return true;
}

}  // namespace

// The control ids of one service, so that the same code serves all three services.
struct CSourcesDlg::ServiceControls {
    ApiService service;
    int url;
    int key;
    int remove;
    int state;
    int login;  // 0: the key is one text
    int stop;
    int limit;
    int spend;
};

// The rows must stand in the order of IndexOf: the lookup goes by position and does not compare
// the `service` field. The table is static, so the returned reference stays valid after the call.
const CSourcesDlg::ServiceControls& CSourcesDlg::ControlsOf(ApiService service) {
    static const ServiceControls kControls[] = {
        {ApiService::SerpApi, IDC_SERPAPI_URL, IDC_SERPAPI_KEY, IDC_SERPAPI_KEY_REMOVE, IDC_SERPAPI_KEY_STATE, 0,
         IDC_SERPAPI_STOP, IDC_SERPAPI_LIMIT, IDC_SERPAPI_SPEND},
        {ApiService::SearchApi, IDC_SEARCHAPI_URL, IDC_SEARCHAPI_KEY, IDC_SEARCHAPI_KEY_REMOVE, IDC_SEARCHAPI_KEY_STATE,
         0, IDC_SEARCHAPI_STOP, IDC_SEARCHAPI_LIMIT, IDC_SEARCHAPI_SPEND},
        {ApiService::DataForSeo, IDC_DATAFORSEO_URL, IDC_DATAFORSEO_KEY, IDC_DATAFORSEO_KEY_REMOVE,
         IDC_DATAFORSEO_KEY_STATE, IDC_DATAFORSEO_LOGIN, IDC_DATAFORSEO_STOP, IDC_DATAFORSEO_LIMIT,
         IDC_DATAFORSEO_SPEND},
    };
    return kControls[IndexOf(service)];
}

// The settings are held by reference and must outlive the dialog.
CSourcesDlg::CSourcesDlg(Settings& settings, platform::LibraryHandle internetLibrary, SpendBasis basis)
    : CDialog(IDD_SOURCES), settings_(settings), internetLibrary_(internetLibrary), basis_(std::move(basis)) {}

// The handlers take no argument, so each button has its own, which passes on a fixed radio or
// service.
BEGIN_ROUTES(CSourcesDlg)
ON_BN_CLICKED(IDOK, OnOkClicked)
ON_BN_CLICKED(IDCANCEL, OnCancelClicked)
ON_BN_CLICKED(IDC_YAHOO_PAGES, OnYahooPages)
ON_BN_CLICKED(IDC_YAHOO_SEARCHAPI, OnYahooSearchApi)
ON_BN_CLICKED(IDC_GOOGLE_PAGES, OnGooglePages)
ON_BN_CLICKED(IDC_GOOGLE_SERPAPI, OnGoogleSerpApi)
ON_BN_CLICKED(IDC_GOOGLE_SEARCHAPI, OnGoogleSearchApi)
ON_BN_CLICKED(IDC_GOOGLE_SEARCHAPI100, OnGoogleSearchApi100)
ON_BN_CLICKED(IDC_GOOGLE_DATAFORSEO, OnGoogleDataForSeo)
ON_BN_CLICKED(IDC_SERPAPI_KEY_REMOVE, OnRemoveSerpApiKey)
ON_BN_CLICKED(IDC_SEARCHAPI_KEY_REMOVE, OnRemoveSearchApiKey)
ON_BN_CLICKED(IDC_DATAFORSEO_KEY_REMOVE, OnRemoveDataForSeoKey)
ON_BN_CLICKED(IDC_SERPAPI_TEST, OnTestSerpApi)
ON_BN_CLICKED(IDC_DATAFORSEO_TEST, OnTestDataForSeo)
END_ROUTES(CSourcesDlg)

BOOL CSourcesDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    sources_ = settings_.Sources();
    // This already draws the spending lines, but with the month's counts still 0 and Google still
    // at its initial source; ChooseGoogle below draws them again with the real values.
    ChooseYahoo(sources_.yahoo == ResultSource::SearchApi ? IDC_YAHOO_SEARCHAPI : IDC_YAHOO_PAGES);
    // Stays the choice when the stored source matches none of the radios.
    int google = IDC_GOOGLE_PAGES;
    for (int i = 0; i < kGoogleRadioCount; ++i)
        if (kGoogleSources[i] == sources_.google) google = kGoogleRadios[i];
    // A file that cannot be read counts nothing here; the run will not write over it.
    search::ServiceUsage usage;
    search::ServiceUsage::Read(basis_.usagePath, &usage);
    // Fixed at opening: a dialog left open past the end of the month keeps showing the counts of
    // the month it opened in.
    const std::string month = search::UsageMonth(platform::CurrentTime());
    for (ApiService service : kServices)
        monthCounts_[IndexOf(service)] = usage.Count(month, search::ServiceName(service));
    for (ApiService service : kServices) {
        const search::ServicePolicy& policy = sources_.PolicyOf(service);
        CheckDlgButton(ControlsOf(service).stop, policy.stopAtFound ? 1 : 0);
        // No limit shows as an empty field, which ReadLimit takes back as no limit; a limit of 0
        // shows as "0" and stays a limit.
        SetDlgItemText(ControlsOf(service).limit, policy.monthLimit ? std::to_string(*policy.monthLimit).c_str() : "");
        SetDlgItemText(ControlsOf(service).url, search::ServiceUrl(sources_, service).c_str());
        // The key field starts empty: a key once saved is never shown again.
        SetDlgItemText(ControlsOf(service).key, "");
        if (ControlsOf(service).login != 0) SetDlgItemText(ControlsOf(service).login, "");
        ShowKeyState(service);
    }
    // Has to come after the counts are read, since it draws the spending lines that the user first
    // sees.
    ChooseGoogle(google);
    SetDlgItemText(IDC_KEY_STORE_NOTE, ScreenTextSjis(ApiKeyStoreAvailable() ? ScreenText::ApiKeysInStore
                                                                             : ScreenText::ApiKeysForSessionOnly));
    return TRUE;
}

// Sets or clears every button of the group, so no earlier choice stays checked beside the new one.
void CSourcesDlg::CheckOne(const int* group, int count, int chosen) {
    for (int i = 0; i < count; ++i) CheckDlgButton(group[i], group[i] == chosen ? 1 : 0);
}

void CSourcesDlg::ChooseYahoo(int radio) {
    CheckOne(kYahooRadios, 2, radio);
    yahoo_ = radio == IDC_YAHOO_SEARCHAPI ? ResultSource::SearchApi : ResultSource::Pages;
    ShowSpending();
}

void CSourcesDlg::ChooseGoogle(int radio) {
    CheckOne(kGoogleRadios, kGoogleRadioCount, radio);
    // The radio's position gives the source; an id outside the group would leave google_ as it
    // was.
    for (int i = 0; i < kGoogleRadioCount; ++i)
        if (kGoogleRadios[i] == radio) google_ = kGoogleSources[i];
    ShowSpending();
}

void CSourcesDlg::ShowSpending() {
    // A copy, so that trying out radios does not touch sources_. Only the two engines' sources
    // follow the screen: the limits and stop marks in it are those last read or saved, not the
    // ones being edited.
    search::SourceSettings chosen = sources_;
    chosen.yahoo = yahoo_;
    chosen.google = google_;
    for (ApiService service : kServices) {
        char text[256];
        // The format comes from the screen texts and must take two long long values in this order:
        // the most a run can bill, then the month's count. The casts keep the type right wherever
        // int64_t is another type.
        std::snprintf(text, sizeof text, ScreenTextSjis(ScreenText::ServiceSpendLine),
                      static_cast<long long>(search::MostARunBills(chosen, basis_.options, service, basis_.items)),
                      static_cast<long long>(monthCounts_[IndexOf(service)]));
        SetDlgItemText(ControlsOf(service).spend, text);
    }
}

void CSourcesDlg::OnYahooPages() { ChooseYahoo(IDC_YAHOO_PAGES); }
void CSourcesDlg::OnYahooSearchApi() { ChooseYahoo(IDC_YAHOO_SEARCHAPI); }
void CSourcesDlg::OnGooglePages() { ChooseGoogle(IDC_GOOGLE_PAGES); }
void CSourcesDlg::OnGoogleSerpApi() { ChooseGoogle(IDC_GOOGLE_SERPAPI); }
void CSourcesDlg::OnGoogleSearchApi() { ChooseGoogle(IDC_GOOGLE_SEARCHAPI); }
void CSourcesDlg::OnGoogleSearchApi100() { ChooseGoogle(IDC_GOOGLE_SEARCHAPI100); }
void CSourcesDlg::OnGoogleDataForSeo() { ChooseGoogle(IDC_GOOGLE_DATAFORSEO); }
void CSourcesDlg::OnRemoveSerpApiKey() { MarkKeyForRemoval(ApiService::SerpApi); }
void CSourcesDlg::OnRemoveSearchApiKey() { MarkKeyForRemoval(ApiService::SearchApi); }
void CSourcesDlg::OnRemoveDataForSeoKey() { MarkKeyForRemoval(ApiService::DataForSeo); }
void CSourcesDlg::OnTestSerpApi() { TestConnection(ApiService::SerpApi); }
void CSourcesDlg::OnTestDataForSeo() { TestConnection(ApiService::DataForSeo); }

void CSourcesDlg::TestConnection(ApiService service) {
    std::string url, key, login;
    // The key is read before the login, because ReadLogin compares the two. Each reader has told
    // the user what is wrong before it returns false.
    if (!ReadUrl(service, url) || !ReadKey(service, key) || !ReadLogin(service, key, login)) return;
    // ReadLogin lets an empty key through only with an empty login, so a kept pair is taken whole
    // and never mixed with typed text. A key marked for removal is still found here, since the
    // removal waits for OK.
    if (key.empty()) {
        // Nothing typed: the key kept, as a run would take it (the user is here to unlock the store).
        if (ApiKeyHasLogin(service)) {
            if (std::optional<ApiLoginKey> pair = ApiLoginKeyFor(service, true)) {
                login = std::move(pair->login);
                key = std::move(pair->key);
            }
        } else if (std::optional<std::string> kept = ApiKeyFor(service, true)) {
            key = std::move(*kept);
        }
    }
    search::AccountAnswer answer;
    {
        // The block ends the internet object's life before the message box waits for the user.
        const Internet internet(OpenInternet(internetLibrary_));
        answer = search::CheckAccount(internet.get(), service, url, login, key);
    }
    // Written through volatile so that the compiler may not drop the overwriting as a store nobody
    // reads.
    for (char& c : key) static_cast<volatile char&>(c) = '\0';
    const bool left = answer.kind == search::AccountAnswer::Kind::Left;
    const MessageId id = left ? MessageId::ConnectionTestLeft : MessageId::ConnectionTestFailed;
    char text[1024];
    // Both messages take the service's name and then the answer's text; what exceeds the buffer is
    // cut.
    std::snprintf(text, sizeof text, MessageText(id), search::ServiceName(service), answer.text.c_str());
    ShowMessage(*this, id, text);
}

void CSourcesDlg::ShowKeyState(ApiService service) {
    const ServiceControls& c = ControlsOf(service);
    const ApiKeyPlace place = ApiKeyPlaceOf(service);
    char text[256];
    // A pending removal is shown ahead of where the key is, because the key itself is still in
    // place until OK.
    if (removeKey_[IndexOf(service)]) {
        std::snprintf(text, sizeof text, "%s", ScreenTextSjis(ScreenText::ApiKeyToBeRemoved));
    } else if (place == ApiKeyPlace::Environment) {
        // A pair names both of its variables.
        const std::string variables = ApiLoginVariable(service) != nullptr
                                          ? std::string(ApiLoginVariable(service)) + " " + ApiKeyVariable(service)
                                          : std::string(ApiKeyVariable(service));
        std::snprintf(text, sizeof text, ScreenTextSjis(ScreenText::ApiKeyFromEnvironment), variables.c_str());
    } else {
        const ScreenText state = place == ApiKeyPlace::Store     ? ScreenText::ApiKeySet
                                 : place == ApiKeyPlace::Session ? ScreenText::ApiKeyForSession
                                                                 : ScreenText::ApiKeyNotSet;
        std::snprintf(text, sizeof text, "%s", ScreenTextSjis(state));
    }
    SetDlgItemText(c.state, text);
    // Only a key in the store or the session can be removed here, not one from the environment.
    // Once marked, the button goes grey.
    EnableDlgItem(c.remove,
                  !removeKey_[IndexOf(service)] && (place == ApiKeyPlace::Store || place == ApiKeyPlace::Session));
}

// The key goes when the dialog is confirmed; a key typed since is dropped too.
void CSourcesDlg::MarkKeyForRemoval(ApiService service) {
    // Only a mark: ApplyKey does the removal on OK, so キャンセル leaves the key in place.
    removeKey_[IndexOf(service)] = true;
    // ApplyKey prefers a typed key to the mark, so text left here would cancel the removal. A key
    // typed after this is saved, and the removal is then not carried out.
    SetDlgItemText(ControlsOf(service).key, "");
    if (ControlsOf(service).login != 0) SetDlgItemText(ControlsOf(service).login, "");
    ShowKeyState(service);
}

bool CSourcesDlg::ReadUrl(ApiService service, std::string& url) {
    char text[kReadBufferSize];
    const int length = GetDlgItemText(ControlsOf(service).url, text, sizeof text);
    url = Trimmed(text);
    // An emptied field means the service's own address.
    if (url.empty()) url = search::ServiceUrl(search::SourceSettings{}, service);
    // A length of 1023 fills the buffer and may be the start of a longer text, so 1022 is the
    // longest accepted. The service's own address goes through the same check as a typed one.
    if (length < kReadBufferSize - 1 && search::ApiUrlAllowed(url)) return true;
    ShowMessage(*this, MessageId::ApiUrlNotHttps);
    return false;
}

bool CSourcesDlg::ReadLimit(ApiService service, std::optional<std::int32_t>& limit) {
    char text[kReadBufferSize];
    const int length = GetDlgItemText(ControlsOf(service).limit, text, sizeof text);
    const std::string typed = Trimmed(text);
    // Eight digits give at most 99999999, which fits an int32_t, so the conversion below cannot
    // overflow.
    bool digits = length < kReadBufferSize - 1 && typed.size() <= kMaxLimitDigits;
    for (char c : typed)
        if (c < '0' || c > '9') digits = false;
    if (digits) {
        // An empty text has no wrong digit and comes here too: the limit is then cleared and stays
        // unset.
        limit.reset();
        if (!typed.empty()) limit = static_cast<std::int32_t>(std::stol(typed));
        return true;
    }
    char message[512];
    std::snprintf(message, sizeof message, MessageText(MessageId::MonthLimitInvalid), search::ServiceName(service));
    ShowMessage(*this, MessageId::MonthLimitInvalid, message);
    return false;
}

bool CSourcesDlg::ReadKey(ApiService service, std::string& key) {
    char text[kReadBufferSize];
    const int length = GetDlgItemText(ControlsOf(service).key, text, sizeof text);
    key = Trimmed(text);
    std::memset(text, 0, sizeof text);
    // An empty key is accepted, as most visits to the dialog leave the field alone.
    if (length < kReadBufferSize - 1 && KeyTextAllowed(key)) return true;
    key.clear();
    ShowMessage(*this, MessageId::ApiKeyInvalid);
    return false;
}

bool CSourcesDlg::ReadLogin(ApiService service, const std::string& key, std::string& login) {
    login.clear();
    // For a service whose key is one text, the login stays empty and there is nothing to check.
    if (ControlsOf(service).login == 0) return true;
    char text[kReadBufferSize];
    const int length = GetDlgItemText(ControlsOf(service).login, text, sizeof text);
    login = Trimmed(text);
    // A login is as a key, and Basic authentication takes no colon in it.
    const bool usable = length < kReadBufferSize - 1 && KeyTextAllowed(login) && login.find(':') == std::string::npos;
    // Both filled or both empty: a login with no key gives false == true and is refused, as is a
    // key with no login.
    if (usable && login.empty() == key.empty()) return true;
    login.clear();
    ShowMessage(*this, MessageId::ApiLoginKeyIncomplete);
    return false;
}

bool CSourcesDlg::ApplyKey(ApiService service, const std::string& login, const std::string& key) {
    // A typed key comes before a removal mark. With neither, the kept key is left as it is.
    if (!key.empty()) {
        const ApiKeySaved saved =
            ControlsOf(service).login != 0 ? SaveApiLoginKey(service, login, key) : SaveApiKey(service, key);
        // Without a store the dialog has said so already; with one that would
        // not take the key, the user learns it here.
        if (saved == ApiKeySaved::ForSession && ApiKeyStoreAvailable()) {
            ShowMessage(*this, MessageId::ApiKeyKeptForSession);
            return false;
        }
        return true;
    }
    // RemoveApiKey is called only when the mark is set, as && stops at the first false.
    if (removeKey_[IndexOf(service)] && !RemoveApiKey(service)) {
        ShowMessage(*this, MessageId::ApiKeyNotRemoved);
        return false;
    }
    return true;
}

void CSourcesDlg::OnOkClicked() {
    // What the dialog does not show is kept as it was read.
    search::SourceSettings chosen = sources_;
    chosen.yahoo = IsDlgButtonChecked(IDC_YAHOO_SEARCHAPI) ? ResultSource::SearchApi : ResultSource::Pages;
    // Holds if no Google radio is checked.
    chosen.google = ResultSource::Pages;
    for (int i = 0; i < kGoogleRadioCount; ++i)
        if (IsDlgButtonChecked(kGoogleRadios[i])) chosen.google = kGoogleSources[i];
    // The keys typed are let go overwritten, whichever way the dialog goes on.
    struct TypedKeys {
        std::string keys[3];
        // Runs on every return below, also when a field is refused or the settings cannot be
        // written.
        ~TypedKeys() {
            for (std::string& key : keys)
                for (char& c : key) static_cast<volatile char&>(c) = '\0';
        }
    } typed;
    // Another name for the array inside `typed`, not a copy, so the keys stored through it are the
    // ones overwritten at the end.
    std::string(&keys)[3] = typed.keys;
    std::string logins[3];
    // All services are read before anything is written. The tests stop at the first refusal, so
    // the user gets one message at a time, and the fields keep their text for correction.
    for (ApiService service : kServices) {
        const std::size_t k = IndexOf(service);
        if (!ReadUrl(service, UrlOf(chosen, service)) || !ReadKey(service, keys[k]) ||
            !ReadLogin(service, keys[k], logins[k]) || !ReadLimit(service, chosen.PolicyOf(service).monthLimit))
            return;
        chosen.PolicyOf(service).stopAtFound = IsDlgButtonChecked(ControlsOf(service).stop) != 0;
    }

    // The settings first: when they cannot be written nothing has changed,
    // and the dialog stays open for another try or キャンセル.
    if (!settings_.SetSources(chosen)) {
        ShowMessage(*this, MessageId::SettingsNotWritten);
        return;
    }
    sources_ = chosen;

    // A key the store would not take, or would not let go, is told about;
    // the sources stay written.
    for (ApiService service : kServices) {
        // The result is not needed: ApplyKey has shown its message, and a failure for one service
        // does not hold back the next or keep the dialog open.
        ApplyKey(service, logins[IndexOf(service)], keys[IndexOf(service)]);
        removeKey_[IndexOf(service)] = false;
    }
    OnOK();
}

// Settings and keys are written only on OK, so closing here drops the edits and the removal marks.
void CSourcesDlg::OnCancelClicked() { OnCancel(); }
