#include "platform/ui/dialog_template.h"
#include "platform/ui/ui_texts.h"

namespace platform {
namespace {

const DialogTemplate* NoTemplate(int) { return nullptr; }
std::vector<int> NoSizes() { return {}; }
EmbeddedImage NoImage(int) { return {nullptr, 0}; }
const UiTexts& NoTexts() {
    static const UiTexts none;
    return none;
}
const ProgramResources kNone{NoTemplate, NoSizes, NoImage, NoImage, NoTexts};

const ProgramResources* gResources = &kNone;

}  // namespace

void SetProgramResources(const ProgramResources* resources) { gResources = resources ? resources : &kNone; }
const ProgramResources& Resources() { return *gResources; }

}  // namespace platform
