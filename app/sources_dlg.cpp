#include "app/sources_dlg.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include "app/api_keys.h"
#include "res/messages.h"
#include "res/resource.h"
#include "res/screen_texts.h"

using search::ApiService;
using search::ResultSource;

namespace {

// Texts are read into areas of this size; a longer text is refused, never cut.
constexpr int kReadBufferSize = 1024;
constexpr std::size_t kMaxKeyBytes = 1000;

const int kYahooRadios[] = {IDC_YAHOO_PAGES, IDC_YAHOO_SEARCHAPI};
const int kGoogleRadios[] = {IDC_GOOGLE_PAGES, IDC_GOOGLE_SERPAPI, IDC_GOOGLE_SEARCHAPI};

std::size_t IndexOf(ApiService service) { return service == ApiService::SerpApi ? 0 : 1; }

// The text without the blanks around it.
std::string Trimmed(const char* text) {
    std::string s(text);
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Keys are printable ASCII: anything else is a typing or pasting mistake that
// the service would only refuse later.
bool KeyTextAllowed(const std::string& key) {
    if (key.size() > kMaxKeyBytes) return false;
    for (char c : key)
        if (c < 0x21 || c > 0x7E) return false;
    return true;
}

}  // namespace

struct CSourcesDlg::ServiceControls {
    ApiService service;
    int url;
    int key;
    int remove;
    int state;
};

const CSourcesDlg::ServiceControls& CSourcesDlg::ControlsOf(ApiService service) {
    static const ServiceControls kControls[] = {
        {ApiService::SerpApi, IDC_SERPAPI_URL, IDC_SERPAPI_KEY, IDC_SERPAPI_KEY_REMOVE, IDC_SERPAPI_KEY_STATE},
        {ApiService::SearchApi, IDC_SEARCHAPI_URL, IDC_SEARCHAPI_KEY, IDC_SEARCHAPI_KEY_REMOVE,
         IDC_SEARCHAPI_KEY_STATE},
    };
    return kControls[IndexOf(service)];
}

CSourcesDlg::CSourcesDlg(Settings& settings) : CDialog(IDD_SOURCES), settings_(settings) {}

BEGIN_ROUTES(CSourcesDlg)
ON_BN_CLICKED(IDOK, OnOkClicked)
ON_BN_CLICKED(IDCANCEL, OnCancelClicked)
ON_BN_CLICKED(IDC_YAHOO_PAGES, OnYahooPages)
ON_BN_CLICKED(IDC_YAHOO_SEARCHAPI, OnYahooSearchApi)
ON_BN_CLICKED(IDC_GOOGLE_PAGES, OnGooglePages)
ON_BN_CLICKED(IDC_GOOGLE_SERPAPI, OnGoogleSerpApi)
ON_BN_CLICKED(IDC_GOOGLE_SEARCHAPI, OnGoogleSearchApi)
ON_BN_CLICKED(IDC_SERPAPI_KEY_REMOVE, OnRemoveSerpApiKey)
ON_BN_CLICKED(IDC_SEARCHAPI_KEY_REMOVE, OnRemoveSearchApiKey)
END_ROUTES(CSourcesDlg)

BOOL CSourcesDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    sources_ = settings_.Sources();
    CheckOne(kYahooRadios, 2, sources_.yahoo == ResultSource::SearchApi ? IDC_YAHOO_SEARCHAPI : IDC_YAHOO_PAGES);
    const int google = sources_.google == ResultSource::SerpApi     ? IDC_GOOGLE_SERPAPI
                       : sources_.google == ResultSource::SearchApi ? IDC_GOOGLE_SEARCHAPI
                                                                    : IDC_GOOGLE_PAGES;
    CheckOne(kGoogleRadios, 3, google);
    for (ApiService service : {ApiService::SerpApi, ApiService::SearchApi}) {
        SetDlgItemText(ControlsOf(service).url, search::ServiceUrl(sources_, service).c_str());
        // The key field starts empty: a key once saved is never shown again.
        SetDlgItemText(ControlsOf(service).key, "");
        ShowKeyState(service);
    }
    SetDlgItemText(IDC_KEY_STORE_NOTE, ScreenTextSjis(ApiKeyStoreAvailable() ? ScreenText::ApiKeysInStore
                                                                             : ScreenText::ApiKeysForSessionOnly));
    return TRUE;
}

void CSourcesDlg::CheckOne(const int* group, int count, int chosen) {
    for (int i = 0; i < count; ++i) CheckDlgButton(group[i], group[i] == chosen ? 1 : 0);
}

