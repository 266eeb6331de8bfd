#include "render/view_hooks.h"

namespace tolven {

ViewHooks view_hooks;

} // namespace tolven
