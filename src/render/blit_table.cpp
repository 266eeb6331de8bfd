// The blit table and the switch between the plain and the vector family (command 164).
#include <new>

#include "render/blit.h"

namespace tolven {

BlitTable blit_table{blit_index, blit_argb, blit_index_rgb};
bool mmx_enabled = false;

bool blit_select(bool use_vector) {
    if (use_vector && !weight_table_init()) use_vector = false;
    if (use_vector)
        blit_table = BlitTable{blit_index_vector, blit_argb_vector, blit_index_rgb_vector};
    else
        blit_table = BlitTable{blit_index, blit_argb, blit_index_rgb};
    return use_vector;
}

bool toggle_mmx() {
    if (!weight_table_init()) return mmx_enabled;
    mmx_enabled = !mmx_enabled;
    blit_select(mmx_enabled);
    return mmx_enabled;
}

} // namespace tolven
