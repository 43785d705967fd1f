#include "res/dialog_templates.h"

namespace res::embedded {
extern const unsigned char icon_16[];
extern const unsigned icon_16_size;
extern const unsigned char icon_32[];
extern const unsigned icon_32_size;
extern const unsigned char icon_48[];
extern const unsigned icon_48_size;
extern const unsigned char logo[];
extern const unsigned logo_size;
}  // namespace res::embedded

namespace res {

EmbeddedImage IconImage(int size) {
    using namespace embedded;
    if (size <= 16) return {icon_16, icon_16_size};
    if (size <= 32) return {icon_32, icon_32_size};
    return {icon_48, icon_48_size};
}

EmbeddedImage LogoImage() { return {embedded::logo, embedded::logo_size}; }

}  // namespace res
