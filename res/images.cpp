#include "res/dialog_templates.h"
#include "res/screen_texts.h"

namespace res::embedded {
extern const unsigned char icon_16[];
extern const unsigned icon_16_size;
extern const unsigned char icon_32[];
extern const unsigned icon_32_size;
extern const unsigned char icon_48[];
extern const unsigned icon_48_size;
extern const unsigned char icon_64[];
extern const unsigned icon_64_size;
extern const unsigned char icon_96[];
extern const unsigned icon_96_size;
extern const unsigned char logo[];
extern const unsigned logo_size;
extern const unsigned char logo_2x[];
extern const unsigned logo_2x_size;
}  // namespace res::embedded

namespace res {

namespace {
using namespace embedded;
struct SizedImage {
    int pixels;
    EmbeddedImage image;
};
// Smallest first.
const SizedImage kIcons[] = {
    {16, {icon_16, icon_16_size}}, {32, {icon_32, icon_32_size}}, {48, {icon_48, icon_48_size}},
    {64, {icon_64, icon_64_size}}, {96, {icon_96, icon_96_size}},
};
}  // namespace

std::vector<int> IconSizes() {
    std::vector<int> sizes;
    for (const SizedImage& icon : kIcons) sizes.push_back(icon.pixels);
    return sizes;
}

EmbeddedImage IconImage(int pixels) {
    for (const SizedImage& icon : kIcons)
        if (icon.pixels >= pixels) return icon.image;
    return std::end(kIcons)[-1].image;
}

EmbeddedImage LogoImage(int scale) {
    if (scale >= 2) return {logo_2x, logo_2x_size};
    return {logo, logo_size};
}

}  // namespace res

namespace res {

const platform::ProgramResources& Resources() {
    static const platform::ProgramResources table{FindTemplate, IconSizes, IconImage, LogoImage, PlatformTexts};
    return table;
}

}  // namespace res
