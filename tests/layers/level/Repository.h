#pragma once
// A store header that includes only what lies beneath the store: the layer
// check passes it.
#include "common/QuoteSql.h"
#include "core/engine/RecordEngine.h"
#include "store/Database.h"
#include <QSqlQuery>
