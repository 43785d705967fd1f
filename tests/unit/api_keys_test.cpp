// Where a search API's key comes from: the environment first, then a key
// given this session when no store could keep it, then the desktop's store
// (asked without a prompt when nobody is at the screen).
#include "app/api_keys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_secret_store.h"

namespace {

using search::ApiService;
using testing_support::FakeSecretStore;

constexpr const char* kVariables[] = {"SERPAPI_API_KEY", "SEARCHAPI_API_KEY", "DATAFORSEO_LOGIN",
                                      "DATAFORSEO_PASSWORD"};

class ApiKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        platform::SetSecretStoreForTesting(&store);
    }
    void TearDown() override {
        store.available = false;
        RemoveApiKey(ApiService::SerpApi);
        RemoveApiKey(ApiService::SearchApi);
        RemoveApiKey(ApiService::DataForSeo);
        platform::SetSecretStoreForTesting(nullptr);
        for (std::size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i])
                setenv(kVariables[i], saved_[i]->c_str(), 1);
            else
                unsetenv(kVariables[i]);
        }
    }

    FakeSecretStore store;

private:
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(ApiKeysTest, TheEnvironmentWinsOverTheStoreAndAnEmptyVariableDoesNot) {
    store.secrets["SerpApi"] = "stored-serp";
    store.secrets["SearchApi"] = "stored-search";
    setenv("SERPAPI_API_KEY", "env-serp", 1);
    setenv("SEARCHAPI_API_KEY", "", 1);
    EXPECT_EQ(ApiKeyFor(ApiService::SerpApi, false), "env-serp");
    EXPECT_EQ(ApiKeyPlaceOf(ApiService::SerpApi), ApiKeyPlace::Environment);
    EXPECT_EQ(ApiKeyFor(ApiService::SearchApi, false), "stored-search");
    // The environment's key is taken without asking the store.
    EXPECT_EQ(store.calls, (std::vector<std::string>{"read SearchApi quiet"}));
}

TEST_F(ApiKeysTest, ALockedStoreIsOpenedOnlyWhenAPromptIsAllowed) {
    store.secrets["SerpApi"] = "stored-serp";
    store.locked = true;
    EXPECT_EQ(ApiKeyFor(ApiService::SerpApi, false), std::nullopt);
    EXPECT_EQ(ApiKeyFor(ApiService::SerpApi, true), "stored-serp");
    EXPECT_EQ(store.calls, (std::vector<std::string>{"read SerpApi quiet", "read SerpApi prompt"}));
    // Locked still counts as set for the dialog, which never unlocks to say so.
    EXPECT_EQ(ApiKeyPlaceOf(ApiService::SerpApi), ApiKeyPlace::Store);
    EXPECT_EQ(store.calls.back(), "read SerpApi quiet");
}

TEST_F(ApiKeysTest, WithoutAStoreAKeyIsKeptForTheSessionOnly) {
    store.available = false;
    EXPECT_EQ(ApiKeyFor(ApiService::SearchApi, false), std::nullopt);
    EXPECT_EQ(SaveApiKey(ApiService::SearchApi, "session-key"), ApiKeySaved::ForSession);
    EXPECT_EQ(ApiKeyFor(ApiService::SearchApi, false), "session-key");
    EXPECT_EQ(ApiKeyPlaceOf(ApiService::SearchApi), ApiKeyPlace::Session);
    EXPECT_EQ(ApiKeyFor(ApiService::SerpApi, false), std::nullopt);
    EXPECT_TRUE(store.secrets.empty());
    EXPECT_TRUE(RemoveApiKey(ApiService::SearchApi));
    EXPECT_EQ(ApiKeyFor(ApiService::SearchApi, false), std::nullopt);
    EXPECT_EQ(ApiKeyPlaceOf(ApiService::SearchApi), ApiKeyPlace::None);
}

TEST_F(ApiKeysTest, AStoredKeyReplacesTheSessionsAndAStoreThatRefusesKeepsItInMemory) {
    store.refuseWrites = true;
    EXPECT_EQ(SaveApiKey(ApiService::SerpApi, "first"), ApiKeySaved::ForSession);
    EXPECT_EQ(ApiKeyFor(ApiService::SerpApi, false), "first");
    store.refuseWrites = false;
    EXPECT_EQ(SaveApiKey(ApiService::SerpApi, "second"), ApiKeySaved::InStore);
    EXPECT_EQ(store.secrets["SerpApi"], "second");
    EXPECT_EQ(ApiKeyPlaceOf(ApiService::SerpApi), ApiKeyPlace::Store);
    // The store's key is the one used: the earlier one is not kept beside it.
    store.secrets.clear();
    EXPECT_EQ(ApiKeyFor(ApiService::SerpApi, false), std::nullopt);
}

