#pragma once
// A store header that reaches up into the screens: the layer check must
// refuse it (tests/CMakeLists.txt, layer_check_upward_include).
#include "core/engine/RecordEngine.h"
#include "store/Database.h"
#include "ui/PayPeriodScreen.h"
