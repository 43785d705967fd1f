// The dialog 「検索元の設定」: where each engine's results come from, the
// address of each search API and its key. The sources and addresses go to the
// settings file's [検索元] on OK; a key goes to the secret store (or, without
// one, to memory for this session) and is never shown again. Each paid
// service's stop at the item found and monthly limit go to [検索元] as well,
// beside the most a run of every item can spend there.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "app/settings.h"
#include "platform/system/libraries.h"
#include "platform/ui/dialog.h"
#include "search/rank_rules.h"
#include "search/source_settings.h"

// What the dialog is told of the items when it opens, to say what a run of
// them all can spend.
struct SpendBasis {
    std::int64_t items = 0;     // the items a run of every item runs
    RankSearchOptions options;  // how far each engine goes
    std::string usagePath;      // the month's counts (KOVANTIS_usage.csv)
};

class CSourcesDlg : public CDialog {
    using ThisClass = CSourcesDlg;

public:
    // `settings`: where the sources are read from and written to.
    // `internetLibrary`: the internet client library start-up bound, for 接続テスト.
    // `basis`: the items and options the spending lines are worked out from.
    CSourcesDlg(Settings& settings, platform::LibraryHandle internetLibrary, SpendBasis basis);

    BOOL OnInitDialog() override;
    void OnOkClicked();
    void OnCancelClicked();
    void OnYahooPages();
    void OnYahooSearchApi();
    void OnGooglePages();
    void OnGoogleSerpApi();
    void OnGoogleSearchApi();
    void OnGoogleSearchApi100();
    void OnGoogleDataForSeo();
    void OnRemoveSerpApiKey();
    void OnRemoveSearchApiKey();
    void OnRemoveDataForSeoKey();
    void OnTestSerpApi();
    void OnTestDataForSeo();

private:
    DECLARE_ROUTES()

    struct ServiceControls;
    static const ServiceControls& ControlsOf(search::ApiService service);
    void ShowKeyState(search::ApiService service);
    void MarkKeyForRemoval(search::ApiService service);
    void CheckOne(const int* group, int count, int chosen);
    void ChooseYahoo(int radio);
    void ChooseGoogle(int radio);
    // Each service's line of what a run of every item can spend, for the
    // sources as now chosen.
    void ShowSpending();
    // Reads and checks a service's monthly limit; false after telling the
    // user what is wrong.
    bool ReadLimit(search::ApiService service, std::optional<std::int32_t>& limit);
    // Reads and checks a service's address and key; false after telling the
    // user what is wrong.
    bool ReadUrl(search::ApiService service, std::string& url);
    bool ReadKey(search::ApiService service, std::string& key);
    // For a service whose key is a pair: its login beside the key, both or
    // neither.
    bool ReadLogin(search::ApiService service, const std::string& key, std::string& login);
    // Keeps or removes the key as the user asked; false after telling the
    // user what could not be done.
    bool ApplyKey(search::ApiService service, const std::string& login, const std::string& key);
    // Asks the service's free account endpoint what the key has left: the key
    // typed here, or else the one kept.
    void TestConnection(search::ApiService service);

    Settings& settings_;
    platform::LibraryHandle internetLibrary_;
    search::SourceSettings sources_;
    SpendBasis basis_;
    // The sources the radios stand at, as the user chose them.
    search::ResultSource yahoo_ = search::ResultSource::Pages;
    search::ResultSource google_ = search::ResultSource::Pages;
    // This month's count of each service when the dialog opened.
    std::int64_t monthCounts_[3] = {};
    bool removeKey_[3] = {};
};
