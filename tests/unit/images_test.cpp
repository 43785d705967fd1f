// The artwork built into the program: each image asked for is a PNG of the
// size it is shown at.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "res/dialog_templates.h"

namespace {

// Width and height from a PNG's header, or {0, 0} when it is not one.
std::pair<unsigned, unsigned> PngSize(const res::EmbeddedImage& image) {
    static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (image.data == nullptr || image.size < 24 || std::memcmp(image.data, kSignature, sizeof kSignature) != 0 ||
        std::memcmp(image.data + 12, "IHDR", 4) != 0)
        return {0, 0};
    auto be32 = [&](unsigned at) {
        return (unsigned{image.data[at]} << 24) | (unsigned{image.data[at + 1]} << 16) |
               (unsigned{image.data[at + 2]} << 8) | unsigned{image.data[at + 3]};
    };
    return {be32(16), be32(20)};
}

TEST(Images, EachIconSizeIsThatManyPixelsSquare) {
    ASSERT_EQ(res::IconSizes(), (std::vector<int>{16, 32, 48, 64, 96}));
    for (int size : res::IconSizes()) {
        const auto [w, h] = PngSize(res::IconImage(size));
        EXPECT_EQ(w, static_cast<unsigned>(size)) << size;
        EXPECT_EQ(h, static_cast<unsigned>(size)) << size;
    }
}

TEST(Images, AnIconSizeInBetweenGetsTheNextLargerOne) {
    // clang-format off
    const std::pair<int, unsigned> cases[] = {
        {0, 16}, {1, 16}, {17, 32}, {33, 48}, {49, 64}, {65, 96}, {97, 96}, {1000, 96},
    };
    // clang-format on
    for (const auto& [asked, given] : cases) EXPECT_EQ(PngSize(res::IconImage(asked)).first, given) << asked;
}

TEST(Images, TheLogoHasThePixelsOfItsScale) {
    EXPECT_EQ(PngSize(res::LogoImage()), (std::pair<unsigned, unsigned>{141, 79}));
    EXPECT_EQ(PngSize(res::LogoImage(1)), (std::pair<unsigned, unsigned>{141, 79}));
    EXPECT_EQ(PngSize(res::LogoImage(2)), (std::pair<unsigned, unsigned>{282, 158}));
    EXPECT_EQ(PngSize(res::LogoImage(3)), (std::pair<unsigned, unsigned>{282, 158}));
}

}  // namespace
