// The callback of the controls' events: the object that raised it, or null.
#pragma once

#include <functional>

class cBase;

using tNotifyEvent = std::function<void(cBase* sender)>;
