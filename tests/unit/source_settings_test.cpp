/*
 * Checks which addresses a search service may be called at, and how the source chosen for each
 * engine, the service addresses and the limits per service travel between SourceSettings and an
 * INI file. The address tests are plain tables. The file tests share one temporary file: text goes
 * in as code page 932, ReadSourceSettings takes it from a PrivateProfile, and WriteSourceSettings
 * changes a profile that Save then puts on disk. Some keys are written only if the file already
 * names them or the settings call for them, so the content left by an earlier step decides what a
 * later one writes.
 */
#include "search/source_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/base/codepage932.h"
#include "platform/base/settings_file.h"

namespace {

using search::ResultSource;

TEST(SourceSettingsTest, ApiUrlAllowed) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://serpapi.com/search", true},
        {"HTTPS://example.org/api", true},
        {"https://", false},
        {"http://127.0.0.1:8080/search", true},
        {"http://localhost/search", true},
        {"http://LOCALHOST:1", true},
        {"http://[::1]:9000/s", true},
        {"http://127.0.0.1", true},
        {"http://serpapi.com/search", false},          // plain http elsewhere
        {"http://localhost.example.com/", false},      // another host
        {"http://127.0.0.1.example/", false},          // another host
        {"http://localhost:80@evil.example/", false},  // the host is after the '@'
        {"http://127.0.0.1@evil.example/", false},
        {"http://[::1", false},
        {"ftp://localhost/", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(search::ApiUrlAllowed(c.url), c.allowed) << c.url;
}

TEST(SourceSettingsTest, ApiUrlIsLoopback) {
    struct Case {
        const char* url;
        bool loopback;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/search", true},
        {"https://127.0.0.1:8443/search", true},
        {"http://localhost/x", true},
        {"https://[::1]/x", true},
        {"https://serpapi.com/search", false},
        {"https://localhost.example.com/", false},
        {"http://127.0.0.1@evil.example/", false},
        {"ftp://127.0.0.1/", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(search::ApiUrlIsLoopback(c.url), c.loopback) << c.url;
}

class SourceSettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/sources-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/KOVANTIS.ini";
    }
    // rmdir removes only an empty directory, so the file has to go first.
    void TearDown() override {
        unlink(path_.c_str());
        rmdir(dir_.c_str());
    }
    // Test texts are UTF-8 literals, while the file holds code page 932, so they are converted
    // here and back again in Read. The temporary stream closes at the end of the statement, before
    // the file is read.
    void Write(const std::string& utf8) { std::ofstream(path_, std::ios::binary) << platform::cp932::FromUtf8(utf8); }
    std::string Read() {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return platform::cp932::ToUtf8(s.str());
    }
    std::string dir_, path_;
};

TEST_F(SourceSettingsFileTest, ValuesReadWithoutRegardToCaseUnknownAsPages) {
    struct Case {
        const char* yahoo;
        const char* google;
        ResultSource expectYahoo;
        ResultSource expectGoogle;
    };
    // A service that exists but does not serve the engine counts as unknown: SerpApi gives Pages
    // for Yahoo and SerpApi for Google.
    const Case cases[] = {
        {"標準", "標準", ResultSource::Pages, ResultSource::Pages},
        {"searchapi", "SERPAPI", ResultSource::SearchApi, ResultSource::SerpApi},
        {"SerpApi", "SearchApi", ResultSource::Pages, ResultSource::SearchApi},  // no SerpApi for Yahoo! JAPAN
        {"bing", "", ResultSource::Pages, ResultSource::Pages},
        // DataForSEO and SearchApi's hundred in one request serve Google alone.
        {"DataForSEO", "dataforseo", ResultSource::Pages, ResultSource::DataForSeo},
        {"SearchApi100", "SEARCHAPI100", ResultSource::Pages, ResultSource::SearchApi100},
    };
    for (const Case& c : cases) {
        Write(std::string("[検索元]\r\nYahoo=") + c.yahoo + "\r\nGoogle=" + c.google + "\r\n");
        const search::SourceSettings s = search::ReadSourceSettings(platform::PrivateProfile(path_.c_str()));
        EXPECT_EQ(s.yahoo, c.expectYahoo) << c.yahoo;
        EXPECT_EQ(s.google, c.expectGoogle) << c.google;
        EXPECT_EQ(s.serpApiUrl, "https://serpapi.com/search");
        EXPECT_EQ(s.searchApiUrl, "https://www.searchapi.io/api/v1/search");
    }
}

TEST_F(SourceSettingsFileTest, WrittenAndReadBack) {
    Write("[実行]\r\n方法=0\r\n");
    search::SourceSettings s;
    s.yahoo = ResultSource::SearchApi;
    s.google = ResultSource::SerpApi;
    s.serpApiUrl = "http://127.0.0.1:8080/search";
    {
        platform::PrivateProfile settings(path_.c_str());
        search::WriteSourceSettings(settings, s);
        ASSERT_TRUE(settings.Save());
    }
    // The whole file is compared, so the foreign section must stay in front and the keys must keep
    // this order. SearchApiURL is written although it still has its default; DataForSEOURL is not,
    // as neither the file nor the choice of source calls for it.
    EXPECT_EQ(Read(),
              "[実行]\r\n方法=0\r\n[検索元]\r\nYahoo=SearchApi\r\nGoogle=SerpApi\r\n"
              "SerpApiURL=http://127.0.0.1:8080/search\r\nSearchApiURL=https://www.searchapi.io/api/v1/search\r\n");
    const search::SourceSettings back = search::ReadSourceSettings(platform::PrivateProfile(path_.c_str()));
    EXPECT_EQ(back.yahoo, ResultSource::SearchApi);
    EXPECT_EQ(back.google, ResultSource::SerpApi);
    EXPECT_EQ(back.serpApiUrl, s.serpApiUrl);
}

TEST_F(SourceSettingsFileTest, DataForSeosAddressIsWrittenOnlyOnceItSaysSomething) {
    Write("[検索元]\r\nGoogle=DataForSEO\r\nDataForSEOURL=http://127.0.0.1:9/v3/x\r\n");
    search::SourceSettings s = search::ReadSourceSettings(platform::PrivateProfile(path_.c_str()));
    EXPECT_EQ(s.google, ResultSource::DataForSeo);
    EXPECT_EQ(s.dataForSeoUrl, "http://127.0.0.1:9/v3/x");
    EXPECT_EQ(search::ServiceUrl(s, search::ApiService::DataForSeo), "http://127.0.0.1:9/v3/x");

    // A file that never named it keeps without it; choosing the service writes its address.
    Write("");
    search::SourceSettings plain;
    plain.google = ResultSource::SearchApi100;
    {
        platform::PrivateProfile settings(path_.c_str());
        search::WriteSourceSettings(settings, plain);
        ASSERT_TRUE(settings.Save());
    }
    EXPECT_EQ(Read().find("DataForSEOURL"), std::string::npos);
    EXPECT_NE(Read().find("Google=SearchApi100\r\n"), std::string::npos) << Read();
    // This write goes over the file the last one left, and the address is still the default. Only
    // the changed choice can therefore bring the address key in.
    plain.google = ResultSource::DataForSeo;
    {
        platform::PrivateProfile settings(path_.c_str());
        search::WriteSourceSettings(settings, plain);
        ASSERT_TRUE(settings.Save());
    }
    EXPECT_NE(Read().find("Google=DataForSEO\r\n"), std::string::npos) << Read();
    EXPECT_NE(Read().find("DataForSEOURL=https://api.dataforseo.com/v3/serp/google/organic/live/advanced\r\n"),
              std::string::npos);
    EXPECT_EQ(search::ReadSourceSettings(platform::PrivateProfile(path_.c_str())).google, ResultSource::DataForSeo);
}

// 打ち切り is on unless it says 0; 月上限 is a number of up to eight digits or
// none. Neither is written to a file that never named it until it differs
// from its default.
TEST_F(SourceSettingsFileTest, StopAtFoundAndMonthLimitPerService) {
    using search::ApiService;
    // A limit of nullopt means no limit, which is not the same as a limit of 0.
    struct Case {
        const char* lines;
        bool serpStop, searchStop, dfsStop;
        std::optional<std::int32_t> serpLimit, searchLimit, dfsLimit;
    };
    // Only 0 turns stopping off; x leaves it on. A limit is taken whole or not at all: 12a gives
    // none rather than 12, and 123456789 gives none for its nine digits although it would fit the
    // type. 99999999 is the largest accepted.
    const Case cases[] = {
        {"", true, true, true, {}, {}, {}},
        {"SerpApi打ち切り=0\r\nSearchApi打ち切り=1\r\nDataForSEO打ち切り=x\r\n", false, true, true, {}, {}, {}},
        {"SerpApi月上限=250\r\nSearchApi月上限=\r\nDataForSEO月上限=0\r\n", true, true, true, 250, {}, 0},
        {"SerpApi月上限=-5\r\nSearchApi月上限=12a\r\nDataForSEO月上限=123456789\r\n", true, true, true, {}, {}, {}},
        {"DataForSEO月上限=99999999\r\n", true, true, true, {}, {}, 99999999},
    };
    for (const Case& c : cases) {
        Write(std::string("[検索元]\r\n") + c.lines);
        const search::SourceSettings s = search::ReadSourceSettings(platform::PrivateProfile(path_.c_str()));
        EXPECT_EQ(s.PolicyOf(ApiService::SerpApi).stopAtFound, c.serpStop) << c.lines;
        EXPECT_EQ(s.PolicyOf(ApiService::SearchApi).stopAtFound, c.searchStop) << c.lines;
        EXPECT_EQ(s.PolicyOf(ApiService::DataForSeo).stopAtFound, c.dfsStop) << c.lines;
        EXPECT_EQ(s.PolicyOf(ApiService::SerpApi).monthLimit, c.serpLimit) << c.lines;
        EXPECT_EQ(s.PolicyOf(ApiService::SearchApi).monthLimit, c.searchLimit) << c.lines;
        EXPECT_EQ(s.PolicyOf(ApiService::DataForSeo).monthLimit, c.dfsLimit) << c.lines;
    }

    // The last case left a limit key in the file, which would count as named; the file is emptied
    // so that none is.
    Write("");
    search::SourceSettings s;
    {
        platform::PrivateProfile settings(path_.c_str());
        search::WriteSourceSettings(settings, s);
        ASSERT_TRUE(settings.Save());
    }
    EXPECT_EQ(Read().find("打ち切り"), std::string::npos) << Read();
    EXPECT_EQ(Read().find("月上限"), std::string::npos) << Read();
    s.PolicyOf(ApiService::SearchApi).stopAtFound = false;
    s.PolicyOf(ApiService::DataForSeo).monthLimit = 3000;
    {
        platform::PrivateProfile settings(path_.c_str());
        search::WriteSourceSettings(settings, s);
        ASSERT_TRUE(settings.Save());
    }
    EXPECT_NE(Read().find("SearchApi打ち切り=0\r\n"), std::string::npos) << Read();
    EXPECT_NE(Read().find("DataForSEO月上限=3000\r\n"), std::string::npos) << Read();
    EXPECT_EQ(Read().find("SerpApi打ち切り"), std::string::npos) << Read();
    const search::SourceSettings back = search::ReadSourceSettings(platform::PrivateProfile(path_.c_str()));
    for (ApiService service : {ApiService::SerpApi, ApiService::SearchApi, ApiService::DataForSeo})
        EXPECT_EQ(back.PolicyOf(service), s.PolicyOf(service));
    // Once named, a key keeps being written, its default too.
    s.PolicyOf(ApiService::SearchApi).stopAtFound = true;
    // No limit is written as an empty value, which reads back as none. If the defaults were left
    // out here, the file would keep 0 and 3000 and the next read would bring them back.
    s.PolicyOf(ApiService::DataForSeo).monthLimit.reset();
    {
        platform::PrivateProfile settings(path_.c_str());
        search::WriteSourceSettings(settings, s);
        ASSERT_TRUE(settings.Save());
    }
    EXPECT_NE(Read().find("SearchApi打ち切り=1\r\n"), std::string::npos) << Read();
    EXPECT_NE(Read().find("DataForSEO月上限=\r\n"), std::string::npos) << Read();
}

}  // namespace
