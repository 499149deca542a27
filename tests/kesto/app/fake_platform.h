#pragma once
// The shell's tests run on the null platform (kesto_platform_null).

#include "kesto/platform/null/null_platform.h"

namespace tarbell::test {

using FakePlatform = kesto::platform::null::NullPlatform;

} // namespace tarbell::test
