/*
 * Keeps one stage, built on first use, and one host record as function statics.
 */
#include "support/test_stage.h"

#include <memory>

namespace tolven::test {

namespace {

HeadlessHost& host_record() {
    static HeadlessHost host;
    return host;
}

std::unique_ptr<Stage>& stage_slot() {
    static std::unique_ptr<Stage> stage;
    return stage;
}

} // namespace

Stage& test_stage() {
    std::unique_ptr<Stage>& s = stage_slot();
    if (!s) s = std::make_unique<Stage>(host_record());
    return *s;
}

HeadlessHost& test_host() {
    return host_record();
}

void reset_test_stage() {
    // The stage goes before its host record is cleared. The record is assigned in place, so
    // test_host() references outlive a reset; test_stage() ones do not.
    stage_slot().reset();
    host_record() = HeadlessHost{};
    test_stage();
}

} // namespace tolven::test
