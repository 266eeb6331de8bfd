#include "platform/host.h"

#include "platform/headless_host.h"

namespace tolven {

namespace {
Host g_host = headless_host();
} // namespace

void host_install(const Host& h) { g_host = h; }

const Host& host() { return g_host; }

} // namespace tolven
