// TFormCompose: the current annotation tool pane ("Tool" page), its attribute editors and
// the current-tool menu.
#include "composer/window/form_compose.h"

std::string TFormCompose::ToolsLibraryFolder() const { return {}; }

void TFormCompose::ReloadToolKind(int32_t, bool) {}
