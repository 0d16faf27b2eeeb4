// The kernel interface for hosts and natives.
#pragma once

#include "qel/address_space.h"
#include "qel/errors.h"
#include "qel/handles.h"
#include "qel/machine.h"
#include "qel/memory.h"
#include "qel/module.h"
#include "qel/names.h"
#include "qel/reports.h"
#include "qel/value.h"