// A key the store refused is newer than the one it still holds: the run uses
// it, and the dialog says where it is, by the same order.
TEST_F(ApiKeysTest, TheRunsKeyAndTheDialogsPlaceFollowOneOrder) {
    store.secrets["SerpApi"] = "older-stored";
    store.refuseWrites = true;
    EXPECT_EQ(SaveApiKey(ApiService::SerpApi, "typed-now"), ApiKeySaved::ForSession);
    EXPECT_EQ(ApiKeyFor(ApiService::SerpApi, true), "typed-now");
    EXPECT_EQ(ApiKeyPlaceOf(ApiService::SerpApi), ApiKeyPlace::Session);
    setenv("SERPAPI_API_KEY", "env-serp", 1);
    EXPECT_EQ(ApiKeyFor(ApiService::SerpApi, true), "env-serp");
    EXPECT_EQ(ApiKeyPlaceOf(ApiService::SerpApi), ApiKeyPlace::Environment);
    unsetenv("SERPAPI_API_KEY");
    // The session's key goes; the store keeps its own, which is then the one.
    EXPECT_FALSE(RemoveApiKey(ApiService::SerpApi));
    EXPECT_EQ(ApiKeyFor(ApiService::SerpApi, true), "older-stored");
    EXPECT_EQ(ApiKeyPlaceOf(ApiService::SerpApi), ApiKeyPlace::Store);
}

TEST_F(ApiKeysTest, DataForSeosPairComesWholeOrNotAtAll) {
    store.secrets["DataForSEO"] = "stored-pass";
    store.logins["DataForSEO"] = "stored-login";
    const auto pair = ApiLoginKeyFor(ApiService::DataForSeo, false);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->login, "stored-login");
    EXPECT_EQ(pair->key, "stored-pass");
    EXPECT_EQ(ApiKeyFor(ApiService::DataForSeo, false), "stored-pass");
    EXPECT_EQ(ApiKeyPlaceOf(ApiService::DataForSeo), ApiKeyPlace::Store);

    // The environment's pair wins; half of it is no key, and the store is not asked for the other half.
    setenv("DATAFORSEO_LOGIN", "env-login", 1);
    setenv("DATAFORSEO_PASSWORD", "env-pass", 1);
    store.calls.clear();
    EXPECT_EQ(ApiLoginKeyFor(ApiService::DataForSeo, false)->login, "env-login");
    EXPECT_EQ(ApiKeyPlaceOf(ApiService::DataForSeo), ApiKeyPlace::Environment);
    unsetenv("DATAFORSEO_PASSWORD");
    EXPECT_EQ(ApiLoginKeyFor(ApiService::DataForSeo, true), std::nullopt);
    EXPECT_EQ(ApiKeyFor(ApiService::DataForSeo, true), std::nullopt);
    EXPECT_EQ(ApiKeyPlaceOf(ApiService::DataForSeo), ApiKeyPlace::None);
    unsetenv("DATAFORSEO_LOGIN");
    setenv("DATAFORSEO_PASSWORD", "env-pass", 1);
    EXPECT_EQ(ApiLoginKeyFor(ApiService::DataForSeo, false), std::nullopt);
    EXPECT_TRUE(store.calls.empty());
    unsetenv("DATAFORSEO_PASSWORD");

    // A secret kept without its login is no pair.
    store.logins.erase("DataForSEO");
    EXPECT_EQ(ApiLoginKeyFor(ApiService::DataForSeo, false), std::nullopt);
}

TEST_F(ApiKeysTest, DataForSeosPairIsStoredTogetherOrKeptForTheSession) {
    EXPECT_EQ(SaveApiLoginKey(ApiService::DataForSeo, "me", "pw"), ApiKeySaved::InStore);
    EXPECT_EQ(store.secrets["DataForSEO"], "pw");
    EXPECT_EQ(store.logins["DataForSEO"], "me");
    store.available = false;
    EXPECT_EQ(SaveApiLoginKey(ApiService::DataForSeo, "me2", "pw2"), ApiKeySaved::ForSession);
    const auto pair = ApiLoginKeyFor(ApiService::DataForSeo, false);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->login, "me2");
    EXPECT_EQ(pair->key, "pw2");
    EXPECT_EQ(ApiKeyPlaceOf(ApiService::DataForSeo), ApiKeyPlace::Session);
    EXPECT_TRUE(RemoveApiKey(ApiService::DataForSeo));
    EXPECT_EQ(ApiLoginKeyFor(ApiService::DataForSeo, false), std::nullopt);
    // The other services' keys are their own.
    EXPECT_EQ(ApiKeyFor(ApiService::SearchApi, false), std::nullopt);
}

}  // namespace
