#include "platform/ui/dialog_template.h"

namespace platform {
namespace {

const DialogTemplate* NoTemplate(int) { return nullptr; }
std::vector<int> NoSizes() { return {}; }
EmbeddedImage NoImage(int) { return {nullptr, 0}; }
const ProgramResources kNone{NoTemplate, NoSizes, NoImage, NoImage};

const ProgramResources* gResources = &kNone;

}  // namespace

void SetProgramResources(const ProgramResources* resources) { gResources = resources ? resources : &kNone; }
const ProgramResources& Resources() { return *gResources; }

}  // namespace platform
