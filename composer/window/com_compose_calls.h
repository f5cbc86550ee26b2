// The composer's part of the tray program's call table: captures go into the composition,
// the composer window opens and closes, and the document calls the capture routine's
// direct outputs use.
//
//   rCaptureCalls calls;
//   compose_fill_calls(calls);        // the program adds its outputs, profiles and checks
//
// The tray's own commands the composer's menus run come the other way, through
// composer_tray_calls() (form_compose.h). UI thread.
#pragma once

struct rCaptureCalls;

void compose_fill_calls(rCaptureCalls& calls);
