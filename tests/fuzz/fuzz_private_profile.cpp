// Any settings file: read a key, write one, read again. The written key reads
// back as written and every other key keeps its value.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/codepage932.h"
#include "platform/base/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string section = platform::Sjis("実行");
    static const std::string keys[] = {platform::Sjis("方法"), platform::Sjis("時"), platform::Sjis("検索範囲"),
                                       "other"};
    if (size == 0) return 0;
    // The first byte picks the key and the value written.
    const std::string& key = keys[data[0] % 4];
    const std::string value = std::to_string(data[0]) + platform::Sjis("件");
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    std::optional<std::string> before[4];
    for (int i = 0; i < 4; ++i)
        if (auto v = platform::ProfileValue(text, section, keys[i])) before[i] = std::string(*v);
    std::optional<std::string> foreign;
    if (auto v = platform::ProfileValue(text, "other", keys[0])) foreign = std::string(*v);

    std::string written = platform::ProfileWithValue(text, section, key, value);
    auto after = platform::ProfileValue(written, section, key);
    if (!after || *after != value) std::abort();
    for (int i = 0; i < 4; ++i) {
        if (keys[i] == key) continue;
        auto v = platform::ProfileValue(written, section, keys[i]);
        std::optional<std::string> now = v ? std::optional<std::string>(std::string(*v)) : std::nullopt;
        if (now != before[i]) std::abort();
    }
    auto f = platform::ProfileValue(written, "other", keys[0]);
    if ((f ? std::optional<std::string>(std::string(*f)) : std::nullopt) != foreign) std::abort();
    return 0;
}
