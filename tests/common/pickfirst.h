#pragma once

#include "platform/modal.h"

// A Modal hook that answers every pick list (Tfxd) with its first row and 确定, as a user
// taking the first offer; other dialogs are rejected.
Modal::Hook pickFirstRow();
