// TFormCompose: the annotation tools library pane.
#include "composer/window/form_compose.h"

void TFormCompose::ReloadLibrary() {}
