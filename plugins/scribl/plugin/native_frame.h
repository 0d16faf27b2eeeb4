// What the plug-in's natives read of their call frame (qel/native_slots.h), and the readers
// of arguments and fields every native shares (native_support.h), taken into scribl.
#pragma once

#include <cstdint>

#include "native_support.h"
#include "qel/errors.h"
#include "qel/machine.h"
#include "qel/native_slots.h"
#include "qel/value.h"

namespace scribl {

using qel::argumentSlot;
using qel::NativeSlots;
using qel::selfSlot;
using vessa::booleanArgument;
using vessa::booleanField;
using vessa::BooleanTruth;
using vessa::colourOfFields;
using vessa::failureRaiser;
using vessa::integerAnswer;
using vessa::integerArgument;
using vessa::integerField;
using vessa::optionalBooleanField;
using vessa::optionalIntegerField;
using vessa::selfOf;

} // namespace scribl
