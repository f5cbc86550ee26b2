// Start-up and shut-down of the framework: each program calls framework_startup once
// before it makes any framework object and framework_shutdown once at the end. Further
// calls of either change nothing.
#pragma once

void framework_startup();
void framework_shutdown();
