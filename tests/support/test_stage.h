// The stage most tests run on: one per test process, made anew by reset_test_stage() so that
// every test starts from a fresh doll, view, script runtime and headless host record.
#pragma once

#include "platform/headless_host.h"
#include "play/stage.h"

namespace tolven::test {

// The current test stage and its headless host (made on first use).
Stage& test_stage();
HeadlessHost& test_host();

// Destroys the test stage and makes a new one on a cleared headless host. Cannot fail.
void reset_test_stage();

} // namespace tolven::test