void CSourcesDlg::OnYahooPages() { CheckOne(kYahooRadios, 2, IDC_YAHOO_PAGES); }
void CSourcesDlg::OnYahooSearchApi() { CheckOne(kYahooRadios, 2, IDC_YAHOO_SEARCHAPI); }
void CSourcesDlg::OnGooglePages() { CheckOne(kGoogleRadios, 3, IDC_GOOGLE_PAGES); }
void CSourcesDlg::OnGoogleSerpApi() { CheckOne(kGoogleRadios, 3, IDC_GOOGLE_SERPAPI); }
void CSourcesDlg::OnGoogleSearchApi() { CheckOne(kGoogleRadios, 3, IDC_GOOGLE_SEARCHAPI); }
void CSourcesDlg::OnRemoveSerpApiKey() { MarkKeyForRemoval(ApiService::SerpApi); }
void CSourcesDlg::OnRemoveSearchApiKey() { MarkKeyForRemoval(ApiService::SearchApi); }

void CSourcesDlg::ShowKeyState(ApiService service) {
    const ServiceControls& c = ControlsOf(service);
    const ApiKeyPlace place = ApiKeyPlaceOf(service);
    char text[256];
    if (removeKey_[IndexOf(service)]) {
        std::snprintf(text, sizeof text, "%s", ScreenTextSjis(ScreenText::ApiKeyToBeRemoved));
    } else if (place == ApiKeyPlace::Environment) {
        std::snprintf(text, sizeof text, ScreenTextSjis(ScreenText::ApiKeyFromEnvironment), ApiKeyVariable(service));
    } else {
        const ScreenText state = place == ApiKeyPlace::Store     ? ScreenText::ApiKeySet
                                 : place == ApiKeyPlace::Session ? ScreenText::ApiKeyForSession
                                                                 : ScreenText::ApiKeyNotSet;
        std::snprintf(text, sizeof text, "%s", ScreenTextSjis(state));
    }
    SetDlgItemText(c.state, text);
    EnableDlgItem(c.remove,
                  !removeKey_[IndexOf(service)] && (place == ApiKeyPlace::Store || place == ApiKeyPlace::Session));
}

// The key goes when the dialog is confirmed; a key typed since is dropped too.
void CSourcesDlg::MarkKeyForRemoval(ApiService service) {
    removeKey_[IndexOf(service)] = true;
    SetDlgItemText(ControlsOf(service).key, "");
    ShowKeyState(service);
}

bool CSourcesDlg::ReadUrl(ApiService service, std::string& url) {
    char text[kReadBufferSize];
    const int length = GetDlgItemText(ControlsOf(service).url, text, sizeof text);
    url = Trimmed(text);
    // An emptied field means the service's own address.
    if (url.empty()) url = search::ServiceUrl(search::SourceSettings{}, service);
    if (length < kReadBufferSize - 1 && search::ApiUrlAllowed(url)) return true;
    ShowMessage(*this, MessageId::ApiUrlNotHttps);
    return false;
}

bool CSourcesDlg::ReadKey(ApiService service, std::string& key) {
    char text[kReadBufferSize];
    const int length = GetDlgItemText(ControlsOf(service).key, text, sizeof text);
    key = Trimmed(text);
    std::memset(text, 0, sizeof text);
    if (length < kReadBufferSize - 1 && KeyTextAllowed(key)) return true;
    key.clear();
    ShowMessage(*this, MessageId::ApiKeyInvalid);
    return false;
}

bool CSourcesDlg::ApplyKey(ApiService service, const std::string& key) {
    if (!key.empty()) {
        // Without a store the dialog has said so already; with one that would
        // not take the key, the user learns it here.
        if (SaveApiKey(service, key) == ApiKeySaved::ForSession && ApiKeyStoreAvailable()) {
            ShowMessage(*this, MessageId::ApiKeyKeptForSession);
            return false;
        }
        return true;
    }
    if (removeKey_[IndexOf(service)] && !RemoveApiKey(service)) {
        ShowMessage(*this, MessageId::ApiKeyNotRemoved);
        return false;
    }
    return true;
}

void CSourcesDlg::OnOkClicked() {
    search::SourceSettings chosen;
    chosen.yahoo = IsDlgButtonChecked(IDC_YAHOO_SEARCHAPI) ? ResultSource::SearchApi : ResultSource::Pages;
    chosen.google = IsDlgButtonChecked(IDC_GOOGLE_SERPAPI)     ? ResultSource::SerpApi
                    : IsDlgButtonChecked(IDC_GOOGLE_SEARCHAPI) ? ResultSource::SearchApi
                                                               : ResultSource::Pages;
    std::string keys[2];
    for (ApiService service : {ApiService::SerpApi, ApiService::SearchApi}) {
        std::string& url = service == ApiService::SerpApi ? chosen.serpApiUrl : chosen.searchApiUrl;
        if (!ReadUrl(service, url) || !ReadKey(service, keys[IndexOf(service)])) return;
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
    for (ApiService service : {ApiService::SerpApi, ApiService::SearchApi}) {
        ApplyKey(service, keys[IndexOf(service)]);
        for (char& c : keys[IndexOf(service)]) c = '\0';
        removeKey_[IndexOf(service)] = false;
    }
    OnOK();
}

void CSourcesDlg::OnCancelClicked() { OnCancel(); }
